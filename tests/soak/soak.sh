#!/usr/bin/env bash
# The soak: runs the program for FRAMES frames with faults at moments drawn from SEED, then
# the same frames without faults, and checks that the frames after the last fault are the
# same in both runs and that anonymous resident memory (heap and stack, not the pages of code
# files) at the last frame has not grown past that after frame 1000 by more than the
# allocator's page noise.
#
#   tests/soak/soak.sh DRIVER [FRAMES] [SEED]
#
# DRIVER: a built soak_driver (use a release build for the full soak:
#   cmake --preset release -B build/g-release && cmake --build build/g-release --target soak_driver
#   tests/soak/soak.sh build/g-release/bin/soak_driver 1000000).
# FRAMES defaults to 1000000. SEED defaults to $SOAK_SEED, else to $SOAK_DEFAULT_SEED (ctest
# sets that, so that its runs are the same each time), else to one drawn now; it is printed,
# so that any run can be replayed.
# SOAK_MEMORY=report only reports the memory figures: a sanitizer's runtime keeps books of
# its own that grow now and then.
set -euo pipefail
driver=${1:?usage: tests/soak/soak.sh DRIVER [FRAMES] [SEED]}
frames=${2:-1000000}
if [ -n "${3:-}" ]; then
  seed=$3 seed_from="given"
elif [ -n "${SOAK_SEED:-}" ]; then
  seed=$SOAK_SEED seed_from="from SOAK_SEED"
elif [ -n "${SOAK_DEFAULT_SEED:-}" ]; then
  seed=$SOAK_DEFAULT_SEED seed_from="the fixed one; SOAK_SEED=N tries another"
else
  seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ') seed_from="drawn now"
fi
# Anonymous resident memory may end this many pages above its figure after frame 1000
# without a failure: the heap's top moves by a page or two as the allocator grows and trims
# it. (Code first run after frame 1000, say for a kind of fault not drawn before, is paged
# in then, in chunks of many pages; it is file-backed, so it is not counted.) A
# leak of even 16 bytes a frame grows by some 75 pages over the 19,000 frames of the short
# soak, and by far more over a long one.
slack_pages=16
page_kib=$(($(getconf PAGESIZE) / 1024))
slack_kib=$((slack_pages * page_kib))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

value() { sed -n "s/^$1=//p" "$2"; }

echo "soak: $frames frames, seed $seed ($seed_from)"
start=$(date +%s)
if ! "$driver" --frames "$frames" --seed "$seed" >"$work/faults.txt"; then
  cat "$work/faults.txt"
  echo "soak: FAILED: the run with faults did not end normally (seed $seed)" >&2
  exit 1
fi
middle=$(date +%s)
from=$(value compared_from "$work/faults.txt")
if ! "$driver" --frames "$frames" --no-faults --from "$from" >"$work/clean.txt"; then
  cat "$work/clean.txt"
  echo "soak: FAILED: the run without faults did not end normally" >&2
  exit 1
fi
end=$(date +%s)

grep -v '^faults_' "$work/faults.txt" | sed 's/^/  with faults:    /'
grep '^faults_' "$work/faults.txt" | tr '\n' ' ' | sed 's/^/  by kind:        /; s/ $/\n/'
grep -E '^(presents|compared|digest|anon_rss_)' "$work/clean.txt" | sed 's/^/  without faults: /'
echo "  seconds: $((middle - start)) with faults, $((end - middle)) without"

status=0
expected=$((frames - from + 1))
for run in faults clean; do
  if [ "$(value compared "$work/$run.txt")" != "$expected" ]; then
    echo "soak: FAILED: the $run run showed $(value compared "$work/$run.txt") of the $expected frames from $from on" >&2
    status=1
  fi
done
if [ "$(value digest "$work/faults.txt")" != "$(value digest "$work/clean.txt")" ]; then
  echo "soak: FAILED: frames $from to $frames differ from the run without faults (seed $seed)" >&2
  status=1
fi
warm=$(value anon_rss_after_1000_frames_kib "$work/faults.txt")
last=$(value anon_rss_end_kib "$work/faults.txt")
memory="anonymous resident memory $warm KiB after 1000 frames, $last KiB at the end"
if [ -z "$warm" ] || [ -z "$last" ] || [ "$warm" -lt 0 ] || [ "$last" -lt 0 ]; then
  echo "soak: FAILED: anonymous resident memory could not be read ($memory)" >&2
  status=1
elif [ "${SOAK_MEMORY:-check}" = report ]; then
  memory="$memory (reported only)"
elif [ $((last - warm)) -gt "$slack_kib" ]; then
  echo "soak: FAILED: $memory, more than $slack_pages pages ($slack_kib KiB) of growth (seed $seed)" >&2
  status=1
fi
if [ "$status" -eq 0 ]; then
  echo "soak: passed: frames $from to $frames as without faults, $memory"
fi
exit "$status"
