#!/usr/bin/env bash
# A copy of a back end's folder under another name is a back end of that name: the project,
# with the copy beside the original and no other file changed, configures with
# FFX_BACKEND=<the copy's name> and builds a demo on it, which (in an empty folder) ends with
# the FFX_Init box on standard error and exit code 1.
# Usage: copy_test.sh SOURCE_DIR BACKEND WORK_DIR
set -euo pipefail
source=$1 backend=$2 work=$3
copy=copy_of_$backend
fail() {
  echo "copy of platform/$backend: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/source" "$work/empty"
# The project as it is, without the build trees in it.
for entry in "$source"/* "$source"/.clang-format; do
  [ "$(basename "$entry")" = build ] || cp -a "$entry" "$work/source/"
done
cp -a "$work/source/platform/$backend" "$work/source/platform/$copy"

cmake -S "$work/source" -B "$work/build" -G Ninja -DFFX_BACKEND="$copy" -DBUILD_TESTING=OFF \
  -DFFX_BUILD_TOOLS=OFF >"$work/configure.log" 2>&1 ||
  fail "the project does not configure with it: $(tail -20 "$work/configure.log")"
cmake --build "$work/build" --target ffxdemo -j 2 >"$work/build.log" 2>&1 ||
  fail "the demo does not build on it: $(tail -20 "$work/build.log")"
echo "FFX_BACKEND=$copy configures and builds the demo"

rc=0
(cd "$work/empty" && timeout 10 "$work/build/bin/ffxdemo") 2>"$work/empty.log" || rc=$?
[ "$rc" = 1 ] || fail "its demo ended with $rc in an empty folder, expected 1: $(cat "$work/empty.log")"
grep -qxF "ERROR: FFX_Init" "$work/empty.log" || fail "no FFX_Init box: $(cat "$work/empty.log")"
echo "its demo ends with the FFX_Init box and exit code 1 in an empty folder"
rm -rf "$work"
