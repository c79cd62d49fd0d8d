#!/usr/bin/env bash
# The demo under the X screen-saver framework's own daemon, on a real X screen (xvfb-run, as
# ctest starts it): a user settings file in a home of the test's own selects the built demo
# as the one saver; activated, the daemon starts it with --root and its window in
# XSCREENSAVER_WINDOW, and the whole screen shows the frame exactly by the kit's rule;
# deactivated, the saver's process ends.
#
# The daemon runs no saver as root: run by root, the test runs it as a user id of its own,
# with a copy of the X server's key and, where the build tree is out of that user's reach
# (in root's home, say), a copy of the demo and its pictures in a folder of /tmp while it
# runs.
#
#   saver_daemon_test.sh BIN_DIR PICTURES_DIR WORK_DIR CHECKER
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/screen_helpers.sh"

bin=$(cd "$1" && pwd)
pictures=$(cd "$2" && pwd)
work=$3
checker=$4

start_limit=30  # seconds for the daemon to answer, the saver to start, its picture to show
exit_limit=10   # seconds for the saver to end once the daemon is told to stop it
saver_uid=61235 # the daemon's user id when the test is run by root

fail() {
  echo "saver daemon test: $*" >&2
  [ -f "$work/daemon.log" ] && echo "the daemon said: $(tail -n 20 "$work/daemon.log")" >&2
  exit 1
}
daemon_pid=""
reachable=""
saver_pid=""
end_all() {
  # A saver the daemon failed to end outlives no test.
  [ -n "$saver_pid" ] && kill -KILL "$saver_pid" 2>/dev/null
  if [ -n "$daemon_pid" ]; then
    as_user xscreensaver-command -exit >/dev/null 2>&1
    wait_exit "$daemon_pid" "$exit_limit"
  fi
  [ -n "$reachable" ] && rm -rf "$reachable"
}
trap end_all EXIT
need_tools xscreensaver xscreensaver-command import setpriv
use_screen || fail "no X server"

fresh_work
read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')

as_user() {
  if [ "$(id -u)" = 0 ]; then
    setpriv --reuid="$saver_uid" --regid="$saver_uid" --clear-groups \
      env HOME="$work/home" XAUTHORITY="$work/home/.Xauthority" "$@"
  else
    env HOME="$work/home" XAUTHORITY="$work/home/.Xauthority" "$@"
  fi
}

if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
  cp "$XAUTHORITY" "$work/home/.Xauthority"
else
  : >"$work/home/.Xauthority"
fi
demo=$bin/ffxdemo
if [ "$(id -u)" = 0 ]; then
  chown -R "$saver_uid:$saver_uid" "$work/home"
  if ! as_user test -x "$demo" -a -r "$pictures/fondo.pcx"; then
    reachable=$(mktemp -d /tmp/ffxdemo-saver.XXXXXX)
    chmod 755 "$reachable"
    cp "$demo" "$reachable/ffxdemo"
    cp -r "$pictures" "$reachable/pictures"
    chmod -R a+rX "$reachable"
    demo=$reachable/ffxdemo
    pictures=$reachable/pictures
  fi
fi

# The saver writes its process id where the test finds it, then becomes the demo.
pid_file=$work/home/saver.pid
cat >"$work/home/ffxdemo-saver" <<EOF
#!/bin/sh
echo \$\$ >"$pid_file"
exec "$demo" "\$@"
EOF
chmod 755 "$work/home/ffxdemo-saver"
cat >"$work/home/.xscreensaver" <<EOF
mode:		one
selected:	0
timeout:	1:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
programs:	"ffxdemo" $work/home/ffxdemo-saver --root \\n
EOF
[ "$(id -u)" = 0 ] && chown -R "$saver_uid:$saver_uid" "$work/home"

# The daemon starts its savers in its own folder: the pictures'.
(cd "$pictures" && as_user xscreensaver -no-splash -verbose) >"$work/daemon.log" 2>&1 &
daemon_pid=$!
for _ in $(seq $((start_limit * 4))); do
  as_user xscreensaver-command -time >/dev/null 2>&1 && break
  sleep 0.25
done
as_user xscreensaver-command -time >/dev/null 2>&1 || fail "the daemon does not answer"

as_user xscreensaver-command -activate >/dev/null || fail "the daemon was not activated"
for _ in $(seq $((start_limit * 4))); do
  [ -s "$pid_file" ] && break
  sleep 0.25
done
[ -s "$pid_file" ] || fail "the daemon started no saver"
saver_pid=$(cat "$pid_file")
shot=$work/activated.png
rule_picture "$background" "$screen_w" "$screen_h" integer sharp "$work/activated-rule"
shot_until "$start_limit" "$shot" "$checker" screen "$shot" 0 0 "$screen_w" "$screen_h" \
  "$work/activated-rule.png" "$work/activated-rule-mask.png" || fail "activated: $(cat "$shot.txt")"
echo "activated: $(cat "$shot.txt")"

as_user xscreensaver-command -deactivate >/dev/null || fail "the daemon was not deactivated"
timeout "$exit_limit" tail --pid="$saver_pid" -s 0.1 -f /dev/null ||
  fail "the saver goes on $exit_limit s after the daemon was deactivated"
echo "deactivated: the saver has ended"
