#!/usr/bin/env bash
# A user for whom sudo fails (no terminal to ask the password on, or one sudo does not let install
# packages) is told that sudo refused and what to do, and apt is not run: id, dpkg-query, sudo and
# apt-get are stand-ins here.
#   sudo_refusal_test.sh SOURCE_DIR
set -euo pipefail
# No terminal to ask the password on, whatever terminal runs the tests: a session of its own.
[ -n "${IN_OWN_SESSION:-}" ] || IN_OWN_SESSION=1 exec setsid -w bash "$0" "$@"
source "$1/scripts/lib/packages.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
cat >"$scratch/bin/id" <<'STAND_IN'
#!/bin/sh
echo 1000
STAND_IN
cat >"$scratch/bin/dpkg-query" <<'STAND_IN'
#!/bin/sh
exit 1
STAND_IN
cat >"$scratch/bin/sudo" <<'STAND_IN'
#!/bin/sh
echo "sudo: a terminal is required to read the password; either use the -S option to read from standard input or configure an askpass helper" >&2
exit 1
STAND_IN
cat >"$scratch/bin/apt-get" <<STAND_IN
#!/bin/sh
touch "$scratch/apt-ran"
STAND_IN
chmod +x "$scratch"/bin/*
status=0
PATH=$scratch/bin:$PATH install_missing_packages "$scratch" cmake 2>"$scratch/said" || status=$?
said=$(cat "$scratch/said")
fail() {
  echo "$1; it said:" >&2
  echo "$said" >&2
  exit 1
}
[ "$status" -ne 0 ] || fail "the install did not fail"
[ ! -e "$scratch/apt-ran" ] || fail "apt-get ran"
grep -q "sudo refused" <<<"$said" || fail "sudo's refusal is not named"
grep -q "a terminal is required" <<<"$said" || fail "sudo's own words are not shown"
grep -q "as root" <<<"$said" || fail "what to do is not said"
! grep -q "apt-get update" <<<"$said" || fail "apt is blamed"
