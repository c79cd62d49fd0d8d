#!/usr/bin/env bash
# SDL's own message box: on an X screen with the server's core fonts (Debian's xfonts-base),
# where SDL can show its box, the pattern program's B shows SDL's box, not the back end's
# own: a dialog window above the program's, its text not in the kit's font. The layer has
# written it on standard error as well. Return, pressed with the box holding the focus,
# closes it, and no key message of that press reaches the program (Q then ends it with 3).
# It runs under xvfb-run (ctest starts it so), on a screen of 1920 x 1080 x 24 whose font
# path holds the core fonts.
#
#   sdl_box_test.sh PATTERN_PROGRAM BOX_CHECKER WORK_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/screen_helpers.sh"

program=$1
box_checker=$2
workdir=$3

start_limit=20  # seconds for a window to show, on a busy machine
exit_limit=10   # seconds for the program to end once told to
exit_after_box=3

program_pid=""
fail() {
  echo "SDL's own box: $*" >&2
  exit 1
}
stop() {
  if [ -n "$program_pid" ]; then
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
  fi
}
trap stop EXIT

for tool in xdotool xwininfo xprop xlsfonts import; do
  command -v "$tool" >/dev/null || fail "$tool not found (scripts/install-deps installs it)"
done
use_screen || fail "no X server"
xlsfonts -fn fixed >/dev/null 2>&1 ||
  fail "the X server has no core fonts: install xfonts-base (scripts/packages.txt)"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"
mkdir -p "$workdir"
rm -f "$workdir"/*.png "$workdir"/*.txt "$workdir"/*.log

# Prints the id of the top-level window titled exactly $1 once there is one; false after $2
# seconds. SDL's box gives its title in UTF-8 only, which xdotool's search does not read.
wait_titled() {
  local title=$1 limit=$2 id
  for _ in $(seq $((limit * 10))); do
    id=$(xwininfo -root -children | awk -v name="\"$title\":" '$2 == name { print $1; exit }')
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

"$program" 2>"$workdir/program.log" &
program_pid=$!
window=$(wait_window "$program_pid" ffxdemo "$start_limit") ||
  fail "no window of the pattern program: $(cat "$workdir/program.log")"
focus_and_press "$window" b || fail "xdotool could not send B"
box=$(wait_titled Box "$start_limit") || fail "no window titled \"Box\": $(cat "$workdir/program.log")"

xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
  fail "the box is no dialog window: $(xprop -id "$box")"
owner=$(xprop -id "$box" WM_TRANSIENT_FOR | awk '{ print $NF }')
[ "$((owner))" = "$((window))" ] || fail "the box belongs to window $owner, not the program's $window"
shot=$workdir/box.png
import -window root "png24:$shot" || fail "no screenshot"
if "$box_checker" "$shot" "Pattern box" >"$shot.txt" 2>&1; then
  fail "the box's text is in the kit's font: the back end's own box showed, not SDL's"
fi
grep -qxF "Box: Pattern box" "$workdir/program.log" ||
  fail "the box is not on standard error: $(cat "$workdir/program.log")"
echo "SDL's own box shows above the program's window, and on standard error"

# A person's key press, through the server's own keyboard into the box with the focus.
xdotool windowfocus --sync "$box" && xdotool key Return || fail "xdotool could not press Return"
for _ in $(seq $((exit_limit * 10))); do
  [ -z "$(xwininfo -root -children | awk '$2 == "\"Box\":"')" ] && break
  sleep 0.1
done
[ -z "$(xwininfo -root -children | awk '$2 == "\"Box\":"')" ] || fail "the box stayed after Return"
focus_and_press "$window" q || fail "xdotool could not send Q"
wait_exit "$program_pid" "$exit_limit"
program_pid=""
case "$rc" in
  "$exit_after_box") ;;
  timeout) fail "the program did not end after Q" ;;
  4) fail "a key message of the Return that closed the box reached the program" ;;
  *) fail "exit code $rc after Q, expected $exit_after_box: $(cat "$workdir/program.log")" ;;
esac
echo "Return closed it, and no key of it reached the program"
