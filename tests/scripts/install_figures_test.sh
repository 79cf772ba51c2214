#!/usr/bin/env bash
# The install line's figures count every package apt's simulated install takes, upgrades of
# installed ones among them at the version they take, with their sizes: apt-get and apt-cache
# are stand-ins here that answer as apt does.
#   install_figures_test.sh SOURCE_DIR
set -euo pipefail
source "$1/scripts/lib/packages.sh"
stand_ins=$(mktemp -d)
trap 'rm -rf "$stand_ins"' EXIT
cat >"$stand_ins/apt-get" <<'STAND_IN'
#!/bin/sh
echo "NOTE: This is only a simulation!"
echo "Inst libc6 [2.36-9+deb12u14] (2.36-9+deb12u15 Debian-Security:12/oldstable-security [amd64])"
echo "Inst cmake (3.25.1-1 Debian:12.15/oldstable [amd64])"
echo "Conf libc6 (2.36-9+deb12u15 Debian-Security:12/oldstable-security [amd64])"
echo "Conf cmake (3.25.1-1 Debian:12.15/oldstable [amd64])"
STAND_IN
# Shows a paragraph for each NAME=VERSION it has; an unknown one fails the whole command.
cat >"$stand_ins/apt-cache" <<'STAND_IN'
#!/bin/sh
for wanted in "$@"; do
  case $wanted in
    show) ;;
    libc6=2.36-9+deb12u15) printf 'Package: libc6\nInstalled-Size: 12000\nSize: 2800000\n\n' ;;
    cmake=3.25.1-1) printf 'Package: cmake\nInstalled-Size: 30000\nSize: 8700000\n\n' ;;
    *) echo "E: Version of $wanted was not found" >&2; exit 100 ;;
  esac
done
STAND_IN
chmod +x "$stand_ins/apt-get" "$stand_ins/apt-cache"
figures=$(PATH=$stand_ins:$PATH install_figures cmake 2>/dev/null)
expected="2 packages in all (1 of them upgrades): 12 MB to download, 43 MB on disk"
if [ "$figures" != "$expected" ]; then
  echo "figures: $figures" >&2
  echo "expected: $expected" >&2
  exit 1
fi
