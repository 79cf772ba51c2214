#!/usr/bin/env bash
# Our commands install one at a time: those started while another installs say so in one line,
# wait for it and then install only what is still missing (nothing, or the one package more they
# need), and apt never runs twice at once. A wait for an install that does not end stops at its
# bound, saying so, and whether the installing command still runs or has ended with what it
# started (its apt) still holding the lock; a wait for one that is stopped stops at once, saying
# so. apt's lock held by another program is waited for, bounded. As root, with the stand-ins of
# apt-stand-ins.sh; bounds shortened to 2 s where a case runs into them.
#   concurrent_install_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
source "$(dirname "$0")/apt-stand-ins.sh"
work=$(mktemp -d)
cleanup() {
  : >"$work/case/go-on" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "$1: $2; the commands said:" >&2
  tail -n +1 "$work"/case/*.err >&2
  [ ! -f "$work/case/apt.log" ] || { echo "apt.log:" >&2; cat "$work/case/apt.log" >&2; }
  failures=$((failures + 1))
}
# A fresh folder of stand-ins for each case, as $work/case (the last one kept for fail's output).
new_case() {
  rm -rf "$work/case"
  make_apt_stand_ins "$source_dir" "$work/case"
  PATH=$work/case/bin:$PATH
  dir=$work/case
}
took_since() {
  echo $(((${EPOCHREALTIME/[.,]/} - $1) / 1000))
}

name="two at once"
new_case
"$dir/scripts/serve" cmake g++ 2>"$dir/serve.err" &
serve_pid=$!
await_text "$dir/apt.log" "install" || fail "$name" "the first command did not install"
"$dir/scripts/run" cmake g++ 2>"$dir/run.err" &
run_pid=$!
"$dir/scripts/test" cmake g++ clang 2>"$dir/test.err" &
test_pid=$!
waiting="waits for scripts/serve (process $serve_pid), which installs the Debian packages the build needs (log: build/packages.log), up to 10 min"
for command in run test; do
  await_text "$dir/$command.err" "$waiting" || fail "$name" "scripts/$command did not say it waits"
done
: >"$dir/go-on"
for pid in "$serve_pid" "$run_pid" "$test_pid"; do
  wait "$pid" || fail "$name" "process $pid ended with $?"
done
# The waiting line, and for scripts/test the install line of the one package it lacked.
[ "$(grep -c "" "$dir/run.err")" -eq 1 ] || fail "$name" "scripts/run said more than its waiting line"
[ "$(grep -c "" "$dir/test.err")" -eq 2 ] && grep -q "^installing clang with its dependencies" "$dir/test.err" ||
  fail "$name" "scripts/test said more than its waiting line and its install line"
[ "$(grep -c "^install" "$dir/apt.log")" -eq 2 ] && grep -qx "install cmake g++" "$dir/apt.log" &&
  grep -qx "install clang" "$dir/apt.log" || fail "$name" "apt did not install each package once"
! grep -q "side by side" "$dir/apt.log" || fail "$name" "apt ran side by side"
[ "$(grep -c "^update" "$dir/apt.log")" -eq 2 ] || fail "$name" "a command with nothing to install updated apt's lists"

name="an install that does not end"
new_case
"$dir/scripts/serve" cmake 2>"$dir/serve.err" &
serve_pid=$!
await_text "$dir/apt.log" "install" || fail "$name" "the first command did not install"
started=${EPOCHREALTIME/[.,]/}
status=0
WAIT_SECONDS=2 "$dir/scripts/run" cmake 2>"$dir/run.err" || status=$?
took=$(took_since "$started")
((status == 1)) || fail "$name" "the waiting command ended with $status"
grep -qxF "scripts/serve (process $serve_pid) still installs the Debian packages after 2 s: scripts/run stops waiting; run it again once that install has ended (its log: build/packages.log)" \
  "$dir/run.err" || fail "$name" "the message at the bound"
((took >= 2000 && took < 30000)) || fail "$name" "it stopped after $took ms"
: >"$dir/go-on"
wait "$serve_pid" || fail "$name" "the installing command ended with $?"

# The installing command in a process group of its own, as a job of a terminal is: its apt
# stopped, or its shell killed alone (its apt goes on).
for what in "stopped" "ended"; do
  name="an install whose command is $what"
  new_case
  setsid "$dir/scripts/serve" cmake 2>"$dir/serve.err" &
  serve_pid=$!
  await_text "$dir/apt.log" "install" || fail "$name" "the first command did not install"
  apt_pid=$(cat "$dir/apt.pid")
  bound=3
  if [ "$what" = stopped ]; then
    bound=30
    kill -STOP "$apt_pid"
    said="scripts/serve (process $serve_pid), which installs the Debian packages the build needs, is stopped (apt-get, process $apt_pid): scripts/run stops waiting; let it go on (fg in its terminal) or end it, then run scripts/run again"
  else
    kill "$serve_pid"
    said="scripts/serve (process $serve_pid) has ended, but what it started (apt-get, process $apt_pid"
  fi
  started=${EPOCHREALTIME/[.,]/}
  status=0
  WAIT_SECONDS=$bound "$dir/scripts/run" cmake 2>"$dir/run.err" || status=$?
  took=$(took_since "$started")
  ((status == 1)) || fail "$name" "the waiting command ended with $status"
  grep -qF "$said" "$dir/run.err" || fail "$name" "expected \"$said\""
  # A stopped install is told within seconds; the wait for one whose command ended is bounded.
  [ "$what" = stopped ] || ((took >= bound * 1000)) || fail "$name" "it stopped after $took ms"
  ((took < 20000)) || fail "$name" "it stopped after $took ms"
  kill -CONT "$apt_pid"
  : >"$dir/go-on"
  wait "$serve_pid" || true
  # Its apt, no child of this test once its command ended, is gone before the next case.
  for _ in $(seq 1200); do kill -0 "$apt_pid" 2>/dev/null || break; sleep 0.05; done
done

# apt's lock on its lists, held by another program: let go after the waiting line, or held past
# the bound.
for held in "let go" "kept"; do
  name="apt's lock $held"
  new_case
  : >"$dir/lists-held"
  : >"$dir/go-on"
  APT_LOCK_SECONDS=2 "$dir/scripts/serve" cmake 2>"$dir/serve.err" &
  serve_pid=$!
  started=${EPOCHREALTIME/[.,]/}
  await_text "$dir/serve.err" "scripts/serve waits for apt's lock, which another program holds (apt: \"Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)\"), up to 2 s" ||
    fail "$name" "no line said it waits"
  [ "$held" = kept ] || rm "$dir/lists-held"
  status=0
  wait "$serve_pid" || status=$?
  took=$(took_since "$started")
  if [ "$held" = kept ]; then
    ((status == 1)) || fail "$name" "the command ended with $status"
    grep -q "apt-get update did not succeed" "$dir/serve.err" || fail "$name" "the failed update is not named"
    ((took >= 2000 && took < 30000)) || fail "$name" "it stopped after $took ms"
  else
    ((status == 0)) || fail "$name" "the command ended with $status"
    [ -e "$dir/installed/cmake" ] || fail "$name" "nothing was installed"
  fi
  [ "$(grep -c "waits for apt's lock" "$dir/serve.err")" -eq 1 ] || fail "$name" "not one waiting line"
done
exit $((failures > 0))
