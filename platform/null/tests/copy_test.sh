#!/usr/bin/env bash
# A copy of a back end's folder under another name is a back end of that name: the project's
# sources, with the copy beside the original and no other file changed, configure with
# FFX_BACKEND=<the copy's name> and the tests on; the copy's tree registers the same tests as
# this build's tree, less those that need the SDL2 back end as the demo's and with the copy's
# own; none of the SDL2 back end's tests there runs the demo, whose back end is the copy; and
# the copy's demo builds and passes its own test.
# Usage: copy_test.sh SOURCE_DIR BACKEND WORK_DIR BUILD_DIR BUILD_TYPE SCREEN_BPP
set -euo pipefail
source=$1 backend=$2 work=$3 build=$4 build_type=$5 bpp=$6
copy=copy_of_$backend
fail() {
  echo "copy of platform/$backend: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/source"
# The sources alone, wherever the build trees lie: git's list of them where there is one
# (tracked and new files), else every file outside a build tree (a folder with a CMakeCache).
if git -C "$source" rev-parse --show-toplevel >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 -I{} sh -c '[ ! -e "$1" ] || cp -a --parents "$1" "$2"' sh {} "$work/source")
else
  (cd "$source" && find . -name CMakeCache.txt -printf '%h\n') >"$work/build-trees"
  (cd "$source" && find . -path ./.git -prune -o -type f -print0 |
    grep -zvFf <(sed 's|$|/|' "$work/build-trees") |
    xargs -0 -I{} cp -a --parents {} "$work/source")
fi
[ -f "$work/source/platform/$backend/CMakeLists.txt" ] || fail "the sources were not copied"
cp -a "$work/source/platform/$backend" "$work/source/platform/$copy"

cmake -S "$work/source" -B "$work/build" -G Ninja -DFFX_BACKEND="$copy" -DBUILD_TESTING=ON \
  -DFFX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE="$build_type" -DFFX_SCREEN_BPP="$bpp" \
  >"$work/configure.log" 2>&1 ||
  fail "the project does not configure with it and the tests on: $(tail -20 "$work/configure.log")"
echo "FFX_BACKEND=$copy configures with the tests on"

# The tests each tree registers by name (GoogleTest programs register theirs once built, the
# same in both: they run on the headless back end); not those of the build trees that tests
# make inside it (another back end's copy test running at the same time).
registered() {
  find "$1" -mindepth 1 -type d -exec test -e '{}/CMakeCache.txt' \; -prune -o \
    -name CTestTestfile.cmake -exec sed -n 's/^add_test(\[=\[\([^]]*\)\]=\].*/\1/p;s/^add_test(\([^ ]*\) .*/\1/p' {} + |
    sort -u
}
registered "$build" | grep -v -e '^sdl2\.demo_on_' -e '^sdl2\.presentation\.' -e '^sdl2\.saver\.' \
  -e '^sdl2\.window_manager\.' -e "^$copy\\." \
  >"$work/expected" || true
registered "$work/build" | grep -v "^$copy\\." >"$work/found" || true
if ! diff -u "$work/expected" "$work/found" >"$work/tests.diff"; then
  fail "its test tree differs from this one's (- here only, + there only): $(cat "$work/tests.diff")"
fi
registered "$work/build" | grep -qx "$copy.demo" || fail "its tree has no test $copy.demo"
echo "its tree registers the same $(wc -l <"$work/found") tests as this one's, and its own"

# The demo there is the copy's: a test of the SDL2 back end that names its file or its
# folder on its command line, or builds its file's name in, would run the wrong back end.
demo=$work/build/bin/ffxdemo
runs_demo=$(find "$work/build/platform/sdl2" -name CTestTestfile.cmake \
  -exec grep -hoF -e "\"$demo\"" -e "\"$work/build/bin\"" {} + | head -1 || true)
builds_demo_in=$(define="$demo\\\"" awk '
  /^build / { target = $2; sub(/:$/, "", target); inside = (target ~ /^platform\/sdl2\//) }
  inside && index($0, ENVIRON["define"]) { print target; exit }' "$work/build/build.ninja")
[ -z "$runs_demo$builds_demo_in" ] ||
  fail "a test of platform/sdl2 runs the demo, whose back end is $copy there ($runs_demo$builds_demo_in):" \
    "register it only where FFX_BACKEND is sdl2"
echo "none of the SDL2 back end's tests runs its demo"

cmake --build "$work/build" --target ffxdemo "ffxdemo_$copy" >"$work/build.log" 2>&1 ||
  fail "its demo does not build: $(tail -20 "$work/build.log")"
ctest --test-dir "$work/build" -R "^$copy\\.demo\$" --output-on-failure >"$work/ctest.log" 2>&1 ||
  fail "its demo's test fails: $(tail -30 "$work/ctest.log")"
echo "its demo builds and passes $copy.demo"
rm -rf "$work"
