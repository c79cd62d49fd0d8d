#!/usr/bin/env bash
# The demo on a real X screen (Xvfb): started in the pictures' folder it shows the frame
# integer-scaled and centred with its static parts equal to the background, and Escape
# ends it with exit code 0; started in an empty folder it shows the "FFX_Init" box and,
# once that is dismissed, ends with exit code 1.
# Usage: screen_test.sh BIN_DIR PICTURES_DIR WORK_DIR
set -euo pipefail
bin=$1 pictures=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb xdotool import python3; do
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

# Waits up to $2 seconds for process $1 and prints its exit code ("timeout" if none).
wait_exit() {
  local pid=$1 limit=$2
  for _ in $(seq $((limit * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      local rc=0
      wait "$pid" || rc=$?
      echo "$rc"
      return
    fi
    sleep 0.1
  done
  echo timeout
}

# Waits up to 10 s for a window with the given name; prints its id.
find_window() {
  for _ in $(seq 100); do
    if id=$(xdotool search --name "$1" 2>/dev/null | head -n1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

echo "== running in the pictures' folder"
(cd "$pictures" && exec "$bin/ffxdemo") &
demo=$!
find_window '^cname$' >/dev/null || { echo "no demo window"; exit 1; }
sleep 2
import -window root "$work/running.png"
python3 "$here/check_screen.py" "$work/running.png" "$pictures/fondo.pcx"
xdotool key Escape
rc=$(wait_exit "$demo" 10)
demo=""
[ "$rc" = 0 ] || { echo "exit code after Escape: $rc, expected 0"; exit 1; }
echo "Escape: exit code 0"

echo "== running in an empty folder"
(cd "$work/empty" && exec "$bin/ffxdemo") &
demo=$!
box=$(find_window '^ERROR$') || { echo "no \"ERROR\" box"; exit 1; }
sleep 0.5
import -window root "$work/ffx_init_box.png"
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box" || true
xdotool key --window "$box" Return
rc=$(wait_exit "$demo" 10)
demo=""
[ "$rc" = 1 ] || { echo "exit code after the FFX_Init box: $rc, expected 1"; exit 1; }
echo "FFX_Init box dismissed: exit code 1 (screenshots in $work)"
