#!/usr/bin/env bash
# `scripts/run --attach` waits for a scripts/serve of its ports that is on its way, saying so in
# one line, and not past its bounds (shortened in this copy of the scripts): it gives up once the
# serve has built for longer than the build's bound, or its servers have not said ready within
# the start's; it gives up at once when the serve ends first. The serve is held in its package
# check, where it has taken its lock and not yet its tree's build lock, until the run says it
# waits; a second serve of its ports is refused meanwhile. Stand-ins: cmake, dpkg-query (the
# serve's holds it until the test lets it go on), the app, the servers (each case's own). No port
# is used: every case ends before the run looks at the servers.
#   attach_wait_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
unset BUILD_DIR APP_SANDBOX
work=$(mktemp -d)
serve_pid=""
cleanup() {
  : >"$work/go-on"
  [ -z "$serve_pid" ] || kill "$serve_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
stand_ins=$work/stand-ins
mkdir -p "$stand_ins"
cat >"$stand_ins/cmake" <<'STAND_IN'
#!/bin/sh
STAND_IN
cat >"$stand_ins/dpkg-query" <<'STAND_IN'
#!/bin/sh
if [ -n "${HOLD_UNTIL:-}" ]; then
  deadline=$(($(date +%s) + 120))
  while [ ! -e "$HOLD_UNTIL" ] && [ "$(date +%s)" -lt "$deadline" ]; do sleep 0.05; done
fi
for name in "$@"; do
  case $name in -*) ;; *) echo "$name install ok installed" ;; esac
done
STAND_IN
chmod +x "$stand_ins"/*

failures=0
spoken() {
  if (($1 % 60)); then echo "$1 s"; else echo "$(($1 / 60)) min"; fi
}
fail() {
  echo "$1: $2; the run said:" >&2
  cat "$3" >&2
  failures=$((failures + 1))
}
# Waits up to 60 s for TEXT in FILE.
await_text() {
  local deadline=$((SECONDS + 60))
  until grep -q "$2" "$1" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# Each case: its name, the bound on the serve's build, what the servers do once started (the
# serve's build never ends without), the message the run ends with, and the seconds it must have
# waited at least after the serve went on. The start's bound is 2 s.
base=24001
cases=(
  "the serve ends|60|echo 'cannot listen'; exit 1|scripts/serve --ports $base (process @) ended before its servers were ready|0"
  "the servers never say ready|60|echo 'application server: 127.0.0.1:$base'; exec sleep 100|the servers of scripts/serve --ports $base (process @) are not ready 2 s after they started: scripts/run stops waiting|2"
  "the build goes on|3||scripts/serve --ports $base (process @) still builds after 3 s: scripts/run stops waiting|3"
)
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name build_bound servers ends waited <<<"$entry"
  root=$work/$((++n))
  mkdir -p "$root"
  cp -r "$source_dir/scripts" "$root/scripts"
  sed -i -e "s/^serve_build_seconds=.*/serve_build_seconds=$build_bound/" \
    -e 's/^serve_start_seconds=.*/serve_start_seconds=2/' "$root/scripts/run"
  grep -q "^serve_build_seconds=$build_bound\$" "$root/scripts/run" && grep -q '^serve_start_seconds=2$' "$root/scripts/run" ||
    { echo "the bounds were not shortened" >&2; exit 1; }
  tree=$root/build/run
  mkdir -p "$tree/app/bundle" "$tree/demo"
  : >"$tree/build.ninja"
  printf '#!/bin/sh\n' >"$tree/app/velqo"
  printf '#!/bin/sh\n%s\n' "$servers" >"$tree/demo/velqo_serve"
  chmod +x "$tree/app/velqo" "$tree/demo/velqo_serve"
  rm -f "$work/go-on"

  PATH=$stand_ins:$PATH HOLD_UNTIL=$work/go-on "$root/scripts/serve" --ports "$base" >"$root/serve.out" 2>&1 </dev/null &
  serve_pid=$!
  ends=${ends//@/$serve_pid}
  if ! await_text "$tree/.serve-$base.lock" building; then
    fail "$name" "the serve did not say it builds" "$root/serve.out"
    continue
  fi
  launched=${EPOCHREALTIME/[.,]/}
  PATH=$stand_ins:$PATH "$root/scripts/run" --attach --ports "$base" --demo >"$root/run.out" 2>"$root/run.err" </dev/null &
  run_pid=$!
  if ! await_text "$root/run.err" "waits for them"; then
    fail "$name" "the run did not say that it waits" "$root/run.err"
  fi
  said=$(grep -c "" "$root/run.err")
  [ "$said" -eq 1 ] || fail "$name" "$said lines, not one, while it waits" "$root/run.err"
  grep -q "scripts/serve --ports $base (process $serve_pid) is building the demo's servers in build/run: scripts/run waits for them, up to $(spoken "$build_bound") for the build and 2 s more for them to start" \
    "$root/run.err" || fail "$name" "the waiting line" "$root/run.err"
  # A second serve of those ports is refused while the first is on its way.
  if [ -z "$servers" ]; then
    status=0
    PATH=$stand_ins:$PATH "$root/scripts/serve" --ports "$base" >"$root/second.out" 2>&1 </dev/null || status=$?
    ((status == 1)) || fail "$name" "a second serve ended with $status" "$root/second.out"
    grep -qF "scripts/serve --ports $base (process $serve_pid) serves ports $base to $((base + 4)) from build/run, or is on its way to" \
      "$root/second.out" || fail "$name" "a second serve's refusal" "$root/second.out"
  fi
  # Its wait is measured from when the serve went on (its start's bound runs from then), or from
  # the run's own start while the serve still builds.
  from=$launched
  if [ -n "$servers" ]; then
    from=${EPOCHREALTIME/[.,]/}
    : >"$work/go-on"
  fi
  status=0
  wait "$run_pid" || status=$?
  took=$((${EPOCHREALTIME/[.,]/} - from))
  ((status == 1)) || fail "$name" "the run ended with $status" "$root/run.err"
  grep -qF "$ends" "$root/run.err" || fail "$name" "expected \"$ends\"" "$root/run.err"
  ((took >= waited * 1000000)) || fail "$name" "it gave up after $took µs" "$root/run.err"
  ((took < 60000000)) || fail "$name" "it gave up only after $took µs" "$root/run.err"
  : >"$work/go-on"
  kill "$serve_pid" 2>/dev/null || true
  wait "$serve_pid" 2>/dev/null || true
  serve_pid=""
done
exit $((failures > 0))
