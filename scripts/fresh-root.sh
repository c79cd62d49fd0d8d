# shellcheck shell=bash disable=SC2317,SC2034,SC2154 # functions and results for the callers; fresh_tool is theirs
# A clean Debian 12 root for the checks on a fresh machine (sourced by scripts/fresh-check
# and scripts/package-check): a new bookworm root made by mmdebstrap from this machine's apt
# sources, with /proc, the devices and the name server of this machine, commands run in it
# with a login's environment of their own, and everything stopped, unmounted and removed
# again at the end. The caller sets fresh_tool (its name, for the messages) before sourcing.
#
# The options it takes, for the caller's usage text:
#   --scratch DIR the root goes to a new folder under DIR (default /var/tmp)
#   --sources F   apt sources file (one-line or deb822) for the root; may be repeated.
#                 Default: this machine's active ones in /etc/apt.
#   --keep        leave the root in place afterwards (default: removed)
# Needs root (mmdebstrap's root mode and the bind mounts) and mmdebstrap on this machine,
# installed here when missing (scripts/packages/package.txt lists it with the packaging
# tools; building and testing do not need it).

keep=0
scratch=/var/tmp
sources=()
work=""
root=""
runlog=""
mounted=()
run_pid=""
tail_pid=""

log() { echo "$fresh_tool: $*"; }
# span SECONDS: a duration as minutes and seconds.
span() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }

# fresh_as_root SCRIPT ARGS...: goes on as root, through sudo when this is not root.
fresh_as_root() {
  [ "$(id -u)" -ne 0 ] || return 0
  command -v sudo >/dev/null || { echo "$fresh_tool: run it as root (there is no sudo here)" >&2; exit 1; }
  exec sudo -- "$@"
}

# fresh_option ARGS...: takes one of the options above from the front of ARGS and sets
# fresh_taken to the number of words it used: 0 when the first word is none of them; false
# when the option lacks its value.
fresh_option() {
  fresh_taken=0
  case $1 in
    --keep) keep=1 fresh_taken=1 ;;
    --scratch)
      [ $# -ge 2 ] || return 1
      scratch=$2 fresh_taken=2
      ;;
    --sources)
      [ $# -ge 2 ] || return 1
      [ -f "$2" ] || { echo "$fresh_tool: no sources file $2" >&2; exit 2; }
      sources+=("$(realpath "$2")")
      fresh_taken=2
      ;;
  esac
  return 0
}

# Processes still running inside the root (a stopped run can leave Xvfb or a wineserver).
inside() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}

# Anything still mounted under the root, by the kernel's own table.
mounts_left() { awk -v r="$root/" 'index($5 "/", r) == 1 { print $5 }' /proc/self/mountinfo; }

fresh_cleanup() {
  local rc=$? i pids
  trap - EXIT INT TERM HUP
  if [ -n "$run_pid" ]; then kill "$run_pid" 2>/dev/null || true; fi
  if [ -n "$root" ]; then
    pids=$(inside)
    if [ -n "$pids" ]; then
      log "stopping what still runs in the root: ${pids//$'\n'/ }"
      # shellcheck disable=SC2086
      kill $pids 2>/dev/null || true
      sleep 2
      pids=$(inside)
      # shellcheck disable=SC2086
      [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
    fi
  fi
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" ||
      log "could not unmount ${mounted[i]}"
  done
  if [ -n "$root" ] && [ -n "$(mounts_left)" ]; then
    # Removing the root now would reach into this machine's /dev or /proc.
    log "still mounted, so the root is left in place: $(mounts_left | tr '\n' ' ')"
  elif [ "$keep" = 1 ] && [ -n "$root" ]; then
    log "root kept: $root"
  elif [ -n "$root" ] && [ -d "$root" ]; then
    rm -rf --one-file-system "$root"
  fi
  if [ -n "$tail_pid" ]; then kill "$tail_pid" 2>/dev/null || true; fi
  [ -n "$runlog" ] && [ -f "$runlog" ] && log "log: $runlog"
  exit "$rc"
}

# fresh_bind DIR WHERE: mounts this machine's DIR at WHERE in the root.
fresh_bind() {
  mkdir -p "$root$2"
  mount --bind "$1" "$root$2"
  mounted+=("$root$2")
}

# fresh_make_root: makes the root in a new folder under the scratch folder, with the mounts
# that Xvfb, Wine and apt need. Sets work (the folder, which stays), root and runlog.
fresh_make_root() {
  local step include=() f
  if ! command -v mmdebstrap >/dev/null; then
    log "installing mmdebstrap on this machine (a tool of this check only)"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap
  fi
  # The machine's own active apt sources: what a new install next to it would use.
  if [ ${#sources[@]} -eq 0 ]; then
    [ -s /etc/apt/sources.list ] && grep -q '^\s*deb' /etc/apt/sources.list && sources+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && sources+=("$f")
    done
    [ ${#sources[@]} -gt 0 ] || { echo "$fresh_tool: no apt sources found in /etc/apt" >&2; exit 1; }
  fi
  # The root holds what every fresh Debian machine has: the essential packages and apt, and
  # nothing more (mmdebstrap's "apt" variant). It is the smallest system that can install
  # packages, so whatever a check uses beyond it has to be installed by the check; a real
  # install or a container image has at least this. Sources over https also need the
  # certificates, which any machine that uses such sources has.
  if grep -qhE '^[^#]*https://' "${sources[@]}"; then include+=(--include=ca-certificates); fi

  mkdir -p "$scratch"
  work=$(mktemp -d "$(realpath "$scratch")/ffx-fresh.XXXXXX")
  root=$work/root
  runlog=$work/run.log
  trap fresh_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  log "root: $root"
  log "apt sources: ${sources[*]}"

  log "making a clean Debian 12 root (mmdebstrap, variant apt)"
  step=$SECONDS
  if ! mmdebstrap --mode=root --variant=apt "${include[@]}" --logfile="$work/mmdebstrap.log" \
    bookworm "$root" "${sources[@]}"; then
    tail -n 30 "$work/mmdebstrap.log"
    log "mmdebstrap failed; its log: $work/mmdebstrap.log"
    exit 1
  fi
  log "root made in $(span $((SECONDS - step))) ($(du -sh "$root" | cut -f1))"

  # Xvfb and Wine need /proc, the devices and shared memory; apt needs the name server.
  for f in /proc /dev /dev/pts /dev/shm; do fresh_bind "$f" "$f"; done
  # A symbolic link here would point into this machine's own tree: make it a plain file,
  # with the same servers, which a kept root still has once the mount is gone.
  rm -f "$root/etc/resolv.conf"
  cat /etc/resolv.conf >"$root/etc/resolv.conf"
  mount --bind "$(realpath /etc/resolv.conf)" "$root/etc/resolv.conf"
  mounted+=("$root/etc/resolv.conf")
}

# fresh_run DIR COMMAND: runs the shell command in DIR of the root, as root, and sets
# fresh_rc to its exit code. Its output goes to the run log and is shown from there: a
# helper the run leaves behind could hold a pipe open for ever, but not the log.
fresh_run() {
  local from
  from=$(stat -c %s "$runlog" 2>/dev/null || echo 0)
  # A login's environment of its own, nothing of this one (no DISPLAY, no build settings).
  chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd $1 && $2" </dev/null >>"$runlog" 2>&1 &
  run_pid=$!
  tail -c +$((from + 1)) -f --pid="$run_pid" "$runlog" &
  tail_pid=$!
  fresh_rc=0
  wait "$run_pid" || fresh_rc=$?
  run_pid=""
  wait "$tail_pid" || true
  tail_pid=""
}
