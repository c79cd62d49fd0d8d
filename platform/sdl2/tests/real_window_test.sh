#!/usr/bin/env bash
# The real-window tests: the pattern program runs through the SDL2 back end on a virtual
# X screen of 1920 x 1080, in one of two ways.
# Without the server's core fonts (`drawn-box`), as on a fresh machine:
# 1. A screenshot shows the pattern scaled 4x to 1280 x 960 at (320, 60) with black bars,
#    and Escape sent to its window ends the program with exit code 0.
# 2. B shows the back end's own message box above its full-screen window (SDL's cannot show
#    there), and standard error says it too; the box has the keyboard focus; pressing Escape
#    pushes OK in without closing the box, releasing it closes the box, and no key message
#    of that press reaches the program (Q then ends it with 3).
# With the core fonts (`sdl-box`: Debian's xfonts-base), where SDL can show its own box:
# 3. B shows SDL's box, not the back end's: a dialog window that belongs to the program's,
#    its text not in the kit's font; standard error says it too. Return, pressed with the
#    box holding the focus, closes it, and no key message of it reaches the program (Q then
#    ends it with 3).
# It runs under xvfb-run (ctest starts it so), on a screen of 1920 x 1080 x 24.
#
#   real_window_test.sh PATTERN_PROGRAM SCREEN_CHECKER BOX_CHECKER WORK_DIR drawn-box|sdl-box
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/screen_helpers.sh"

program=$1
checker=$2
box_checker=$3
workdir=$4
mode=$5

expect_x=320
expect_y=60
expect_scale=4
start_limit=20  # seconds for a window or its picture to show, on a busy machine
exit_limit=10   # seconds for the program to end once told to
exit_after_box=3

fail() {
  echo "real-window test: $*" >&2
  exit 1
}
trap end_program EXIT
need_tools xdotool import
if [ "$mode" = sdl-box ]; then
  need_tools xwininfo xprop xlsfonts
fi

mkdir -p "$workdir"
shot=$workdir/screen.png
diff=$workdir/screen-diff.png
rm -f "$workdir"/*.png "$workdir"/*.txt

use_screen || fail "no X server"
if [ "$mode" = sdl-box ] && ! xlsfonts -fn fixed >/dev/null 2>&1; then
  fail "the X server has no core fonts: install xfonts-base (scripts/packages/test.txt)"
fi
# Under the leak checker: what system libraries keep to the end of the process is theirs.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

# Starts the pattern program and sets window to its window once mapped, with the pattern
# on it.
start_pattern() {
  "$program" 2>"$workdir/program.log" &
  program_pid=$!
  window=$(wait_window "$program_pid" ffxdemo "$start_limit") ||
    fail "no window of the pattern program: $(cat "$workdir/program.log")"
  shot_until "$start_limit" "$shot" \
    "$checker" "$shot" "$expect_x" "$expect_y" "$expect_scale" "$diff" ||
    fail "the screen never showed the pattern as expected; last screenshot $shot:
$(cat "$shot.txt")"
  rm -f "$diff"  # left from a look taken before the first frame arrived
  window=$(wait_window "$program_pid" ffxdemo "$start_limit") || fail "the window went away"
}

# Sets rc to the program's exit code once it has ended.
end_of_program() {
  wait_exit "$program_pid" "$exit_limit"
  program_pid=""
  [ "$rc" != timeout ] || fail "the program did not end within ${exit_limit}s: $1"
}

# Sets rc to the program's exit code after Q, and fails unless it says that no key message
# of what dismissed the box reached the program. $1 names that key.
quit_after_box() {
  focus_and_press "$window" q || fail "xdotool could not send Q"
  end_of_program "after Q"
  case "$rc" in
    "$exit_after_box") ;;
    0) fail "the $1 that closed the box also closed the program" ;;
    4) fail "a key message of the $1 that closed the box reached the program" ;;
    *) fail "exit code $rc after Q, expected $exit_after_box: $(cat "$workdir/program.log")" ;;
  esac
}

# The back end's own box, where SDL's cannot show.
drawn_box() {
  echo "== the pattern, and Escape"
  start_pattern
  focus_and_press "$window" Escape || fail "xdotool could not send Escape"
  end_of_program "after Escape"
  [ "$rc" -eq 0 ] || fail "the program ended with exit code $rc: $(cat "$workdir/program.log")"
  echo "pattern shown at ($expect_x, $expect_y) scaled ${expect_scale}x; Escape ended it with 0"

  echo "== the back end's own message box over the full-screen window"
  start_pattern
  focus_and_press "$window" b || fail "xdotool could not send B"
  box=$(wait_window "$program_pid" Box "$start_limit") || fail "no window titled \"Box\""
  box_shot=$workdir/box.png
  shot_until "$start_limit" "$box_shot" "$box_checker" "$box_shot" Box "Pattern box" OK ||
    fail "the box's text is not on the screen (is the box under the window?): $(cat "$box_shot.txt")"
  cat "$box_shot.txt"
  grep -qxF "Box: Pattern box" "$workdir/program.log" ||
    fail "the box is not on standard error: $(cat "$workdir/program.log")"
  focus=$(xdotool getwindowfocus)
  [ "$focus" = "$box" ] || fail "the keyboard focus is on window $focus, not on the box $box"

  # A person's key press, through the server's own keyboard into the focused box. While the
  # key is held the box stays, showing OK pushed in: the label moves by a pixel.
  read -r _ _ ok_x ok_y _ < <(grep '^OK at' "$box_shot.txt")
  pushed=$workdir/box-pushed.png
  xdotool keydown Escape
  shot_until "$start_limit" "$pushed" bash -c \
    "'$box_checker' '$pushed' OK | grep -qx 'OK at $((ok_x + 1)) $((ok_y + 1)) scale [0-9]*'" ||
    fail "OK did not show pushed in while Escape was held (did the box close on the press?):
$(cat "$pushed.txt")"
  xdotool keyup Escape
  wait_gone "$program_pid" Box "$exit_limit" || fail "the box stayed after Escape was released"
  quit_after_box Escape
  echo "the box showed over the window with the focus, OK pushed in while Escape was held;" \
    "its release closed the box, and no key of it reached the program"
}

# The id of the top-level window titled exactly $1, or nothing. SDL's own box gives its
# title in UTF-8 only, which xdotool's search does not read.
titled() {
  xwininfo -root -children | awk -v name="\"$1\":" '$2 == name { print $1; exit }'
}

# SDL's own box, where the server's core fonts let it show.
sdl_box() {
  echo "== SDL's own message box over the full-screen window"
  start_pattern
  focus_and_press "$window" b || fail "xdotool could not send B"
  for _ in $(seq $((start_limit * 10))); do
    box=$(titled Box)
    [ -z "$box" ] || break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no window titled \"Box\": $(cat "$workdir/program.log")"
  xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
    fail "the box is no dialog window (the back end's own box?): $(xprop -id "$box")"
  owner=$(xprop -id "$box" WM_TRANSIENT_FOR | awk '{ print $NF }')
  [ "$((owner))" = "$((window))" ] ||
    fail "the box belongs to window $owner, not to the program's $window"
  box_shot=$workdir/sdl-box.png
  import -window root "png24:$box_shot" || fail "no screenshot"
  if "$box_checker" "$box_shot" "Pattern box" >"$box_shot.txt" 2>&1; then
    fail "the box's text is in the kit's font: the back end's own box showed, not SDL's"
  fi
  grep -qxF "Box: Pattern box" "$workdir/program.log" ||
    fail "the box is not on standard error: $(cat "$workdir/program.log")"

  # A person's key press, through the server's own keyboard into the box with the focus.
  xdotool windowfocus --sync "$box" && xdotool key Return || fail "xdotool could not press Return"
  for _ in $(seq $((exit_limit * 10))); do
    [ -z "$(titled Box)" ] && break
    sleep 0.1
  done
  [ -z "$(titled Box)" ] || fail "SDL's box stayed after Return"
  quit_after_box Return
  echo "SDL's own box showed as the program's dialog, and on standard error; Return closed" \
    "it, and no key of it reached the program"
}

case "$mode" in
  drawn-box) drawn_box ;;
  sdl-box) sdl_box ;;
  *) fail "unknown way \"$mode\": drawn-box or sdl-box" ;;
esac
