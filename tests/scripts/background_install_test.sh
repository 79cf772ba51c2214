#!/usr/bin/env bash
# A command started in its terminal's background (a job with &, as README's two-terminal block
# starts scripts/serve) does not ask sudo for a password, which would stop it at the prompt: it
# says in one line that it waits for a command in the foreground to install the packages, and
# goes on once that one has installed them; it installs them itself when sudo needs no password;
# with nothing installing them it stops at its bound (2 s here) with what to do. As root it
# installs them itself: its terminal stops none of it (apt's output, its own lines, with the
# terminal set to stop its background's output), leaves the terminal as it was, and a command
# in the foreground waiting for that install goes on once it has ended; its lines start and end
# at the start of a line while the terminal does not turn line feeds into new lines (raw, as a
# program in the foreground may hold it). Each case runs in a terminal of its own (script(1))
# under a shell with job control, as a user (uid 1000) unless as root, with the stand-ins of
# apt-stand-ins.sh.
#   background_install_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/apt-stand-ins.sh"
work=$(mktemp -d)
cleanup() {
  : >"$work/case/go-on" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "$1: $2; the commands said:" >&2
  tail -n +1 "$work"/case/*.err "$work/case/terminal" >&2 2>/dev/null || true
  for log in apt.log sudo.log; do
    [ ! -f "$work/case/$log" ] || { echo "$log:" >&2; cat "$work/case/$log" >&2; }
  done
  failures=$((failures + 1))
}
# Runs the lines of standard input in a new terminal, with job control; 60 s at most.
in_terminal() {
  cat >"$dir/case.sh"
  timeout 60 script -qec "bash $dir/case.sh" "$dir/terminal" </dev/null >/dev/null || true
}
lines() {
  grep -c "" "$1" 2>/dev/null || true
}

export STAND_IN_UID=1000
waiting="scripts/serve runs in the background, where sudo cannot ask for your password: it waits for a command in the foreground to install the Debian packages the build needs (2 missing), up to"

name="the foreground installs"
rm -rf "$work/case"
make_apt_stand_ins "$source_dir" "$work/case"
dir=$work/case
: >"$dir/go-on"
in_terminal <<CASE
set -m
source "$here/apt-stand-ins.sh"
PATH=$dir/bin:\$PATH
cd "$dir"
scripts/serve cmake g++ 2>serve.err &
serve_pid=\$!
await_text serve.err "$waiting 10 min" || echo "no waiting line" >>case.err
scripts/run cmake g++ 2>run.err && echo 0 >run.status || echo \$? >run.status
wait \$serve_pid && echo 0 >serve.status || echo \$? >serve.status
CASE
[ "$(cat "$dir/run.status" 2>/dev/null)" = 0 ] || fail "$name" "the foreground command did not succeed"
[ "$(cat "$dir/serve.status" 2>/dev/null)" = 0 ] || fail "$name" "the background command did not succeed"
[ "$(lines "$dir/serve.err")" -eq 1 ] || fail "$name" "the background command said more than its waiting line"
[ ! -e "$dir/case.err" ] || fail "$name" "$(cat "$dir/case.err")"
[ "$(cat "$dir/sudo.log" 2>/dev/null)" = "asked in the foreground" ] || fail "$name" "sudo was not asked once, in the foreground"
[ "$(grep -c "^install" "$dir/apt.log")" -eq 1 ] || fail "$name" "not one install"
grep -q "through sudo" "$dir/run.err" || fail "$name" "the foreground command's install line"

name="sudo needs no password"
rm -rf "$work/case"
make_apt_stand_ins "$source_dir" "$work/case"
: >"$dir/go-on"
: >"$dir/sudo-cached"
in_terminal <<CASE
set -m
PATH=$dir/bin:\$PATH
cd "$dir"
scripts/serve cmake g++ 2>serve.err &
wait \$! && echo 0 >serve.status || echo \$? >serve.status
CASE
[ "$(cat "$dir/serve.status" 2>/dev/null)" = 0 ] || fail "$name" "the background command did not succeed"
[ ! -e "$dir/sudo.log" ] || fail "$name" "sudo asked for a password"
grep -qx "install cmake g++" "$dir/apt.log" || fail "$name" "the background command did not install"
grep -q "^installing cmake g++ with their dependencies (sizes unknown) through sudo" "$dir/serve.err" ||
  fail "$name" "its install line"

name="nothing installs them"
rm -rf "$work/case"
make_apt_stand_ins "$source_dir" "$work/case"
in_terminal <<CASE
set -m
PATH=$dir/bin:\$PATH
cd "$dir"
started=\${EPOCHREALTIME/[.,]/}
WAIT_SECONDS=2 scripts/serve cmake g++ 2>serve.err &
wait \$! && echo 0 >serve.status || echo \$? >serve.status
echo \$(((\${EPOCHREALTIME/[.,]/} - started) / 1000)) >took
CASE
[ "$(cat "$dir/serve.status" 2>/dev/null)" = 1 ] || fail "$name" "the background command did not fail"
grep -qxF "no command installed the Debian packages the build needs (cmake g++) within 2 s: scripts/serve stops waiting; run it in the foreground first (sudo asks there for your password), or as root" \
  "$dir/serve.err" || fail "$name" "the message at the bound"
[ "$(lines "$dir/serve.err")" -eq 2 ] && grep -qxF "$waiting 2 s" "$dir/serve.err" || fail "$name" "more than its waiting line and its message"
took=$(cat "$dir/took" 2>/dev/null || echo 0)
((took >= 2000 && took < 30000)) || fail "$name" "it stopped after $took ms"
[ ! -e "$dir/sudo.log" ] && [ ! -e "$dir/apt.log" ] || fail "$name" "sudo asked, or apt ran"

name="as root, the background installs"
rm -rf "$work/case"
make_apt_stand_ins "$source_dir" "$work/case"
STAND_IN_UID=0 in_terminal <<CASE
set -m
source "$here/apt-stand-ins.sh"
PATH=$dir/bin:\$PATH
cd "$dir"
stty tostop -opost
stty -g >terminal.before
scripts/serve cmake g++ &
serve_pid=\$!
await_text apt.log install || echo "the background command did not install" >>case.err
(await_text run.err "waits for scripts/serve (process \$serve_pid)" && : >go-on) &
WAIT_SECONDS=30 scripts/run cmake g++ 2>run.err && echo 0 >run.status || echo \$? >run.status
for _ in \$(seq 300); do kill -0 \$serve_pid 2>/dev/null || break; sleep 0.1; done
if kill -0 \$serve_pid 2>/dev/null; then
  echo "the background command did not end: \$(ps -o stat=,comm= -g \$serve_pid | tr '\n' ' ')" >>case.err
  kill -KILL -- -\$serve_pid
fi
wait \$serve_pid && echo 0 >serve.status || echo \$? >serve.status
stty -g >terminal.after
stty sane
CASE
[ "$(cat "$dir/run.status" 2>/dev/null)" = 0 ] || fail "$name" "the foreground command did not succeed"
[ "$(cat "$dir/serve.status" 2>/dev/null)" = 0 ] || fail "$name" "the background command did not succeed"
[ ! -e "$dir/case.err" ] || fail "$name" "$(cat "$dir/case.err")"
[ "$(grep -c "^install" "$dir/apt.log")" -eq 1 ] || fail "$name" "not one install"
! grep -q "terminal" "$dir/apt.log" || fail "$name" "apt had the terminal on its input"
[ "$(lines "$dir/run.err")" -eq 1 ] || fail "$name" "the foreground command said more than its waiting line"
cmp -s "$dir/terminal.before" "$dir/terminal.after" || fail "$name" "the terminal was left otherwise"
grep -qF $'\r\033[Kinstalling cmake g++ with their dependencies (sizes unknown) as root; log: build/packages.log\r' \
  "$dir/terminal" || fail "$name" "its install line, from the start of a line to the start of the next"
exit $((failures > 0))
