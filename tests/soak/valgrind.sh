#!/usr/bin/env bash
# Runs the soak driver under Valgrind's memcheck: FRAMES frames (10000 by default) with
# faults drawn from SEED, and fails on any memory error or leaked block.
#
#   tests/soak/valgrind.sh DRIVER [FRAMES] [SEED]
#
# DRIVER: a soak_driver built without sanitizers (the release preset). SEED defaults to
# $SOAK_SEED, else to $SOAK_DEFAULT_SEED (set by ctest), else to one drawn now; printed.
set -euo pipefail
driver=${1:?usage: tests/soak/valgrind.sh DRIVER [FRAMES] [SEED]}
frames=${2:-10000}
seed=${3:-${SOAK_SEED:-${SOAK_DEFAULT_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}}}
command -v valgrind >/dev/null || { echo "valgrind.sh: valgrind is not installed" >&2; exit 1; }
log=$(mktemp)
out=$(mktemp)
trap 'rm -f "$log" "$out"' EXIT

echo "valgrind: $frames frames, seed $seed"
status=0
valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect --track-origins=yes --log-file="$log" \
  "$driver" --frames "$frames" --seed "$seed" >"$out" || status=$?
grep -E '^(frames|presents|faults)=' "$out" | sed 's/^/  /'
grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|still reachable|total heap usage' "$log" |
  sed 's/^==[0-9]*== /  /'
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  echo "valgrind: FAILED (exit $status, seed $seed)" >&2
  exit 1
fi
echo "valgrind: passed"
