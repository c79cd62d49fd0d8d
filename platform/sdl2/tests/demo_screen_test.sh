#!/usr/bin/env bash
# The demo on a real X screen (run under xvfb-run on 1024 x 768 x 24, with no fonts but the
# server's built-in ones, as on a fresh machine):
# - started in the pictures' folder it shows the frame as the kit's rule (its tool) places it
#   by default, its static parts equal to the rule's picture of the background, and Escape
#   ends it with exit code 0;
# - started in an empty folder it shows the "ERROR" box with the text "FFX_Init" above its
#   window, holding the keyboard focus and no processor while it waits; Return, Space,
#   Escape or a click on OK dismisses it, and the demo ends with exit code 1;
# - given a build folder, it installs that build under a prefix: the installed demo started
#   from / runs on the installed pictures, started in a folder of someone's own pictures on
#   those, and the installed capture tool runs on the installed pictures.
# Usage: demo_screen_test.sh BIN_DIR PICTURES_DIR WORK_DIR BOX_CHECKER [BUILD_DIR]
set -euo pipefail
bin=$(cd "$1" && pwd) pictures=$(cd "$2" && pwd) work=$3 box_checker=$4 build=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/screen_helpers.sh"

start_limit=30  # seconds for a window or its picture to show, on a busy machine
exit_limit=10   # seconds for the demo to end once told to
# Processor time the demo may use in a second while its box waits: a box that polled for
# events would use the whole second.
idle_ticks_limit=$(($(getconf CLK_TCK) / 10))

python=${FFX_TEST_PYTHON:-python3}
for tool in xdotool import "$python"; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
done
[ -f "$pictures/fondo.pcx" ] || { echo "no pictures in $pictures"; exit 1; }

rm -rf "$work"
mkdir -p "$work/empty"
demo=""
cleanup() {
  if [ -n "$demo" ]; then
    kill "$demo" 2>/dev/null || true
    wait "$demo" 2>/dev/null || true
  fi
}
trap cleanup EXIT

use_screen || exit 1
# In the sanitizer build: allocations system libraries keep to the end are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

# Starts PROGRAM in FOLDER with its errors in LOG; sets demo to its process.
start() {
  (cd "$1" && exec "$2") 2>"$3" &
  demo=$!
}

# Says what went wrong, with what the demo said (in LOG), and fails.
fail() {
  local log=$1
  shift
  echo "$*; the demo $(kill -0 "$demo" 2>/dev/null && echo runs || echo ended)," \
    "and said: $(cat "$log")"
  exit 1
}

# True once the frame on the screen passes the check against the background PICTURE, with
# the screenshot in SHOT.
frame_shows() {
  local shot=$1 background=$2
  # Debian's Python, which has the imaging library of scripts/packages/test.txt.
  shot_until "$start_limit" "$shot" "$python" "$here/check_screen.py" "$shot" "$background" \
    "$bin/ffx-present"
}

# Runs a started demo until its frame shows as the background PICTURE gives it, ends it
# with Escape sent to its window, and expects exit code 0. LOG holds what the demo said.
frame_then_escape() {
  local shot=$1 background=$2 log=$3 window
  wait_window "$demo" ffxdemo "$start_limit" >/dev/null || fail "$log" "no demo window"
  frame_shows "$shot" "$background" || fail "$log" "the frame is not as expected: $(cat "$shot.txt")"
  cat "$shot.txt"
  window=$(wait_window "$demo" ffxdemo "$start_limit") || fail "$log" "the window went away"
  focus_and_press "$window" Escape || fail "$log" "xdotool could not send Escape"
  wait_exit "$demo" "$exit_limit"
  demo=""
  [ "$rc" = 0 ] || fail "$log" "exit code after Escape: $rc, expected 0"
  echo "Escape: exit code 0"
}

echo "== running in the pictures' folder"
start "$pictures" "$bin/ffxdemo" "$work/demo.log"
frame_then_escape "$work/running.png" "$pictures/fondo.pcx" "$work/demo.log"

echo "== running in an empty folder"
for way in Return space Escape click; do
  log=$work/empty-$way.log shot=$work/ffx_init_box-$way.png
  start "$work/empty" "$bin/ffxdemo" "$log"
  box=$(wait_window "$demo" ERROR "$start_limit") || fail "$log" "no window titled \"ERROR\""
  shot_until "$start_limit" "$shot" "$box_checker" "$shot" ERROR FFX_Init OK ||
    fail "$log" "the box's text is not on the screen: $(cat "$shot.txt")"
  if [ "$way" = Return ]; then
    cat "$shot.txt"
    focus=$(xdotool getwindowfocus)
    [ "$focus" = "$box" ] || fail "$log" "the keyboard focus is on window $focus, not on the box"
    before=$(cpu_ticks "$demo")
    sleep 1
    idle=$(($(cpu_ticks "$demo") - before))
    [ "$idle" -le "$idle_ticks_limit" ] ||
      fail "$log" "the demo used $idle clock ticks in a second while its box waited"
    echo "the box has the focus and waits without using the processor ($idle ticks in 1 s)"
  fi
  if [ "$way" = click ]; then
    # Pressed and released by the server's own pointer over OK, where the screen shows it.
    read -r _ _ x y _ < <(grep '^OK at' "$shot.txt")
    xdotool mousemove --sync $((x + 4)) $((y + 4)) click 1
  else
    xdotool key --window "$box" "$way"
  fi
  wait_exit "$demo" "$exit_limit"
  demo=""
  [ "$rc" = 1 ] || fail "$log" "exit code after $way on the FFX_Init box: $rc, expected 1"
  grep -qx "ERROR: FFX_Init" "$log" || fail "$log" "no \"ERROR: FFX_Init\" on standard error"
  echo "FFX_Init box dismissed by $way: exit code 1"
done

if [ -n "$build" ]; then
  echo "== the installed demo, started from /"
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >"$work/install.log"
  start / "$prefix/bin/ffxdemo" "$work/installed.log"
  frame_then_escape "$work/installed.png" "$pictures/fondo.pcx" "$work/installed.log"

  echo "== the installed demo, started in a folder with pictures of its own"
  own=$work/own-pictures
  mkdir -p "$own"
  cp "$pictures"/*.pcx "$own/"
  # The same background with a patch of orange where no moving layer reaches.
  "$python" - "$own/fondo.pcx" <<'EOF'
import sys
from PIL import Image
picture = Image.open(sys.argv[1]).convert("RGB")
picture.paste((255, 128, 0), (20, 20, 150, 100))
picture.save(sys.argv[1], format="PCX")
EOF
  if "$python" "$here/check_screen.py" "$work/installed.png" "$own/fondo.pcx" \
    "$bin/ffx-present" >/dev/null; then
    echo "the changed background passes on the installed pictures' frame: no test"
    exit 1
  fi
  start "$own" "$prefix/bin/ffxdemo" "$work/own.log"
  frame_then_escape "$work/own.png" "$own/fondo.pcx" "$work/own.log"

  echo "== the installed capture tool, started from /"
  (cd / && "$prefix/bin/ffxdemo-record" --frames 1 --out "$work/recorded") ||
    { echo "the installed ffxdemo-record failed"; exit 1; }
  [ -f "$work/recorded/frame-000001.png" ] || { echo "no frame from ffxdemo-record"; exit 1; }
  echo "installed ffxdemo-record: one frame written"
fi
echo "screenshots in $work"
