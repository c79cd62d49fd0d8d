# Shell helpers of the real-screen tests (sourced): an X server of their own, and waits on
# what a test needs (a window mapped, a window gone, a process ended) rather than on time.
# Keys are sent to a window by its id: SDL takes the synthetic key events that
# `xdotool key --window ID` sends, but gives them to the window that has the keyboard focus
# (to none without it, and then the layer drops them), so the window is focused first
# (focus_and_press).

# The tests run on a screen of their own, made for them by xvfb-run (with only the server's
# built-in fonts, as on a fresh machine without any X font package: there SDL's own message
# box cannot show, and the back end's box must). Makes SDL use it; false after saying why
# when there is none.
use_screen() {
  if [ -z "${DISPLAY:-}" ]; then
    echo "no X screen: run the test under xvfb-run, as ctest does"
    return 1
  fi
  unset WAYLAND_DISPLAY
  export SDL_VIDEODRIVER=x11
}

# Fails (with the test's own fail) unless every program named is installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool not found (scripts/install-deps installs it)"
  done
}

# The program a test started in the background, if any: end_program ends it (a test sets
# it to run on exit, so that no program outlives its test).
program_pid=""
end_program() {
  if [ -n "$program_pid" ]; then
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null
    program_pid=""
  fi
}

# Prints the id of the mapped window of process $1 titled exactly $2 as soon as there is
# one; false once the process has ended or after $3 seconds. (SDL may make a window's X
# window anew once while it sets up drawing into it: the program's window is only final
# once its picture shows.)
wait_window() {
  local pid=$1 title=$2 limit=$3 id second
  for ((second = 0; second < limit; ++second)); do
    kill -0 "$pid" 2>/dev/null || return 1
    id=$(timeout 1 xdotool search --sync --onlyvisible --all --pid "$pid" \
      --name "^$title\$" 2>/dev/null | head -n1) || true
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# Waits up to $3 seconds until process $1 has no mapped window titled exactly $2. The
# program takes a window down a moment after the input that ends it, with nothing to wait
# on: polled.
wait_gone() {
  local pid=$1 title=$2 limit=$3
  for _ in $(seq $((limit * 20))); do
    [ -z "$(xdotool search --onlyvisible --all --pid "$pid" --name "^$title\$" 2>/dev/null)" ] &&
      return 0
    sleep 0.05
  done
  return 1
}

# Waits up to $2 seconds for process $1, a child of this shell, to end, and sets rc to its
# exit code; rc=timeout (and the process is ended) when it goes on. Not run in a subshell:
# only this shell can collect its child's exit code.
wait_exit() {
  local pid=$1 limit=$2
  if timeout "$limit" tail --pid="$pid" -s 0.1 -f /dev/null; then
    rc=0
    wait "$pid" || rc=$?
  else
    rc=timeout
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  return 0
}

# Takes screenshots of the whole screen into $2 until the command after them (given the
# shot's path in its arguments) passes, its output in $2.txt; false after $1 seconds. A
# window's picture comes a moment after the window is mapped, and a program's first frames
# after its window, drawn by the program with nothing to wait on: polled.
shot_until() {
  local limit=$1 shot=$2
  shift 2
  for _ in $(seq $((limit * 4))); do
    if import -window root "png24:$shot" 2>/dev/null && "$@" >"$shot.txt" 2>&1; then
      return 0
    fi
    sleep 0.25
  done
  return 1
}

# Gives window $1 the keyboard focus, waiting until it has it, and sends it the keys after.
focus_and_press() {
  local id=$1
  shift
  xdotool windowfocus --sync "$id" && xdotool key --window "$id" "$@"
}

# Processor time process $1 has used so far, in clock ticks (user and system).
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# The parts of the frame the animation redraws, (left, top, right, bottom) inclusive: the
# bands, and the wave with its smoothing pass and the rows and columns it reads around itself.
moving=(--moving 10,120,309,227 --moving 179,9,300,90)

# A new $work with a home for the demo under it, and the capture tool's first FLIPS (1 when
# not given) frames of the pictures in $work/recorded, the first of them in $background.
fresh_work() {
  rm -rf "$work"
  mkdir -p "$work/home"
  "$bin/ffxdemo-record" --frames "${1:-1}" --pictures "$pictures" --out "$work/recorded" \
    >/dev/null || fail "the capture tool failed"
  background=$work/recorded/frame-000001.png
}

# The rule's picture of FRAME on a WIDTH x HEIGHT output by SCALING and SAMPLING in
# RULE.png, and the mask of its pixels that only static frame pixels reach in RULE-mask.png,
# from the kit's own tool in $bin; with a seventh argument, the kit's notice of that text
# stands over it.
rule_picture() {
  local frame=$1 w=$2 h=$3 scaling=$4 sampling=$5 rule=$6 smooth=() notice=()
  [ "$sampling" = smooth ] && smooth=(--smooth)
  [ $# -ge 7 ] && notice=(--notice "$7")
  "$bin/ffx-present" --output "${w}x$h" --scale "$scaling" "${smooth[@]}" --frame "$frame" \
    --picture "$rule.png" "${moving[@]}" --mask "$rule-mask.png" "${notice[@]}" >/dev/null ||
    fail "$case_name: the presentation tool failed"
}
