# Sourced by scripts/test, scripts/run, scripts/serve and scripts/fuzz: installs the Debian
# packages that are missing, those of scripts/packages or the ones named. A fresh machine gets
# what it needs from whichever command it runs first; a set-up machine asks nothing of apt.
# apt runs as root (through sudo for anyone else) and quietly: one line says what it installs,
# apt's figures of what that downloads and takes on disk, and where its log is; a failed
# install shows the log's end and stops the command.
#   install_missing_packages ROOT [PACKAGE...]
install_missing_packages() {
  local root=$1
  shift
  local wanted=("$@")
  ((${#wanted[@]})) || mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/scripts/packages")
  # One query for all: one per package took seconds of every command's start.
  local -A installed=()
  local missing=() pkg status
  while read -r pkg status; do
    [ "$status" != "install ok installed" ] || installed[$pkg]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null || true)
  for pkg in "${wanted[@]}"; do
    [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  local as="as root" prompt="" apt=(env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get)
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "the build needs Debian packages this machine lacks (${missing[*]}): install them as root, or install sudo" >&2
      return 1
    fi
    as="through sudo"
    prompt="[sudo] password for %u, to install the Debian packages the build needs: "
    apt=(sudo -p "$prompt" "${apt[@]}")
  fi
  mkdir -p "$root/build"
  local log=$root/build/packages.log
  local shown_log=${log#"$root"/}
  # sudo asks once, up front: a refusal of its own (no terminal to ask the password on, a user it
  # does not let) is told as such, not as apt's.
  if [ -n "$prompt" ] && ! sudo -v -p "$prompt" 2>"$log"; then
    tail -n 3 "$log" >&2
    echo "installing the Debian packages the build needs (${missing[*]}) failed: sudo refused. Run the" \
      "command as root, or from a terminal as a user sudo lets install packages." >&2
    return 1
  fi
  local what="${#missing[@]} Debian packages the build needs"
  ((${#missing[@]} > 4)) || what=${missing[*]}
  if ! "${apt[@]}" -qq update >"$log" 2>&1; then
    show_failed_install "$log" "$shown_log" "apt-get update"
    return 1
  fi
  local figures
  figures=$(install_figures "${missing[@]}" 2>>"$log")
  local their=their
  ((${#missing[@]} > 1)) || their=its
  echo "installing $what with $their dependencies ($figures) $as; log: $shown_log" >&2
  if ! "${apt[@]}" -qq install -y --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
    show_failed_install "$log" "$shown_log" "apt-get install"
    return 1
  fi
}

# What installing the packages takes, by apt's own figures: the packages a simulated install
# takes, new ones ("Inst NAME (VERSION ...") and upgrades of installed ones ("Inst NAME [OLD]
# (VERSION ..."), each at the version it takes, and their sizes in the lists. apt's complaints
# go to standard error.
#   install_figures PACKAGE...
install_figures() {
  local taken=() upgrades=0 entry
  mapfile -t taken < <(LC_ALL=C apt-get -s install --no-install-recommends "$@" |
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
  echo "installing the Debian packages failed: $3 did not succeed (the whole log: $2)" >&2
}
