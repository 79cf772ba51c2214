# Sourced by scripts/test, scripts/run, scripts/serve and scripts/fuzz: installs the Debian
# packages that are missing, those of scripts/packages or the ones named. A fresh machine gets
# what it needs from whichever command it runs first; a set-up machine asks nothing of apt.
#   install_missing_packages ROOT [PACKAGE...]
install_missing_packages() {
  local root=$1
  shift
  local wanted=("$@")
  ((${#wanted[@]})) || mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/scripts/packages")
  local missing=() pkg
  for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "installing the Debian packages the build needs: ${missing[*]}" >&2
  $sudo apt-get update >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}" >&2
}
