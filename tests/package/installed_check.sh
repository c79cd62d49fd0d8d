#!/usr/bin/env bash
# The files of scripts/package used as a person uses them, on a clean Debian 12 machine; run
# there as root by scripts/package-check.
#   clean-machine  the Debian package installed with apt on the clean machine, its
#                  dependencies with it, and removed again: the machine is as it was
#   capture        the installed capture tool in an empty folder: its frames show the installed
#                  background and the bands in each of their three arrangements
#   menu           the demo started by its menu entry's Exec in the home folder: the frame on
#                  a 1024 x 768 Xvfb screen shows the installed pictures; Escape ends it
#                  with 0
#   own-pictures   the installed demo in a folder with pictures of its own shows those
#   windows        the zip unpacked, its ffxdemo.exe under Wine in that folder on a screen of
#                  FFX_WINE_SCREEN (default 1024x768x24): the frame shows its pictures;
#                  Escape ends it with 0
#   removed        after all that, the package removed: nothing of it is left
# Each check on a screen runs on one of its own, made by xvfb-run with only the server's
# built-in fonts, as on a fresh machine.
# Usage: installed_check.sh DOWNLOADS  (the folder with the four files of scripts/package)
#        installed_check.sh --check NAME DOWNLOADS  (one check alone, as xvfb-run runs it)
set -euo pipefail
alone=""
if [ "${1:-}" = --check ]; then
  alone=$2
  shift 2
fi
downloads=$(cd "$1" && pwd)
tests=$(cd "$(dirname "$0")/.." && pwd)
repo=$(cd "$tests/.." && pwd)
# shellcheck source=platform/sdl2/tests/screen_helpers.sh
source "$repo/platform/sdl2/tests/screen_helpers.sh"
export DEBIAN_FRONTEND=noninteractive PYTHONDONTWRITEBYTECODE=1

wine_screen=${FFX_WINE_SCREEN:-1024x768x24}
# What the checks use beyond the clean machine, installed once the clean-machine check is done:
# the X server, keys and screenshots, the screenshots' checkers, and Wine.
check_tools=(xvfb xauth xdotool imagemagick python3 python3-pil wine wine64)
# The check's own files, kept out of the snapshots of the file system.
work=/var/check
start_limit=60    # seconds for a window or its picture to show
exit_limit=30     # seconds for a program to end once told to
prefix_limit=900  # seconds for Wine to make its prefix
# Frames the capture tool records: the bands move on every 20, so 41 shows all three
# arrangements at frames 1, 21 and 41.
capture_frames=41
capture_checked=(1 21 41)

deb=$(find "$downloads" -maxdepth 1 -name 'ffxdemo_*.deb' | head -n1)
zip=$(find "$downloads" -maxdepth 1 -name 'ffxdemo-*-windows-x86_64.zip' | head -n1)
installed=/usr/share/ffxdemo
demo=""
passed=0
failed=0

trap 'stop_program' EXIT

# The file system's paths, without what apt and dpkg keep of their own work, the logs and
# caches, the folders of the running system, the check's own, and the backup copies of the
# account files that the tools write whenever a package adds a system user or group.
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/tmp -o -path /var/cache -o -path /var/log -o -path /var/lib/apt \
    -o -path /var/lib/dpkg -o -path "$repo" -o -path "$work" -o -path "$downloads" \
    -o -path /etc/passwd- -o -path /etc/group- -o -path /etc/shadow- -o -path /etc/gshadow- \) \
    -prune -o -print | LC_ALL=C sort
}

# Says what is in the snapshot AFTER and not in BEFORE, and the other way round; true when
# nothing is.
unchanged() {
  local diff
  diff=$(diff "$1" "$2" | grep '^[<>]' || true)
  [ -z "$diff" ] && return 0
  echo "left behind (>) or taken away (<):"
  echo "$diff" | head -n 40
  return 1
}

# Says which paths in the snapshot AFTER and not in BEFORE no installed package owns, and
# which paths of BEFORE are gone; true when there are none. The removal of a package may
# rightly keep the dependencies that the checks' tools recommend.
nothing_left() {
  local owned=$work/owned.txt new gone
  cat /var/lib/dpkg/info/*.list | LC_ALL=C sort -u >"$owned"
  new=$(LC_ALL=C comm -13 "$1" "$2" | LC_ALL=C comm -23 - "$owned")
  gone=$(LC_ALL=C comm -23 "$1" "$2")
  [ -z "$new" ] && [ -z "$gone" ] && return 0
  [ -z "$new" ] || { echo "left behind, of no installed package:"; echo "$new" | head -n 40; }
  [ -z "$gone" ] || { echo "taken away:"; echo "$gone" | head -n 40; }
  return 1
}

# shoot_within SECONDS SHOT COMMAND...: shot_until bounded by time instead of by tries, for
# screens whose check takes a while (the check reads the whole screenshot each time).
shoot_within() {
  local limit=$1 shot=$2 deadline
  shift 2
  deadline=$((SECONDS + limit))
  until import -window root "png24:$shot" 2>/dev/null && "$@" >"$shot.txt" 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.25
  done
}

install_package() {
  (cd "$downloads" && apt-get install -y -q "./$(basename "$deb")") >"$work/install.log" 2>&1 ||
    { tail -n 30 "$work/install.log"; return 1; }
}

remove_package() {
  apt-get purge -y -q --autoremove ffxdemo >"$work/remove.log" 2>&1 ||
    { tail -n 30 "$work/remove.log"; return 1; }
}

check_clean_machine() {
  local before=$work/clean-before.txt after=$work/clean-after.txt
  snapshot >"$before"
  install_package || return 1
  echo "set up with it: $(grep -o 'Setting up [^ ]*' "$work/install.log" | cut -d' ' -f3 |
    tr '\n' ' ')" | fold -s -w 88
  for path in /usr/bin/ffxdemo /usr/bin/ffxdemo-record /usr/share/applications/ffxdemo.desktop \
    "$installed/fondo.pcx"; do
    [ -e "$path" ] || { echo "no $path after the install"; return 1; }
  done
  remove_package || return 1
  snapshot >"$after"
  unchanged "$before" "$after" || return 1
  echo "installed and removed: the machine is as it was ($(wc -l <"$before") paths)"
}

check_capture() {
  local folder=$work/empty out n k arrangements=""
  mkdir -p "$folder"
  (cd "$folder" && ffxdemo-record --frames "$capture_frames" --out frames) 2>&1 ||
    { echo "ffxdemo-record failed in an empty folder"; return 1; }
  n=$(find "$folder/frames" -name 'frame-*.png' | wc -l)
  [ "$n" = "$capture_frames" ] || { echo "$n frames written, $capture_frames expected"; return 1; }
  for k in "${capture_checked[@]}"; do
    printf -v n '%06d' "$k"
    python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])' \
      "$folder/frames/frame-$n.png" "$work/frame-$n.ppm" || return 1
    out=$(python3 "$tests/windows/screencheck.py" frame "$work/frame-$n.ppm" "$installed") ||
      { echo "frame $k: $out"; return 1; }
    echo "frame $k: $out"
    arrangements+="${out##* } "
  done
  [ "$(echo "$arrangements" | tr ' ' '\n' | sort -u | grep -c .)" = 3 ] ||
    { echo "the bands do not move on: arrangements $arrangements"; return 1; }
}

# show_then_escape FOLDER BACKGROUND NAME COMMAND...: starts the command in FOLDER, waits for
# its frame to show the BACKGROUND picture, ends it with Escape and expects exit code 0.
show_then_escape() {
  local folder=$1 background=$2 name=$3 window tries
  shift 3
  (cd "$folder" && exec "$@") 2>"$work/$name.log" &
  demo=$!
  wait_window "$demo" ffxdemo "$start_limit" >/dev/null ||
    { echo "no demo window: $(cat "$work/$name.log")"; return 1; }
  shoot_within "$start_limit" "$work/$name.png" python3 "$repo/platform/sdl2/tests/check_screen.py" \
    "$work/$name.png" "$background" || { cat "$work/$name.png.txt"; return 1; }
  cat "$work/$name.png.txt"
  # SDL can make its X window anew while the first frames show: a window that is gone by the
  # time the key is sent is looked for again.
  for ((tries = 1; ; ++tries)); do
    window=$(wait_window "$demo" ffxdemo "$start_limit") || { echo "the window went away"; return 1; }
    focus_and_press "$window" Escape 2>/dev/null && break
    [ "$tries" -lt 5 ] || { echo "xdotool could not send Escape"; return 1; }
    sleep 0.5
  done
  wait_exit "$demo" "$exit_limit"
  demo=""
  [ "$rc" = 0 ] || { echo "exit code after Escape: $rc, expected 0"; return 1; }
  echo "Escape: exit code 0"
}

check_menu() {
  local entry=/usr/share/applications/ffxdemo.desktop command
  # Field codes (%f, %U and the others) stand for files handed over; the menu gives none.
  command=$(sed -n 's/^Exec=//p' "$entry" | head -n1 | sed 's/ *%[a-zA-Z]//g')
  [ -n "$command" ] || { echo "no Exec in $entry"; return 1; }
  [ ! -e "$HOME/fondo.pcx" ] || { echo "$HOME has a fondo.pcx: no test"; return 1; }
  echo "Exec=$command, started in $HOME"
  # shellcheck disable=SC2086 # the command line is split into words as the menu splits it
  show_then_escape "$HOME" "$installed/fondo.pcx" menu $command
}

check_own_pictures() {
  local own=$work/own-pictures
  mkdir -p "$own"
  cp "$installed"/*.pcx "$own/"
  # The same background with a patch of orange where no moving layer reaches.
  python3 - "$own/fondo.pcx" <<'EOF' || return 1
import sys
from PIL import Image
picture = Image.open(sys.argv[1]).convert("RGB")
picture.paste((255, 128, 0), (20, 20, 150, 100))
picture.save(sys.argv[1], format="PCX")
EOF
  show_then_escape "$own" "$own/fondo.pcx" own-pictures ffxdemo
}

# The Windows program's window, by its title; empty until it shows.
wine_window() { xdotool search --onlyvisible --name '^cname$' 2>/dev/null | head -n1 || true; }

check_windows() {
  local folder file window presses=0 last=0 deadline
  python3 -m zipfile -e "$zip" "$work/windows" || { echo "cannot unpack $zip"; return 1; }
  folder=$(dirname "$(find "$work/windows" -name ffxdemo.exe | head -n1)")
  for file in ffxdemo.exe fondo.pcx pista1.pcx pista2.pcx pista3.pcx README.txt LICENSE.txt; do
    [ -f "$folder/$file" ] || { echo "the zip has no $file beside ffxdemo.exe"; return 1; }
  done
  echo "unpacked: $(cd "$folder" && echo *)"
  echo "Xvfb screen $(xdotool getdisplaygeometry | tr ' ' x)"
  export WINEPREFIX=$work/wine WINEDEBUG=-all,err+all
  # No .NET or HTML engine installers (they would ask to download), no menu entries.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  timeout "$prefix_limit" wine wineboot -i </dev/null >"$work/wine-prefix.log" 2>&1 ||
    { tail -n 20 "$work/wine-prefix.log"; return 1; }
  # DirectDraw through Wine's GDI renderer: there is no GPU here.
  wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /d gdi /f </dev/null \
    >>"$work/wine-prefix.log" 2>&1 || { tail -n 20 "$work/wine-prefix.log"; return 1; }
  timeout "$exit_limit" wineserver -w
  (cd "$folder" && exec timeout 300 wine ffxdemo.exe) </dev/null >"$work/wine.log" 2>&1 &
  demo=$!
  shoot_within "$start_limit" "$work/windows.png" python3 "$repo/platform/sdl2/tests/check_screen.py" \
    "$work/windows.png" "$folder/fondo.pcx" ||
    { cat "$work/windows.png.txt"; tail -n 20 "$work/wine.log"; return 1; }
  cat "$work/windows.png.txt"
  window=$(wine_window)
  [ -n "$window" ] || { echo "no window titled cname"; return 1; }
  # Typed again every few seconds: X without a window manager can lose a key while Wine
  # moves the focus.
  deadline=$((SECONDS + exit_limit))
  while kill -0 "$demo" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    if [ $((SECONDS - last)) -ge 5 ]; then
      timeout 10 xdotool windowfocus "$window" 2>/dev/null || true
      timeout 10 xdotool key --clearmodifiers Escape || true
      presses=$((presses + 1)) last=$SECONDS
    fi
    sleep 0.2
  done
  wait_exit "$demo" 1
  demo=""
  timeout "$exit_limit" wineserver -w || true
  [ "$rc" = 0 ] || { echo "exit code after Escape ($presses presses): $rc, expected 0"; return 1; }
  echo "Escape: exit code 0"
}

check_removed() {
  local after=$work/after.txt cache=$HOME/.cache/mesa_shader_cache
  remove_package || return 1
  dpkg-query -W ffxdemo >/dev/null 2>&1 && { echo "dpkg still knows ffxdemo"; return 1; }
  # The graphics driver's shader cache in the home of the user who watched the demo: the
  # user's own, like any program's that draws with OpenGL; a package's removal never touches
  # a home folder.
  if [ -d "$cache" ]; then
    echo "kept as the user's: $cache ($(find "$cache" -type f | wc -l) files of the driver)"
  fi
  snapshot | grep -v -x -e "$HOME/.cache" -e "$cache" -e "$cache/.*" >"$after"
  nothing_left "$work/before.txt" "$after" || return 1
  echo "removed: nothing of it is left ($(wc -l <"$after") paths, none new but other packages')"
}

# Ends a program a failed check leaves running, and Wine's server with it.
stop_program() {
  if [ -n "$demo" ]; then
    kill "$demo" 2>/dev/null || true
    wait "$demo" 2>/dev/null || true
    demo=""
  fi
  if [ -n "${WINEPREFIX:-}" ]; then timeout 30 wineserver -k 2>/dev/null || true; fi
}

# run NAME [SCREEN]: one check, its output indented, counted as passed or failed; given a
# SCREEN (WxHxD), on an X screen of that size of its own.
run() {
  local start=$SECONDS status=0
  echo "== $1"
  if [ -n "${2:-}" ]; then
    xvfb-run --auto-servernum --server-args="-fp built-ins -screen 0 $2 -nolisten tcp" \
      "$0" --check "$1" "$downloads" >"$work/$1.out" 2>&1 || status=1
  else
    "check_${1//-/_}" >"$work/$1.out" 2>&1 || status=1
  fi
  stop_program
  if [ "$status" = 0 ]; then
    passed=$((passed + 1))
    sed 's/^/  /' "$work/$1.out"
    echo "== $1 passed ($((SECONDS - start)) s)"
  else
    failed=$((failed + 1))
    sed 's/^/  /' "$work/$1.out"
    echo "== $1 FAILED ($((SECONDS - start)) s)"
  fi
}

if [ -n "$alone" ]; then
  # As the demo on a desktop: SDL on the X screen it is given.
  unset WAYLAND_DISPLAY
  export SDL_VIDEODRIVER=x11
  # Run as run() runs the others: a failed step ends the check through its own test.
  "check_${alone//-/_}" || exit 1
  exit 0
fi

rm -rf "$work"
mkdir -p "$work"
echo "== the downloads"
(cd "$downloads" && sha256sum -c SHA256SUMS)
if [ -z "$deb" ] || [ -z "$zip" ]; then
  echo "no .deb or zip in $downloads"
  exit 1
fi
apt-get update -qq
run clean-machine

echo "== installing the checks' tools: ${check_tools[*]}"
apt-get install -y -q --no-install-recommends "${check_tools[@]}" >"$work/tools.log" 2>&1 ||
  { tail -n 30 "$work/tools.log"; exit 1; }
# What the machine is before the package, with the checks' tools.
snapshot >"$work/before.txt"
install_package || { echo "the package does not install beside the checks' tools"; exit 1; }
run capture
run menu 1024x768x24
run own-pictures 1024x768x24
run windows "$wine_screen"
run removed
echo "installed packages: $passed passed, $failed failed"
[ "$failed" = 0 ]
