#!/usr/bin/env bash
# What dpkg does not report as installed is installed, whatever else it reports of a package (an
# unknown name, one removed but for its configuration, one of two architectures), dpkg being
# asked of them all in one query (once before the install's lock is taken, once after): id
# (root), dpkg-query, apt-get and apt-cache are stand-ins here.
#   missing_packages_test.sh SOURCE_DIR
set -euo pipefail
source "$1/scripts/lib/packages.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
cat >"$scratch/bin/id" <<'STAND_IN'
#!/bin/sh
echo 0
STAND_IN
# Answers as dpkg does: a line for each instance of a package it knows, a complaint for the rest.
cat >"$scratch/bin/dpkg-query" <<STAND_IN
#!/bin/sh
echo "\$*" | tr '\\n' ' ' >>"$scratch/queries"
echo >>"$scratch/queries"
for name in "\$@"; do
  case \$name in
    -*) ;;
    cmake | g++) echo "\$name install ok installed" ;;
    libc6) printf 'libc6 install ok installed\nlibc6 deinstall ok config-files\n' ;;
    libfoo-dev) echo "libfoo-dev deinstall ok config-files" ;;
    clang) echo "clang install ok half-configured" ;;
    *) echo "dpkg-query: no packages found matching \$name" >&2 ;;
  esac
done
exit 1
STAND_IN
cat >"$scratch/bin/apt-get" <<STAND_IN
#!/bin/sh
case " \$* " in *" install -y "*) echo "\$*" >>"$scratch/installed" ;; esac
STAND_IN
cat >"$scratch/bin/apt-cache" <<'STAND_IN'
#!/bin/sh
STAND_IN
chmod +x "$scratch"/bin/*
PATH=$scratch/bin:$PATH install_missing_packages "$scratch" cmake libfoo-dev libc6 libbar-dev g++ clang 2>"$scratch/said"
fail() {
  echo "$1; it said:" >&2
  cat "$scratch/said" >&2
  exit 1
}
[ "$(grep -c " cmake libfoo-dev libc6 libbar-dev g++ clang $" "$scratch/queries")" -eq 2 ] &&
  [ "$(wc -l <"$scratch/queries")" -eq 2 ] || fail "dpkg-query asked: $(cat "$scratch/queries")"
installed=$(cat "$scratch/installed" 2>/dev/null) || fail "apt-get installed nothing"
[[ $installed == *" libfoo-dev libbar-dev clang" ]] || fail "apt-get installed: $installed"
grep -q "installing libfoo-dev libbar-dev clang with their dependencies" "$scratch/said" || fail "the install line"
