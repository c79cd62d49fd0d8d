#!/usr/bin/env bash
# The demo as the X screen-saver framework runs a saver, on a real X screen (xvfb-run, as
# ctest starts it): into a window made by the test (-window-id, decimal and 0x hex, and
# -root with the framework's window in XSCREENSAVER_WINDOW), on the root window (-root
# alone) and in a window of its own (-window), the picture held to the kit's presentation rule at the window's size, below
# 320 x 240 too, and again after the window is resized. Keys and the pointer do not end a
# saver; SIGTERM, SIGINT and the window's destruction do, with exit code 0. A -window-id
# without a number, with one that is no number, or of no window: one line, exit code 2, and
# nothing of the demo's on the screen.
#
#   saver_test.sh BIN_DIR PICTURES_DIR WORK_DIR CHECKER HOST
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/screen_helpers.sh"

bin=$(cd "$1" && pwd)
pictures=$(cd "$2" && pwd)
work=$3
checker=$4
host=$5

start_limit=30  # seconds for the picture to show, on a busy machine
exit_limit=10   # seconds for the saver to end once told to
still_for=2     # seconds a saver must go on after input that is not its end

fail() {
  echo "saver test: $*" >&2
  [ -n "${log:-}" ] && [ -f "$log" ] && echo "the saver said: $(cat "$log")" >&2
  exit 1
}
host_pid=""
end_all() {
  end_program
  if [ -n "$host_pid" ]; then
    exec 8>&-
    wait "$host_pid" 2>/dev/null
  fi
}
trap end_all EXIT
need_tools xdotool import xwininfo
use_screen || fail "no X server"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

fresh_work
export HOME=$work/home
unset XSCREENSAVER_WINDOW
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')

# Makes the host's window WIDTH x HEIGHT at (X, Y); sets window. Its standard input stays
# open on descriptor 8 until the host is ended or told to destroy the window.
make_window() {
  local fifo=$work/host-in
  [ -n "$host_pid" ] && { exec 8>&-; wait "$host_pid" 2>/dev/null; }
  rm -f "$fifo" "$work/host-out"
  mkfifo "$fifo"
  "$host" "$@" <"$fifo" >"$work/host-out" &
  host_pid=$!
  exec 8>"$fifo"
  window=""
  for _ in $(seq $((start_limit * 10))); do
    window=$(head -n1 "$work/host-out" 2>/dev/null)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "the host made no window"
  host_w=$1 host_h=$2 host_x=$3 host_y=$4
}

case_name=""
log=""
# Starts the saver with the arguments given, in the pictures' folder.
start_saver() {
  case_name=$1
  shift
  echo "== $case_name: ffxdemo $*"
  log=$work/$case_name.log
  (cd "$pictures" && exec "$bin/ffxdemo" "$@") >"$work/$case_name.out" 2>"$log" &
  program_pid=$!
}

# Waits until the screen shows the frame at (X, Y) in WIDTH x HEIGHT by SCALING and SAMPLING.
shows() {
  local x=$1 y=$2 w=$3 h=$4 scaling=$5 sampling=$6 step=$7
  local shot=$work/$case_name-$step.png
  rule_picture "$background" "$w" "$h" "$scaling" "$sampling" "$work/$case_name-$step-rule"
  shot_until "$start_limit" "$shot" "$checker" screen "$shot" "$x" "$y" "$w" "$h" \
    "$work/$case_name-$step-rule.png" "$work/$case_name-$step-rule-mask.png" ||
    fail "$case_name, $step: $(cat "$shot.txt")"
  kill -0 "$program_pid" 2>/dev/null || fail "$case_name, $step: the saver has ended"
  echo "$step: $(cat "$shot.txt")"
}
in_host() { shows "$host_x" "$host_y" "$host_w" "$host_h" "$@"; }

goes_on() {
  sleep "$still_for"
  kill -0 "$program_pid" 2>/dev/null || fail "$case_name: the saver ended after $1"
}

# Waits for the saver's end, with exit code 0.
ends() {
  wait_exit "$program_pid" "$exit_limit"
  program_pid=""
  [ "$rc" = 0 ] || fail "$case_name: exit code after $1: $rc, expected 0"
  echo "ended after $1"
}

# A framework's window of 640 x 480 shows the frame at scale 2; keys and the pointer over it
# change nothing; resized to 200 x 150, below the frame's size, it shows the frame scaled
# down; destroyed, it ends the saver.
make_window 640 480 40 30
start_saver window-id -window-id "$window"
in_host integer sharp shown
xdotool mousemove $((host_x + 100)) $((host_y + 100)) mousemove $((host_x + 300)) $((host_y + 200))
xdotool key --window "$window" Escape space q
goes_on "keys and the pointer"
xdotool windowsize "$window" 200 150
host_w=200 host_h=150
in_host integer sharp resized
echo destroy >&8
ends "its window was destroyed"

# The scaling and sampling asked for, in a window whose id is given in hex.
make_window 500 300 10 250
start_saver hex --window-id "$(printf '0x%x' "$window")" --scale stretch --smooth
in_host stretch smooth shown
kill -TERM "$program_pid"
ends SIGTERM

# The framework's own window, which it names in the environment beside --root.
make_window 152 112 300 20
XSCREENSAVER_WINDOW=$(printf '0x%x' "$window") start_saver framework-window --root
in_host integer sharp shown
kill -INT "$program_pid"
ends SIGINT
exec 8>&-
wait "$host_pid" 2>/dev/null
host_pid=""

# The root window, without the framework's: the whole screen.
start_saver root -root --scale aspect
shows 0 0 "$screen_w" "$screen_h" aspect sharp shown
kill -TERM "$program_pid"
ends SIGTERM

# A window of its own, the demo's window, where keys do not end it either.
start_saver own-window -window
window=$(wait_window "$program_pid" ffxdemo "$start_limit") || fail "own-window: no window"
read -r own_x own_y own_w own_h < <(xdotool getwindowgeometry --shell "$window" |
  awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}')
shows "$own_x" "$own_y" "$own_w" "$own_h" integer sharp shown
focus_and_press "$window" Escape
goes_on "Escape in its own window"
kill -TERM "$program_pid"
ends SIGTERM

# What cannot be used: one line naming it, exit code 2, and no window of the demo's.
import -window root "png24:$work/before.png"
while IFS='|' read -r name expected args; do
  # shellcheck disable=SC2086
  (cd "$pictures" && exec "$bin/ffxdemo" $args) >"$work/$name.out" 2>"$work/$name.log"
  rc=$?
  [ "$rc" = 2 ] || fail "$name: exit code $rc, expected 2"
  [ "$(cat "$work/$name.log")" = "$expected" ] ||
    fail "$name: standard error says '$(cat "$work/$name.log")', expected '$expected'"
  [ ! -s "$work/$name.out" ] || fail "$name: it printed on standard output"
  echo "$name: $expected"
done <<EOF
no-number|ffxdemo: '-window-id' needs the number of the window to draw into (decimal, or hexadecimal after 0x)|-window-id
not-a-number|ffxdemo: '-window-id 12x': '12x' is not a window's number (decimal, or hexadecimal after 0x)|-window-id 12x
no-window|ffxdemo: '--window-id 0x1fffff0': no window 0x1fffff0 on the X display "${DISPLAY}"|--window-id 0x1fffff0
EOF
import -window root "png24:$work/after.png"
[ "$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)" = 0 ] ||
  fail "the refused lines drew on the screen"
echo "screenshots in $work"
