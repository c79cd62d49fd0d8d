#!/usr/bin/env bash
# Measures (does not test) the processor time ffxdemo uses over ten seconds on an Xvfb
# screen, started in the pictures' folder, and then ends it with Escape.
# Usage: tests/app/cpu_time.sh BIN_DIR [SECONDS]
set -euo pipefail
bin=$(cd "$1" && pwd) seconds=${2:-10}
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" SDL_VIDEODRIVER=x11
cd "$root/assets"
"$bin/ffxdemo" &
demo=$!
sleep 1  # past start-up
ticks() { local s; read -r -a s <"/proc/$demo/stat"; echo $((s[13] + s[14])); }
start=$(ticks)
sleep "$seconds"
end=$(ticks)
hz=$(getconf CLK_TCK)
echo "ffxdemo used $(((end - start) * 1000 / hz)) ms of processor time in $seconds s" \
  "(user + system, $(((end - start) * 100 / hz / seconds))% of one core)"
xdotool key Escape
wait "$demo"
