#!/usr/bin/env bash
# The demo's window under a real window manager on a virtual X screen of 1920 x 1080 (xvfb-run,
# as ctest starts it), switched between the window and the whole screen:
# 1. Moved and resized by the person, the window comes back to that place and size to the
#    pixel after 10 round trips of Alt+Enter and 10 of F11, each time on the whole screen between.
# 2. Maximised, it comes back maximised, twice.
# 3. Of the screenshots of the window taken as fast as they come across a switch each way, each
#    shows the frame where the kit's rule puts it on the window's size then, or black: never a
#    picture made for the other state's size, nor a piece of one.
# 4. After a storm of 100 switches 5 ms apart and 2 s, the window's client size, the frame's
#    place and scale in a screenshot (every static pixel) and F12's shown picture agree; and so
#    they do after a storm of switches, resizes (down to 1 x 1 and past the screen) and, under
#    a window manager, minimising and restoring.
# WINDOW_MANAGER "none" runs it on the bare X screen, without the maximised case (maximising
# and minimising are a window manager's).
#
#   window_manager_test.sh BIN_DIR PICTURES_DIR WORK_DIR CHECKER WINDOW_MANAGER
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/screen_helpers.sh"

bin=$(cd "$1" && pwd)
pictures=$(cd "$2" && pwd)
work=$3
checker=$4
manager=$5

screen_area="0 0 1920 1080"
start_limit=30   # seconds for a window or its picture to show, on a busy machine
settle_limit=10  # seconds for the window to come back where it was
save_limit=30    # seconds for F12's files to come
round_trips=10
switch_shots=20
storm=100

fail() {
  echo "window manager test ($manager): $*" >&2
  [ -n "${window:-}" ] && echo "the window's state: $(xprop -id "$window" _NET_WM_STATE 2>&1)" >&2
  [ -n "${log:-}" ] && [ -f "$log" ] && echo "the demo said: $(tail -n 20 "$log")" >&2
  exit 1
}
manager_pid=""
finish() {
  end_program
  [ -z "$manager_pid" ] || kill "$manager_pid" 2>/dev/null
}
trap finish EXIT
need_tools xdotool import identify xwininfo xprop
[ "$manager" = none ] || need_tools wmctrl "$manager"
use_screen || fail "no X server"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

fresh_work
export HOME=$work/home
unset XDG_CONFIG_HOME
case_name=$manager

if [ "$manager" != none ]; then
  "$manager" >"$work/$manager.log" 2>&1 &
  manager_pid=$!
  for _ in $(seq $((start_limit * 10))); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.1
  done
  wmctrl -m >/dev/null 2>&1 || fail "$manager did not start: $(cat "$work/$manager.log")"
fi

log=$work/demo.log
(cd "$pictures" && exec "$bin/ffxdemo" --window) >"$work/demo.out" 2>"$log" &
program_pid=$!
window=$(wait_window "$program_pid" ffxdemo "$start_limit") || fail "no demo window"

# The client area of the demo's window on the screen: "LEFT TOP WIDTH HEIGHT".
client() {
  xwininfo -id "$window" 2>/dev/null | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}

# Waits until the client area is $1 and stays so for half a second; false after the limit.
settles_at() {
  local want=$1 seen=""
  for _ in $(seq $((settle_limit * 10))); do
    seen=$(client)
    if [ "$seen" = "$want" ]; then
      sleep 0.5
      [ "$(client)" = "$want" ] && return 0
    fi
    sleep 0.1
  done
  echo "$seen"
  return 1
}

# Waits until the client area holds still for half a second, and prints it.
still() {
  local last="" now
  for _ in $(seq $((settle_limit * 2))); do
    now=$(client)
    [ "$now" = "$last" ] && break
    last=$now
    sleep 0.5
  done
  echo "$last"
}

press() { focus_and_press "$window" "$1" || fail "xdotool could not send $1"; }

maximised() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT; }

# The demo's loop runs once its frame shows in the window, and its own placing of the window
# has settled at most the kit's settle time (a second) after that: only from then on is a move
# or resize the person's. A slow start (the sanitised build) can take longer than the window.
first_frame() {
  local x y w h shot=$work/first.png rule=$work/first-rule
  for _ in $(seq $((start_limit * 2))); do
    read -r x y w h < <(client)
    rule_picture "$background" "$w" "$h" integer sharp "$rule"
    import -window root "png24:$shot" 2>/dev/null &&
      "$checker" screen "$shot" "$x" "$y" "$w" "$h" "$rule.png" "$rule-mask.png" >"$shot.txt" 2>&1 &&
      return 0
    sleep 0.5
  done
  fail "no frame in the window: $(cat "$shot.txt")"
}
first_frame
sleep 1

echo "== round trips"
xdotool windowmove "$window" 150 90 && xdotool windowsize "$window" 700 500 ||
  fail "xdotool could not move or resize the window"
# A busy window manager may hold the window still at its old size a while before it resizes it.
for _ in $(seq $((settle_limit * 10))); do
  [ "$(client | cut -d' ' -f3-)" = "700 500" ] && break
  sleep 0.1
done
placed=$(still)
[ "${placed##* }" = 500 ] || fail "the window did not take the size asked for: $placed"
for key in alt+Return F11; do
  for trip in $(seq "$round_trips"); do
    press "$key"
    seen=$(settles_at "$screen_area") || fail "$key $trip: not on the whole screen but at $seen"
    press "$key"
    seen=$(settles_at "$placed") || fail "$key $trip: back at $seen, not at $placed"
  done
  echo "$round_trips round trips of $key: back at $placed each time"
done

if [ "$manager" != none ]; then
  echo "== maximised"
  wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz || fail "wmctrl could not maximise"
  full_size=$(still)
  maximised || fail "the window manager did not maximise the window"
  for trip in 1 2; do
    press F11
    seen=$(settles_at "$screen_area") || fail "maximised, trip $trip: not on the screen but at $seen"
    press F11
    seen=$(settles_at "$full_size") || fail "maximised, trip $trip: back at $seen, not at $full_size"
    maximised || fail "maximised, trip $trip: it came back no longer maximised"
  done
  wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz || fail "wmctrl could not restore"
  seen=$(settles_at "$placed") || fail "restored from maximised at $seen, not at $placed"
  echo "maximised it came back maximised, restored it went back to $placed"
fi

echo "== screenshots across the switches"
for way in screen window; do
  if [ "$way" = screen ]; then after=$screen_area; else after=$placed; fi
  press F11
  for shot in $(seq "$switch_shots"); do
    import -window "$window" "png24:$work/$way-$shot.png" || fail "no screenshot of the window"
  done
  seen=$(settles_at "$after") || fail "to the $way: at $seen"
  for shot in $(seq "$switch_shots"); do
    picture=$work/$way-$shot.png
    # Each screenshot against the rule's picture of its own size.
    read -r w h < <(identify -format '%w %h\n' "$picture") || fail "no size of $picture"
    rule_picture "$background" "$w" "$h" integer sharp "$work/$way-$shot-rule"
    "$checker" window "$picture" "$work/$way-$shot-rule.png" "$work/$way-$shot-rule-mask.png" \
      >"$work/$way-$shot.txt" || fail "to the $way: $(cat "$work/$way-$shot.txt")"
  done
  echo "to the $way: $switch_shots screenshots of the window, each the frame by the rule or black"
done

# After the storm $2 (its files named $1): the client area, the frame in a screenshot of it and
# F12's shown picture agree.
agree_after() {
  local storm_name=$2 x y w h shot=$work/$1.png rule=$work/$1-rule line="" frame shown saves_before
  sleep 2
  read -r x y w h < <(client)
  rule_picture "$background" "$w" "$h" integer sharp "$rule"
  shot_until "$settle_limit" "$shot" "$checker" screen "$shot" "$x" "$y" "$w" "$h" \
    "$rule.png" "$rule-mask.png" ||
    fail "after $storm_name: $(cat "$shot.txt")"
  cat "$shot.txt"
  saves_before=$(grep -c '^ffxdemo: saved the picture as ' "$work/demo.out")
  press F12
  for _ in $(seq $((save_limit * 10))); do
    line=$(grep '^ffxdemo: saved the picture as ' "$work/demo.out" | sed -n "$((saves_before + 1))p")
    [ -n "$line" ] && break
    sleep 0.1
  done
  [ -n "$line" ] || fail "after $storm_name: no line names F12's files"
  read -r frame shown < <(echo "$line" | sed -E 's/^ffxdemo: saved the picture as (.*) and (.*)$/\1 \2/')
  rule_picture "$frame" "$w" "$h" integer sharp "$rule-saved"
  "$checker" screen "$shown" 0 0 "$w" "$h" "$rule-saved.png" --all ||
    fail "after $storm_name: F12's shown picture is not the frame on the client area's $w x $h"
  echo "after $storm_name: client area $w x $h at ($x, $y), the frame in it by the rule," \
    "and F12's shown picture of that size, every pixel the rule's"
}

echo "== a storm of switches"
for _ in $(seq "$storm"); do
  xdotool key --window "$window" F11
  sleep 0.005
done
agree_after storm "$storm switches"

echo "== a storm of switches, resizes and minimising"
for step in $(seq "$storm"); do
  case $((step % 6)) in
    0) xdotool key --window "$window" F11 ;;
    1) xdotool windowsize "$window" 1 1 ;;
    2) xdotool key --window "$window" alt+Return ;;
    3) xdotool windowsize "$window" 2500 1500 ;;
    4) [ "$manager" = none ] || xdotool windowminimize "$window" ;;
    5) [ "$manager" = none ] || xdotool windowactivate "$window" ;;
  esac
  sleep 0.005
done 2>/dev/null
# The storm's end: shown, on the screen, so that a screenshot holds the whole client area.
[ "$manager" = none ] || xdotool windowactivate "$window" 2>/dev/null
xdotool windowsize "$window" 900 600
agree_after mixed-storm "$storm switches, resizes and minimising"
