#!/usr/bin/env bash
# The demo on a real X screen (Xvfb): started in the pictures' folder it shows the frame
# integer-scaled and centred with its static parts equal to the background, and Escape
# ends it with exit code 0; started in an empty folder it shows the "FFX_Init" box and,
# once that is dismissed, ends with exit code 1. Given a build folder, it also installs
# that build under a prefix and starts the installed demo from another folder.
# Usage: screen_test.sh BIN_DIR PICTURES_DIR WORK_DIR [BUILD_DIR]
set -euo pipefail
bin=$1 pictures=$2 work=$3 build=${4:-}
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool import /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
[ -f "$pictures/fondo.pcx" ] || { echo "no pictures in $pictures"; exit 1; }

rm -rf "$work"
mkdir -p "$work/empty"
xvfb="" demo=""
cleanup() {
  [ -n "$demo" ] && kill "$demo" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11
# In the sanitizer build: allocations system libraries keep to the end are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

# Waits up to $2 seconds for process $1 and sets rc to its exit code ("timeout" if it
# goes on). Not run in a subshell: only this shell can collect its child's exit code.
wait_exit() {
  local pid=$1 limit=$2
  rc=timeout
  for _ in $(seq $((limit * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      rc=0
      wait "$pid" || rc=$?
      return
    fi
    sleep 0.1
  done
}

# Waits up to 30 s for a window matching the xdotool search arguments; prints its id.
find_window() {
  for _ in $(seq 300); do
    if id=$(xdotool search "$@" 2>/dev/null | head -n1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits up to 30 s for the message box with the caption "ERROR"; prints its id. (Its
# title is found by reading each window's name: a name search misses it.)
find_box() {
  for _ in $(seq 300); do
    for id in $(xdotool search --classname '.*' 2>/dev/null); do
      if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = ERROR ]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# Takes screenshots into $1 until the frame on it passes the check (the first frames may
# still be on their way on a busy machine), for up to 20 tries a second apart.
check_frame() {
  for try in $(seq 20); do
    import -window root "$1"
    # Debian's Python, which has the imaging library of scripts/packages.txt.
    if /usr/bin/python3 "$here/check_screen.py" "$1" "$pictures/fondo.pcx" >"$1.txt"; then
      cat "$1.txt"
      return 0
    fi
    sleep 1
  done
  cat "$1.txt"
  return 1
}

echo "== running in the pictures' folder"
(cd "$pictures" && exec "$bin/ffxdemo") 2>"$work/demo.log" &
demo=$!
find_window --pid "$demo" >/dev/null || { echo "no demo window"; exit 1; }
check_frame "$work/running.png" || { echo "the demo's frame is not as expected"; exit 1; }
xdotool key Escape
wait_exit "$demo" 10
demo=""
[ "$rc" = 0 ] || { echo "exit code after Escape: $rc, expected 0"; exit 1; }
echo "Escape: exit code 0"

echo "== running in an empty folder"
# Starts PROGRAM in FOLDER with its errors in LOG and runs CHECK...; when CHECK fails it says
# why and tries once more (on a machine so busy that SDL could not reach the X server), and
# fails on a second miss.
start_demo() {
  local folder=$1 program=$2 log=$3 what=$4
  shift 4
  for try in 1 2; do
    (cd "$folder" && exec "$program") 2>"$log" &
    demo=$!
    "$@" && return 0
    echo "no $what; the demo $(kill -0 "$demo" 2>/dev/null && echo runs || echo ended);" \
      "Xvfb $(kill -0 "$xvfb" 2>/dev/null && echo runs || echo ended); the demo said:"
    cat "$log"
    kill "$demo" 2>/dev/null || true
    wait "$demo" 2>/dev/null || true
    demo=""
    [ "$try" = 1 ] && echo "starting once more"
  done
  return 1
}
# Sets box to the demo's "ERROR" box; false without one.
box_shows() { box=$(find_box); }
# True once the demo's window shows.
window_shows() { find_window --pid "$demo" >/dev/null; }

start_demo "$work/empty" "$bin/ffxdemo" "$work/empty.log" '"ERROR" box' box_shows || exit 1
sleep 0.5
import -window root "$work/ffx_init_box.png"
# The box takes only real key presses, so it is focused and Return typed into it.
xdotool windowfocus --sync "$box"
xdotool key Return
wait_exit "$demo" 10
demo=""
[ "$rc" = 1 ] || { echo "exit code after the FFX_Init box: $rc, expected 1"; exit 1; }
echo "FFX_Init box dismissed: exit code 1"

if [ -n "$build" ]; then
  echo "== the installed demo, started from /"
  cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
  start_demo / "$work/prefix/bin/ffxdemo" "$work/installed.log" "window of the installed demo" \
    window_shows || exit 1
  check_frame "$work/installed.png" || { echo "the installed demo's frame is not as expected"; exit 1; }
  xdotool key Escape
  wait_exit "$demo" 10
  demo=""
  [ "$rc" = 0 ] || { echo "installed demo: exit code $rc after Escape, expected 0"; exit 1; }
  echo "installed demo: exit code 0"
fi
echo "screenshots in $work"
