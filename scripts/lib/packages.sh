# Sourced by scripts/test, scripts/run, scripts/serve and scripts/fuzz: installs the Debian
# packages that are missing, those of scripts/packages or the ones named. A fresh machine gets
# what it needs from whichever command it runs first; a set-up machine asks nothing of apt.
# apt runs as root (through sudo for anyone else) and quietly: one line says what it installs,
# apt's figures of what that downloads and takes on disk, and where its log is; a failed
# install shows the log's end and stops the command.
# Our commands install one at a time (an flock on build/.packages.lock, which names its holder
# and, on its second line, the holder's process group, where what it starts runs):
# one that finds another installing says so in one line, waits for it (bounded) and then installs
# only what is still missing. A command in its terminal's background does not ask sudo for a
# password (the terminal would stop it at the prompt): unless sudo goes on without one, it waits,
# bounded and saying so in one line, for a command in the foreground to install the packages.
# apt's own locks, held by something else on the machine, are waited for too.
# apt gets no terminal: its standard input is /dev/null (with a terminal there, it sets the terminal
# raw while dpkg runs, which stops it in the background and leaves the terminal raw). A command
# waiting for another's install says whether that one still installs, is stopped or has ended.
#   install_missing_packages ROOT [PACKAGE...]
source "$(dirname "${BASH_SOURCE[0]}")/terminal.sh"
packages_wait_seconds=600
apt_lock_wait_seconds=300

install_missing_packages() {
  local root=$1
  shift
  local wanted=("$@")
  ((${#wanted[@]})) || mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/scripts/packages")
  local missing=()
  find_missing_packages "${wanted[@]}"
  ((${#missing[@]})) || return 0
  local command=scripts/${0##*/} as="as root" prompt=""
  local apt=(env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get -o "DPkg::Lock::Timeout=$apt_lock_wait_seconds")
  mkdir -p "$root/build"
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      say "the build needs Debian packages this machine lacks (${missing[*]}): install them as root, or install sudo"
      return 1
    fi
    as="through sudo"
    if in_terminal_background; then
      if ! sudo -n true 2>/dev/null; then
        await_foreground_install "$root" "${wanted[@]}"
        return
      fi
      apt=(sudo -n "${apt[@]}")
    else
      prompt="[sudo] password for %u, to install the Debian packages the build needs: "
      apt=(sudo -p "$prompt" "${apt[@]}")
    fi
  fi
  local lock_fd status=0
  exec {lock_fd}>>"$root/build/.packages.lock"
  if take_packages_lock "$root" "$lock_fd"; then
    printf '%s (process %s)\n%s\n' "$command" "$$" "$(process_field "$$" 2)" >"$root/build/.packages.lock"
    # Another command may have installed them meanwhile.
    find_missing_packages "${wanted[@]}"
    ((${#missing[@]} == 0)) || install_packages "$root" || status=$?
  else
    status=1
  fi
  exec {lock_fd}>&-
  return "$status"
}

# Sets $missing to those of the packages that dpkg does not report as installed. One query for
# all: one per package took seconds of every command's start.
#   find_missing_packages PACKAGE...
find_missing_packages() {
  local -A installed=()
  local pkg status
  while read -r pkg status; do
    [ "$status" != "install ok installed" ] || installed[$pkg]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null || true)
  missing=()
  for pkg in "$@"; do
    [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
  done
}

# Whether this command runs in its terminal's background (a job started with &): its process
# group is not the one the terminal reads for.
in_terminal_background() {
  local terminal foreground group
  terminal=$(process_field "$BASHPID" 4) && foreground=$(process_field "$BASHPID" 5) &&
    group=$(process_field "$BASHPID" 2) || return 1
  ((terminal != 0 && foreground != group))
}

# Takes the packages lock on FD, waiting for the command that holds it up to
# $packages_wait_seconds, saying so in one line. A holder found stopped (at two looks a second
# apart) will not go on by itself: the wait ends at once, saying so.
#   take_packages_lock ROOT FD
take_packages_lock() {
  local lock=$1/build/.packages.lock holder stopped_before=0 deadline
  flock -n "$2" && return 0
  holder=$(head -n 1 "$lock" 2>/dev/null || true)
  holder=${holder:-another command}
  say "$command waits for $holder, which installs the Debian packages the build needs (log:" \
    "build/packages.log), up to $(spoken_seconds "$packages_wait_seconds")"
  deadline=$((${EPOCHREALTIME/[.,]/} + packages_wait_seconds * 1000000))
  while ! flock -w 1 "$2"; do
    look_at_installer "$lock"
    if [ "$installer_state" = stopped ]; then
      if ((stopped_before)); then
        say "$installer, which installs the Debian packages the build needs, is stopped ($installer_stopped):" \
          "$command stops waiting; let it go on (fg in its terminal) or end it, then run $command again"
        return 1
      fi
      stopped_before=1
      continue
    fi
    stopped_before=0
    ((${EPOCHREALTIME/[.,]/} >= deadline)) || continue
    if [ "$installer_state" = ended ]; then
      say "$installer has ended, but what it started (${installer_left:-processes of its own}) still holds the" \
        "packages lock after $(spoken_seconds "$packages_wait_seconds"): $command stops waiting; run it again once" \
        "they have ended (the install's log: build/packages.log)"
    else
      say "$installer still installs the Debian packages after $(spoken_seconds "$packages_wait_seconds"):" \
        "$command stops waiting; run it again once that install has ended (its log: build/packages.log)"
    fi
    return 1
  done
}

# What the command holding the packages lock does, by its process (named on the lock's first
# line, "... (process N)") and the others of its process group (on the second line: what it
# started, apt, sudo). Sets $installer (the first line) and $installer_state: "installing";
# "stopped", one of them being stopped ($installer_stopped names it); or "ended", the command
# having ended while what it started holds the lock ($installer_left names them).
#   look_at_installer LOCK
look_at_installer() {
  local pid="" group=""
  { read -r installer && read -r group; } <"$1" 2>/dev/null || true
  installer=${installer:-another command}
  installer_state=installing installer_stopped="" installer_left=""
  [[ $installer =~ \(process\ ([0-9]+)\)$ ]] || return 0
  pid=${BASH_REMATCH[1]}
  [[ $group =~ ^[0-9]+$ ]] || return 0
  process_alive "$pid" || installer_state=ended
  # In this command's own group (no job control where both were started) it cannot tell its
  # own processes from the holder's.
  [ "$group" != "$(process_field "$BASHPID" 2)" ] || return 0
  local path stat fields members=()
  for path in /proc/[0-9]*/stat; do
    { read -r stat <"$path"; } 2>/dev/null || continue
    read -ra fields <<<"${stat##*) }"
    [ "${fields[2]}" = "$group" ] || continue
    stat=${stat#*(}
    members+=("${stat%)*}, process ${path//[^0-9]/}")
    if [ "${fields[0]}" = T ] && [ -z "$installer_stopped" ]; then
      installer_state=stopped
      installer_stopped=${members[-1]}
    fi
  done
  if [ "$installer_state" = ended ]; then
    local IFS=";"
    installer_left=${members[*]}
    installer_left=${installer_left//;/; }
  fi
}

# Whether the process runs: there, and not ended waiting for its parent to take its status.
#   process_alive PID
process_alive() {
  local state
  state=$(process_field "$1" 0) && [ "$state" != Z ]
}

# Field N of a process's stat after its name (0 its state, 1 its parent, 2 its process group,
# 3 its session, 4 its terminal, 5 that terminal's foreground group); fails once it has ended.
#   process_field PID N
process_field() {
  local stat fields
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  read -ra fields <<<"${stat##*) }"
  echo "${fields[$2]}"
}

# A command in the background whose sudo would ask for a password waits for the packages to be
# there, installed by a command in the foreground (or by hand), up to $packages_wait_seconds; then
# for that install to end.
#   await_foreground_install ROOT PACKAGE...
await_foreground_install() {
  local root=$1 lock_fd deadline
  shift
  say "$command runs in the background, where sudo cannot ask for your password: it waits for a" \
    "command in the foreground to install the Debian packages the build needs (${#missing[@]} missing)," \
    "up to $(spoken_seconds "$packages_wait_seconds")"
  deadline=$((${EPOCHREALTIME/[.,]/} + packages_wait_seconds * 1000000))
  while ((${#missing[@]})); do
    if ((${EPOCHREALTIME/[.,]/} >= deadline)); then
      local lacking="${#missing[@]} of them"
      ((${#missing[@]} > 4)) || lacking=${missing[*]}
      say "no command installed the Debian packages the build needs ($lacking) within" \
        "$(spoken_seconds "$packages_wait_seconds"): $command stops waiting; run it in the foreground first" \
        "(sudo asks there for your password), or as root"
      return 1
    fi
    sleep 1
    find_missing_packages "$@"
  done
  exec {lock_fd}>>"$root/build/.packages.lock"
  flock -s -w "$packages_wait_seconds" "$lock_fd" || true
  exec {lock_fd}>&-
}

# Installs $missing (the packages lock held): sudo asks once, up front; then apt's figures are told
# and the packages installed.
#   install_packages ROOT
install_packages() {
  local root=$1
  local log=$root/build/packages.log
  local shown_log=${log#"$root"/}
  # sudo asks once, up front: a refusal of its own (no terminal to ask the password on, a user it
  # does not let) is told as such, not as apt's.
  if [ -n "$prompt" ] && ! sudo -v -p "$prompt" 2>"$log"; then
    tail -n 3 "$log" >&2
    say "installing the Debian packages the build needs (${missing[*]}) failed: sudo refused. Run the" \
      "command as root, or from a terminal as a user sudo lets install packages."
    return 1
  fi
  local what="${#missing[@]} Debian packages the build needs"
  ((${#missing[@]} > 4)) || what=${missing[*]}
  if ! update_package_lists "$log"; then
    show_failed_install "$log" "$shown_log" "apt-get update"
    return 1
  fi
  local figures
  figures=$(install_figures "${missing[@]}" 2>>"$log")
  local their=their
  ((${#missing[@]} > 1)) || their=its
  say "installing $what with $their dependencies ($figures) $as; log: $shown_log"
  if ! "${apt[@]}" -qq install -y --no-install-recommends "${missing[@]}" </dev/null >>"$log" 2>&1; then
    show_failed_install "$log" "$shown_log" "apt-get install"
    return 1
  fi
}

# apt-get update does not wait for apt's lock on the package lists (DPkg::Lock::Timeout is for
# dpkg's): while another program holds it, the update is tried again, up to
# $apt_lock_wait_seconds, saying so once.
#   update_package_lists LOG
update_package_lists() {
  local log=$1 held told=0
  local deadline=$((${EPOCHREALTIME/[.,]/} + apt_lock_wait_seconds * 1000000))
  until "${apt[@]}" -qq update </dev/null >"$log" 2>&1; do
    held=$(grep -m 1 -o "Could not get lock .*" "$log") || return 1
    ((${EPOCHREALTIME/[.,]/} < deadline)) || return 1
    if ((!told)); then
      say "$command waits for apt's lock, which another program holds (apt: \"$held\"), up to" \
        "$(spoken_seconds "$apt_lock_wait_seconds")"
      told=1
    fi
    sleep 1
  done
}

spoken_seconds() {
  if (($1 % 60)); then echo "$1 s"; else echo "$(($1 / 60)) min"; fi
}

# What installing the packages takes, by apt's own figures: the packages a simulated install
# takes, new ones ("Inst NAME (VERSION ...") and upgrades of installed ones ("Inst NAME [OLD]
# (VERSION ..."), each at the version it takes, and their sizes in the lists. apt's complaints
# go to standard error.
#   install_figures PACKAGE...
install_figures() {
  local taken=() upgrades=0 entry
  mapfile -t taken < <(LC_ALL=C apt-get -s install --no-install-recommends "$@" </dev/null |
    awk '/^Inst / { upgrade = $3 ~ /^\[/; version = $(3 + upgrade); print $2 "=" substr(version, 2), upgrade }')
  if ((${#taken[@]} == 0)); then
    echo "sizes unknown"
    return
  fi
  for entry in "${taken[@]}"; do upgrades=$((upgrades + ${entry##* })); done
  local shown
  shown=$(apt-cache show "${taken[@]% *}" | awk -v upgrades="$upgrades" '
    function mb(bytes) { return sprintf(bytes < 1e7 ? "%.1f MB" : "%.0f MB", bytes / 1e6) }
    /^Package:/ { n++ } /^Size:/ { fetched += $2 } /^Installed-Size:/ { kib += $2 }
    END { if (n) printf "%d package%s in all%s: %s to download, %s on disk", n, n == 1 ? "" : "s",
                        upgrades ? sprintf(" (%d of them upgrades)", upgrades) : "", mb(fetched), mb(kib * 1024) }') || true
  echo "${shown:-sizes unknown}"
}

# The end of apt's log and what failed, on standard error.
#   show_failed_install LOG SHOWN_LOG WHAT
show_failed_install() {
  tail -n 30 "$1" >&2
  say "installing the Debian packages failed: $3 did not succeed (the whole log: $2)"
}
