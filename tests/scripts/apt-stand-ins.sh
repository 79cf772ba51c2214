# Sourced by the script tests: stand-ins for id, dpkg-query, apt-get, apt-cache and sudo that keep
# their state in a folder, and commands named as ours that install packages through
# scripts/lib/packages.sh; a dpkg-query that holds a command in its package check.
#   make_apt_stand_ins SOURCE_DIR DIR   makes DIR/bin (the stand-ins) and DIR/scripts/{serve,run,test}
# State in DIR: installed/NAME once a package is installed; apt.log gets a line for each update
# and install ("install NAME..."), and "side by side" when two installs overlap; installing is
# there while an install runs, which waits for go-on (up to 60 s), its process in apt.pid; while
# lists-held is there, apt-get update fails as when another program holds apt's lock. An install
# with a terminal on its standard input (logged) treats it as apt does while dpkg runs: sets it
# raw with SIGTTOU ignored, as apt blocks it (so even from the background), and sets it back at
# the end, where the terminal stops it in its background. STAND_IN_UID (0 by default) is the
# user; sudo goes on without a password once sudo-cached is there, and a password asked for is
# logged in sudo.log with whether the asker's process group was the terminal's foreground (its
# terminal would stop it otherwise). WAIT_SECONDS and APT_LOCK_SECONDS shorten the bounds.
make_apt_stand_ins() {
  local source_dir=$1 dir=$2 command
  mkdir -p "$dir/bin" "$dir/installed" "$dir/scripts"
  cat >"$dir/bin/id" <<'STAND_IN'
#!/bin/sh
echo "${STAND_IN_UID:-0}"
STAND_IN
  cat >"$dir/bin/dpkg-query" <<STAND_IN
#!/bin/sh
status=0
for name in "\$@"; do
  case \$name in
    -*) ;;
    *) if [ -e "$dir/installed/\$name" ]; then echo "\$name install ok installed"
       else echo "dpkg-query: no packages found matching \$name" >&2; status=1; fi ;;
  esac
done
exit \$status
STAND_IN
  cat >"$dir/bin/apt-cache" <<'STAND_IN'
#!/bin/sh
STAND_IN
  cat >"$dir/bin/apt-get" <<STAND_IN
#!/bin/bash
case " \$* " in
  *" -s "*) exit 0 ;;
  *" update "*)
    if [ -e "$dir/lists-held" ]; then
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)"
      exit 100
    fi
    echo update >>"$dir/apt.log" ;;
  *" install "*)
    if ! mkdir "$dir/dpkg-lock" 2>/dev/null; then
      echo "side by side" >>"$dir/apt.log"
      echo "E: Could not get lock /var/lib/dpkg/lock-frontend"
      exit 100
    fi
    names=()
    for arg in "\$@"; do case \$arg in -* | *=* | install) ;; *) names+=("\$arg") ;; esac; done
    echo "install \${names[*]}" >>"$dir/apt.log"
    echo \$\$ >"$dir/apt.pid"
    terminal=""
    if [ -t 0 ]; then
      echo "a terminal on its input" >>"$dir/apt.log"
      terminal=\$(stty -g)
      (trap '' TTOU; stty raw -echo)
    fi
    : >"$dir/installing"
    for _ in \$(seq 1200); do [ -e "$dir/go-on" ] && break; sleep 0.05; done
    for name in "\${names[@]}"; do : >"$dir/installed/\$name"; done
    rm -f "$dir/installing"
    [ -z "\$terminal" ] || stty "\$terminal"
    rmdir "$dir/dpkg-lock" ;;
esac
STAND_IN
  cat >"$dir/bin/sudo" <<STAND_IN
#!/bin/bash
asks=1
case \$1 in
  -n) asks=0; shift ;;
  -p) shift 2 ;;
  -v) shift; [ "\$1" != -p ] || shift 2; set -- true ;;
esac
if [ ! -e "$dir/sudo-cached" ]; then
  if ((!asks)); then
    echo "sudo: a password is required" >&2
    exit 1
  fi
  read -r pgid tpgid < <(ps -o pgid=,tpgid= -p \$\$)
  if [ "\$pgid" = "\$tpgid" ]; then echo "asked in the foreground" >>"$dir/sudo.log"
  else echo "asked in the background" >>"$dir/sudo.log"; exit 1; fi
  : >"$dir/sudo-cached"
fi
exec "\$@"
STAND_IN
  for command in serve run test; do
    cat >"$dir/scripts/$command" <<STAND_IN
#!/usr/bin/env bash
set -euo pipefail
source "$source_dir/scripts/lib/packages.sh"
[ -z "\${WAIT_SECONDS:-}" ] || packages_wait_seconds=\$WAIT_SECONDS
[ -z "\${APT_LOCK_SECONDS:-}" ] || apt_lock_wait_seconds=\$APT_LOCK_SECONDS
install_missing_packages "$dir" "\$@"
STAND_IN
  done
  chmod +x "$dir"/bin/* "$dir"/scripts/*
}

# A dpkg-query in DIR that finds every package installed, first waiting (up to 120 s) while
# HOLD_UNTIL names a file not there yet: a command held in its package check.
#   make_held_dpkg_query DIR
make_held_dpkg_query() {
  mkdir -p "$1"
  cat >"$1/dpkg-query" <<'STAND_IN'
#!/bin/sh
if [ -n "${HOLD_UNTIL:-}" ]; then
  deadline=$(($(date +%s) + 120))
  while [ ! -e "$HOLD_UNTIL" ] && [ "$(date +%s)" -lt "$deadline" ]; do sleep 0.05; done
fi
for name in "$@"; do
  case $name in -*) ;; *) echo "$name install ok installed" ;; esac
done
STAND_IN
  chmod +x "$1/dpkg-query"
}

# Waits up to 60 s for TEXT in FILE.
#   await_text FILE TEXT
await_text() {
  local deadline=$((SECONDS + 60))
  until grep -qF -- "$2" "$1" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}
