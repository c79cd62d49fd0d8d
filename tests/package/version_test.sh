#!/usr/bin/env bash
# The version the demo says (--version, and the file scripts/package names the packages
# after) names the commit its build was made from, though the tree is not configured again
# after a commit; a build that finds nothing changed links nothing again; an edit marks the
# version dirty; and sources without git build and say the project's version alone.
# Usage: version_test.sh SOURCE_DIR WORK_DIR BUILD_TYPE
set -euo pipefail
source=$1 work=$2 build_type=$3
fail() {
  echo "version: $*" >&2
  exit 1
}
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@ffxdemo.invalid
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@ffxdemo.invalid

rm -rf "$work"
mkdir -p "$work/source"
# The sources alone (tracked and new files), in a clone of their own.
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
  tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$work/source"
git -C "$work/source" init -q
git -C "$work/source" add -A
git -C "$work/source" commit -q -m first

cmake -S "$work/source" -B "$work/build" -G Ninja -DFFX_BACKEND=null -DBUILD_TESTING=OFF \
  -DFFX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE="$build_type" >"$work/configure.log" 2>&1 ||
  fail "the sources do not configure: $(tail -20 "$work/configure.log")"
demo=$work/build/bin/ffxdemo
build() {
  cmake --build "$work/build" --target ffxdemo >"$work/build.log" 2>&1 ||
    fail "the demo does not build: $(tail -20 "$work/build.log")"
}
# says WHAT: --version and the version file both name HEAD's commit (and WHAT, if given).
says() {
  local hash line
  hash=g$(git -C "$work/source" rev-parse --short=7 HEAD)
  line=$("$demo" --version)
  [[ $line == "ffxdemo "*".$hash$1" ]] || fail "$2: --version says \"$line\", not of $hash$1"
  [ "$(cat "$work/build/ffxdemo-version")" = "${line#ffxdemo }" ] ||
    fail "$2: the version file says $(cat "$work/build/ffxdemo-version"), --version ${line#ffxdemo }"
  echo "$2: $line"
}

build
says "" "configured and built"
linked=$(stat -c %Y "$demo")
sleep 1.1
build
[ "$(stat -c %Y "$demo")" = "$linked" ] || fail "a build with nothing changed linked the demo again"
echo "built again with nothing changed: the demo is not linked again"

git -C "$work/source" commit -q --allow-empty -m second
build
says "" "after a commit, built without configuring"

echo "an edit" >>"$work/source/README.md"
build
says ".dirty" "after an edit"

rm -rf "$work/source/.git"
build
line=$("$demo" --version)
[[ $line =~ ^ffxdemo\ [0-9]+(\.[0-9]+)*$ ]] || fail "without git: --version says \"$line\""
echo "without git: $line"
rm -rf "$work"
