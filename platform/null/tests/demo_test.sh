#!/usr/bin/env bash
# The demo on the null back end, as a person would run it:
# - in an empty folder it writes why it cannot start and the FFX_Init box on standard error
#   (nothing can show the box) and ends with exit code 1;
# - in the pictures' folder it runs until the process is asked to end, which its window
#   hears as a close request: it ends with exit code 0, having said nothing.
# Usage: demo_test.sh DEMO PICTURES_DIR WORK_DIR
set -euo pipefail
demo=$1 pictures=$2 work=$3
run_limit=10  # seconds for the demo to end once it has been told to
fail() {
  echo "null demo: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/empty"

rc=0
(cd "$work/empty" && timeout "$run_limit" "$demo") 2>"$work/empty.log" || rc=$?
[ "$rc" = 1 ] || fail "exit code $rc in an empty folder, expected 1: $(cat "$work/empty.log")"
for line in "fondo.pcx: cannot open: No such file or directory" "ERROR: FFX_Init"; do
  grep -qxF "$line" "$work/empty.log" || fail "no \"$line\" on standard error: $(cat "$work/empty.log")"
done
echo "in an empty folder: the cause and the FFX_Init box on standard error, exit code 1"

(cd "$pictures" && exec "$demo") 2>"$work/running.log" &
pid=$!
# Running, not ended on its own: a demo that fails ends at once.
sleep 1
kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; fail "it ended on its own: $(cat "$work/running.log")"; }
kill -TERM "$pid"
rc=0
timeout "$run_limit" tail --pid="$pid" -f /dev/null || { kill -KILL "$pid"; fail "it went on after SIGTERM"; }
wait "$pid" || rc=$?
[ "$rc" = 0 ] || fail "exit code $rc after SIGTERM, expected 0: $(cat "$work/running.log")"
[ ! -s "$work/running.log" ] || fail "it said something while running: $(cat "$work/running.log")"
echo "in the pictures' folder: ran until SIGTERM, then closed its window and ended with 0"
