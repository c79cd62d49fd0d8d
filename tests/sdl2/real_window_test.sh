#!/usr/bin/env bash
# The real-window test: the pattern program runs through the SDL2 back end on a virtual
# X screen of 1920 x 1080; a screenshot must show the pattern scaled 4x to 1280 x 960 at
# (320, 60) with black bars, and an Escape typed with xdotool must end the program with
# exit code 0. The X server is always stopped, whatever happens.
#
#   real_window_test.sh PATTERN_PROGRAM SCREEN_CHECKER WORK_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)

program=$1
checker=$2
workdir=$3

screen_size=1920x1080x24
expect_x=320
expect_y=60
expect_scale=4
start_timeout=10  # seconds for the X server to start and for the pattern to show
exit_timeout=10   # seconds for the program to end after Escape

xvfb_pid=""
program_pid=""

fail() {
  echo "real-window test: $*" >&2
  exit 1
}

stop() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
trap stop EXIT

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || fail "$tool not found (scripts/install-deps installs it)"
done

mkdir -p "$workdir"
shot=$workdir/screen.png
diff=$workdir/screen-diff.png
rm -f "$shot" "$diff" "$workdir/display"

# The server picks a free display number and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 "$screen_size" -nolisten tcp 3>"$workdir/display" \
  2>"$workdir/xvfb.log" &
xvfb_pid=$!
display=""
for _ in $(seq $((start_timeout * 10))); do
  display=$(tr -dc '0-9' <"$workdir/display")
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb ended at start: $(cat "$workdir/xvfb.log")"
  sleep 0.1
done
[ -n "$display" ] || fail "Xvfb did not start within ${start_timeout}s"
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11
# Under the leak checker: what system libraries keep to the end of the process is theirs.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

"$program" 2>"$workdir/program.log" &
program_pid=$!

shown=0
for _ in $(seq $((start_timeout * 4))); do
  kill -0 "$program_pid" 2>/dev/null || break
  if import -window root "png24:$shot" 2>/dev/null &&
    "$checker" "$shot" "$expect_x" "$expect_y" "$expect_scale" "$diff" 2>"$workdir/check.log"; then
    shown=1
    rm -f "$diff"  # left from a look taken before the first frame arrived
    break
  fi
  sleep 0.25
done
if [ "$shown" -ne 1 ]; then
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended early: $(cat "$workdir/program.log")"
  fail "the screen never showed the pattern as expected; last screenshot $shot:
$(cat "$workdir/check.log")"
fi

xdotool key Escape || fail "xdotool could not send Escape"
for _ in $(seq $((exit_timeout * 10))); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end within ${exit_timeout}s of Escape"
wait "$program_pid"
status=$?
program_pid=""
[ "$status" -eq 0 ] || fail "the program ended with exit code $status: $(cat "$workdir/program.log")"
echo "real-window test: pattern shown at ($expect_x, $expect_y) scaled ${expect_scale}x; Escape ended it with 0"
