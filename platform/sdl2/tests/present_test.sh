#!/usr/bin/env bash
# The demo's ways of showing its frame, on a real X screen of one size (xvfb-run, as ctest
# starts it): the whole screen and a window, the switches between them (Alt+Enter and F11,
# both ways), a window resized, each scaling sharp and smooth, and F12's pictures. Every
# screenshot is held to the kit's presentation rule, as the kit's tool (ffx-present) draws
# it, by the checker: black around the picture, and each pixel taken from the frame's static
# parts exactly as the rule's picture of the background (the capture tool's first frame) has
# it. The window's place, too, is the tool's answer. F12's frame must be one of the capture
# tool's recorded flips, and its picture as shown the rule's of that frame, pixel for pixel;
# within a second the kit's notice names the frame's file over the output, where the kit
# puts it, and four seconds on the output is the rule's alone again. A pictures folder that
# cannot be made gives one line on standard error and the notice of it, and the demo goes on.
# Escape ends each run with exit code 0.
#
#   present_test.sh BIN_DIR PICTURES_DIR WORK_DIR CHECKER WIDTHxHEIGHT
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/screen_helpers.sh"

bin=$(cd "$1" && pwd)
pictures=$(cd "$2" && pwd)
work=$3
checker=$4
size=$5
screen_w=${size%x*}
screen_h=${size#*x}

start_limit=30  # seconds for a window or its picture to show, on a busy machine
exit_limit=10   # seconds for the demo to end once told to
save_limit=30   # seconds for F12's files, or its line, to come
# Flips the capture tool records: more than the demo has made by its F12, which it is
# given within seconds of its start.
recorded_flips=1200

fail() {
  echo "present test: $*" >&2
  [ -n "${log:-}" ] && [ -f "$log" ] && echo "the demo said: $(cat "$log")" >&2
  exit 1
}
trap end_program EXIT
need_tools xdotool import
use_screen || fail "no X server"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

# The background: the capture tool's first frame, and its flips where F12 is pressed.
flips=1
[ "$size" = 1366x768 ] && flips=$recorded_flips
fresh_work "$flips"
export HOME=$work/home
unset XDG_CONFIG_HOME

# Where the kit's rule opens a window on this screen.
read -r window_x window_y window_w window_h < <("$bin/ffx-present" --work-area "$size") ||
  fail "the presentation tool cannot place the window"

case_name=""
log=""
# Starts the demo in the pictures' folder with the options given; sets window.
start_demo() {
  case_name=$1
  shift
  echo "== $case_name: ffxdemo $*"
  log=$work/$case_name.log
  (cd "$pictures" && exec "$bin/ffxdemo" "$@") >"$work/$case_name.out" 2>"$log" &
  program_pid=$!
  window=$(wait_window "$program_pid" ffxdemo "$start_limit") || fail "$case_name: no window"
}

# Waits until the window is WIDTH x HEIGHT at (X, Y) and shows the frame there by SCALING
# and SAMPLING; the screenshot is named after the case and STEP.
shows() {
  local x=$1 y=$2 w=$3 h=$4 scaling=$5 sampling=$6 step=$7 shot geometry
  shot=$work/$case_name-$step.png
  for _ in $(seq $((start_limit * 4))); do
    geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null | tr '\n' ' ')
    [ "$geometry" = "WINDOW=$window X=$x Y=$y WIDTH=$w HEIGHT=$h SCREEN=0 " ] && break
    # SDL may make the window's X window anew while it sets up drawing into it.
    [ -z "$geometry" ] && window=$(wait_window "$program_pid" ffxdemo 1)
    sleep 0.25
  done
  [ "$geometry" = "WINDOW=$window X=$x Y=$y WIDTH=$w HEIGHT=$h SCREEN=0 " ] ||
    fail "$case_name, $step: the window is $geometry, not $w x $h at ($x, $y)"
  rule_picture "$background" "$w" "$h" "$scaling" "$sampling" "$work/$case_name-$step-rule"
  shot_until "$start_limit" "$shot" "$checker" screen "$shot" "$x" "$y" "$w" "$h" \
    "$work/$case_name-$step-rule.png" "$work/$case_name-$step-rule-mask.png" ||
    fail "$case_name, $step: $(cat "$shot.txt")"
  echo "$step: $(cat "$shot.txt")"
}

on_screen() { shows 0 0 "$screen_w" "$screen_h" "$@"; }
in_window() { shows "$window_x" "$window_y" "$window_w" "$window_h" "$@"; }

# SDL may have made the window's X window anew since it was looked up: look it up again.
press() {
  focus_and_press "$window" "$1" 2>/dev/null && return 0
  window=$(wait_window "$program_pid" ffxdemo "$start_limit") &&
    focus_and_press "$window" "$1" || fail "$case_name: xdotool could not send $1"
}

ends_with_escape() {
  press Escape
  wait_exit "$program_pid" "$exit_limit"
  program_pid=""
  [ "$rc" = 0 ] || fail "$case_name: exit code after Escape: $rc, expected 0"
}

# The kit's notice of TEXT over the WIDTH x HEIGHT output at (X, Y) within a second, the
# rest as the rule gives it; then, four seconds on, the output as the rule gives it alone.
notice_stands() {
  local x=$1 y=$2 w=$3 h=$4 scaling=$5 sampling=$6 text=$7 rule=$work/$case_name-notice-rule
  local shots=() shot n
  # Screenshots first, over the second after F12's line; the rule's picture after them, so
  # that making it (slow in the sanitised build) does not use up the notice's time.
  for n in 1 2 3 4; do
    shot=$work/$case_name-notice-$n.png
    import -window root "png24:$shot" 2>/dev/null && shots+=("$shot")
    sleep 0.25
  done
  rule_picture "$background" "$w" "$h" "$scaling" "$sampling" "$rule" "$text"
  for shot in "${shots[@]}"; do
    if "$checker" screen "$shot" "$x" "$y" "$w" "$h" "$rule.png" "$rule-mask.png" >"$shot.txt" 2>&1; then
      echo "notice: $(tail -n1 "$shot.txt")"
      return 0
    fi
  done
  fail "$case_name: no notice \"$text\" within a second: $(cat "$shot.txt")"
}
notice_goes() {
  local x=$1 y=$2 w=$3 h=$4 scaling=$5 sampling=$6 shot=$work/$case_name-notice-gone.png
  local rule=$work/$case_name-notice-gone-rule
  sleep 4
  rule_picture "$background" "$w" "$h" "$scaling" "$sampling" "$rule"
  shot_until 1 "$shot" "$checker" screen "$shot" "$x" "$y" "$w" "$h" "$rule.png" \
    "$rule-mask.png" || fail "$case_name: the notice still stands: $(cat "$shot.txt")"
}
notice_shows() {
  notice_stands "$@"
  notice_goes "$@"
}

# Presses F12 and checks its two files: the frame one of the recorded flips, and the
# picture as shown the rule's of it at the output's WIDTH x HEIGHT at (X, Y) by SCALING and
# SAMPLING; and the notice that names the frame's file.
saves() {
  local x=$1 y=$2 w=$3 h=$4 scaling=$5 sampling=$6 line frame shown
  press F12
  for _ in $(seq $((save_limit * 10))); do
    line=$(grep '^ffxdemo: saved the picture as ' "$work/$case_name.out") && break
    sleep 0.1
  done
  [ -n "$line" ] || fail "$case_name: no line on standard output names F12's files"
  read -r frame shown < <(echo "$line" | sed -E 's/^ffxdemo: saved the picture as (.*) and (.*)$/\1 \2/')
  case "$frame" in "$HOME/Pictures/ffxdemo-"[0-9]*-[0-9]*.png) ;; *) fail "$case_name: F12 saved $frame" ;; esac
  [ "$shown" = "${frame%.png}-shown.png" ] || fail "$case_name: F12's second file is $shown"
  notice_stands "$x" "$y" "$w" "$h" "$scaling" "$sampling" "Picture saved: $(basename "$frame")"
  "$checker" match "$frame" "$work/recorded" "$recorded_flips" || fail "$case_name: F12's frame"
  rule_picture "$frame" "$w" "$h" "$scaling" "$sampling" "$work/$case_name-saved-rule"
  "$checker" screen "$shown" 0 0 "$w" "$h" "$work/$case_name-saved-rule.png" --all ||
    fail "$case_name: F12's picture as shown"
  notice_goes "$x" "$y" "$w" "$h" "$scaling" "$sampling"
  saved_frame=$frame
}

case "$size" in
  1366x768)
    # The whole-number scale leaves bars of 203 pixels either side here.
    start_demo default
    on_screen integer sharp screen
    saves 0 0 "$screen_w" "$screen_h" integer sharp
    ends_with_escape

    start_demo switches --scale aspect
    on_screen aspect sharp screen
    press alt+Return
    in_window aspect sharp window
    # Resized: the picture fitted again, at a scale between whole numbers.
    xdotool windowsize --sync "$window" 1000 500
    shows "$window_x" "$window_y" 1000 500 aspect sharp resized
    saves "$window_x" "$window_y" 1000 500 aspect sharp
    press alt+Return
    on_screen aspect sharp screen-again
    press F11
    shows "$window_x" "$window_y" 1000 500 aspect sharp window-again
    press F11
    on_screen aspect sharp screen-by-f11
    ends_with_escape

    start_demo window-smooth --window --smooth
    in_window integer smooth window
    xdotool windowsize --sync "$window" 1000 600
    shows "$window_x" "$window_y" 1000 600 integer smooth resized
    ends_with_escape

    start_demo stretch-smooth --scale stretch --smooth
    on_screen stretch smooth screen
    saves 0 0 "$screen_w" "$screen_h" stretch smooth
    # A pictures folder that cannot be made: one line says so, and the demo goes on.
    mkdir -p "$work/config"
    touch "$HOME/a-file"
    echo 'XDG_PICTURES_DIR="$HOME/a-file/Pictures"' >"$work/config/user-dirs.dirs"
    ends_with_escape
    XDG_CONFIG_HOME=$work/config start_demo unwritable --scale stretch
    on_screen stretch sharp screen
    press F12
    for _ in $(seq $((save_limit * 10))); do
      grep -q 'not saved' "$log" && break
      sleep 0.1
    done
    why="cannot make the folder $HOME/a-file/Pictures: Not a directory"
    grep -qx "ffxdemo: the picture was not saved: $why" "$log" ||
      fail "unwritable: no line on standard error says why F12 saved nothing"
    [ "$(grep -c 'not saved' "$log")" = 1 ] || fail "unwritable: more than one line about it"
    echo "F12: $(grep 'not saved' "$log")"
    notice_shows 0 0 "$screen_w" "$screen_h" stretch sharp "Picture not saved: $why"
    on_screen stretch sharp goes-on
    ends_with_escape
    ;;
  800x600)
    # Scale 2.5 fills the screen keeping the shape; 2 is the largest whole number.
    start_demo aspect --scale aspect
    on_screen aspect sharp screen
    ends_with_escape
    start_demo aspect-smooth --scale aspect --smooth
    on_screen aspect smooth screen
    ends_with_escape
    start_demo integer-smooth --smooth
    on_screen integer smooth screen
    ends_with_escape
    ;;
  1280x1024)
    # Stretched: a scale of 4 across, 4.27 down.
    start_demo stretch --scale stretch
    on_screen stretch sharp screen
    # In a window: scales of 3 on both axes, then of 2 across and 3 down, both whole numbers
    # that the renderer scales by.
    press alt+Return
    in_window stretch sharp window
    xdotool windowsize --sync "$window" 640 720
    shows "$window_x" "$window_y" 640 720 stretch sharp window-2x3
    ends_with_escape
    start_demo window --window --scale stretch --smooth
    in_window stretch smooth window
    press alt+Return
    on_screen stretch smooth screen
    press alt+Return
    in_window stretch smooth window-again
    ends_with_escape
    ;;
  *)
    fail "no cases for a screen of $size"
    ;;
esac
echo "screenshots in $work"
