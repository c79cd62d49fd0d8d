#!/usr/bin/env bash
# Measures (does not test) the demo's processor time on one Xvfb screen of 1024 x 768 x 24
# against ffx_bare_loop, the floor of the screen path: SDL2 calls alone presenting one fixed
# frame the way the demo presents each of its frames. Both run side by side, started at the
# desktop's size, and the focus goes from one to the other in rounds: in each round the loop
# holds the focus for SECONDS, then the demo (started in the pictures' folder) does. While
# the loop holds it, the demo is inactive and should use no time at all.
#
# A program's time is the user + system time of all its threads (the renderer's included),
# read from /proc, counted from a second after it got the focus. The figures go to standard
# output. Exit code 0 when everything was measured; 1 when it could not be (a tool or program
# missing, no screen, a window that never shows, a program that ends early); 2 for a wrong
# command line.
# Usage: bench/cpu_time.sh BIN_DIR [SECONDS [ROUNDS]]   (defaults: 5 seconds, 2 rounds)
set -euo pipefail
shopt -s inherit_errexit

usage() {
  echo "usage: $0 BIN_DIR [SECONDS [ROUNDS]]" >&2
  exit 2
}
fail() {
  echo "cpu_time: $*" >&2
  exit 1
}

if [ $# -lt 1 ] || [ $# -gt 3 ]; then usage; fi
seconds=${2:-5}
rounds=${3:-2}
[[ $seconds =~ ^[1-9][0-9]*$ && $rounds =~ ^[1-9][0-9]*$ ]] || usage
bin=$(cd "$1" 2>/dev/null && pwd) || fail "no folder $1"
root=$(cd "$(dirname "$0")/.." && pwd)
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/packages/test.txt lists it)"
done
for program in ffxdemo ffx_bare_loop; do
  [ -x "$bin/$program" ] || fail "$bin/$program is missing: build the release-tests preset first"
done

# A screen of its own: the script runs itself again under xvfb-run.
if [ -z "${FFX_CPU_TIME_SCREEN:-}" ]; then
  FFX_CPU_TIME_SCREEN=1 exec xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
    "$0" "$@"
fi
unset WAYLAND_DISPLAY
export SDL_VIDEODRIVER=x11

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts program $3... in the background in folder $1, its standard error in $work/$2.log,
# and waits for its window to show; sets `pid` and `window`.
start() {
  local folder=$1 name=$2
  shift 2
  (cd "$folder" && exec "$@") 2>"$work/$name.log" &
  pid=$!
  pids+=("$pid")
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -n1) || true
  [ -n "$window" ] || fail "no window of $name showed: $(cat "$work/$name.log")"
}

# Gives window $1 the input focus: there is no window manager to do it.
focus() {
  timeout 10 xdotool windowfocus --sync "$1" || fail "window $1 could not be given the focus"
}

# Processor time of process $1 ($2) so far, in clock ticks: user + system, all threads.
ticks() {
  local stat fields
  stat=$(<"/proc/$1/stat") || fail "$2 ended early: $(cat "$work/$2.log")"
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))
}

ms() { echo $(($1 * 1000 / $(getconf CLK_TCK))); }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f x", a / b; else print "-" }'; }

start "$root/assets" demo "$bin/ffxdemo"
demo=$pid demo_window=$window
start "$root" loop "$bin/ffx_bare_loop"
loop=$pid loop_window=$window
# The loop may have taken the focus while the demo was still setting up its window, a change
# the demo need not see; from the demo holding it, each round's change is a real one.
sleep 1
focus "$demo_window"
sleep 1

loop_total=0 demo_total=0 idle_total=0
for round in $(seq "$rounds"); do
  focus "$loop_window"
  sleep 1  # the demo learns that it is no longer active
  loop_before=$(ticks "$loop" loop) demo_before=$(ticks "$demo" demo)
  sleep "$seconds"
  loop_ms=$(ms $(($(ticks "$loop" loop) - loop_before)))
  idle_ms=$(ms $(($(ticks "$demo" demo) - demo_before)))

  focus "$demo_window"
  sleep 1
  demo_before=$(ticks "$demo" demo)
  sleep "$seconds"
  demo_ms=$(ms $(($(ticks "$demo" demo) - demo_before)))

  echo "round $round: ffx_bare_loop $loop_ms ms, ffxdemo $demo_ms ms" \
    "($(ratio "$demo_ms" "$loop_ms")) active for $seconds s each;" \
    "ffxdemo inactive $idle_ms ms in $seconds s"
  loop_total=$((loop_total + loop_ms)) demo_total=$((demo_total + demo_ms))
  idle_total=$((idle_total + idle_ms))
done

# Escape ends each program; a signal ends one that stays.
for pair in "$loop:$loop_window" "$demo:$demo_window"; do
  pid=${pair%%:*} window=${pair##*:}
  timeout 10 xdotool windowfocus --sync "$window" key Escape || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done

total=$((seconds * rounds))
echo "active over $total s: ffx_bare_loop $loop_total ms ($((loop_total / 10 / total))% of one" \
  "core), ffxdemo $demo_total ms ($((demo_total / 10 / total))%): $(ratio "$demo_total" "$loop_total")"
echo "inactive over $total s: ffxdemo $idle_total ms"
grep -h 'renderer\|frames presented' "$work/loop.log" | sed 's/^/  /' || true
