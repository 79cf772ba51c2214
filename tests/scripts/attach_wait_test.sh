#!/usr/bin/env bash
# `scripts/run --attach` waits for a scripts/serve of its ports that is on its way, saying so in
# one line, and not past its bounds (shortened in this copy of the scripts): it gives up once the
# serve has built for longer than the build's bound, or its servers have not said ready within
# the start's; it gives up at once when the serve ends first, saying whether it ended on a failed
# build, which a run started after it says too. The serve is held in its package check, where it
# has taken its lock and not yet its tree's build lock, until the run says it waits; a second
# serve of its ports is refused meanwhile. Stand-ins: cmake (its build fails where BUILD_FAILS is
# set), dpkg-query (the serve's holds it until the test lets it go on), the app, the servers
# (each case's own). No port is used but for a look at the ports of a serve that failed its
# build, where nothing answers.
# Last, a serve whose shell alone is killed while it builds (its process, not its group) leaves
# its build going on in the tree, holding the tree's lock: a run attached to its ports, waiting
# for its servers, says at once that it ended, and a run started meanwhile builds only once that
# build has ended. Real cmake and ninja build there a small project of the targets the commands
# build (the serve's waits until the test lets it end).
#   attach_wait_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
source "$(dirname "$0")/apt-stand-ins.sh"
unset BUILD_DIR APP_SANDBOX
work=$(mktemp -d)
serve_pid=""
cleanup() {
  : >"$work/go-on"
  : >"$work/build-on"
  [ -z "$serve_pid" ] || kill "$serve_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  # The killed serve's build is no child of this test: it ends once let go.
  [ ! -e "$work/project" ] || for _ in $(seq 200); do [ -e "$work/serve-built" ] && break; sleep 0.05; done
  rm -rf "$work"
}
trap cleanup EXIT
stand_ins=$work/stand-ins
mkdir -p "$stand_ins"
cat >"$stand_ins/cmake" <<'STAND_IN'
#!/bin/sh
if [ "$1" = --build ] && [ -n "${BUILD_FAILS:-}" ]; then
  echo "[1/2] Building CXX object demo/serve_main.cpp.o"
  exit 1
fi
STAND_IN
chmod +x "$stand_ins/cmake"
make_held_dpkg_query "$stand_ins"

failures=0
spoken() {
  if (($1 % 60)); then echo "$1 s"; else echo "$(($1 / 60)) min"; fi
}
fail() {
  echo "$1: $2; the run said:" >&2
  cat "$3" >&2
  failures=$((failures + 1))
}

# Each case: its name, the bound on the serve's build, what the servers do once started (the
# serve's build never ends without; "build fails": it fails), the message the run ends with, and
# the seconds it must have waited at least after the serve went on. The start's bound is 2 s.
base=24001
cases=(
  "the serve ends|60|echo 'cannot listen'; exit 1|scripts/serve --ports $base (process @) ended before its servers were ready|0"
  "the servers never say ready|60|echo 'application server: 127.0.0.1:$base'; exec sleep 100|the servers of scripts/serve --ports $base (process @) are not ready 2 s after they started: scripts/run stops waiting|2"
  "the build goes on|3||scripts/serve --ports $base (process @) still builds after 3 s: scripts/run stops waiting|3"
  "the build fails|60|build fails|scripts/serve --ports $base (process @) ended on a failed build (its log: build/run/run-build.log): start it again|0"
)
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name build_bound servers ends waited <<<"$entry"
  fails=""
  if [ "$servers" = "build fails" ]; then
    fails=1
    servers="exit 1"
  fi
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

  PATH=$stand_ins:$PATH HOLD_UNTIL=$work/go-on BUILD_FAILS=$fails "$root/scripts/serve" --ports "$base" >"$root/serve.out" 2>&1 </dev/null &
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
  # A run started after the serve ended on a failed build, with nothing on its ports, says so.
  if ((fails)); then
    status=0
    PATH=$stand_ins:$PATH "$root/scripts/run" --attach --ports "$base" --demo >"$root/run.out" 2>"$root/run.err" </dev/null ||
      status=$?
    ((status == 1)) || fail "$name" "a run after it ended with $status" "$root/run.err"
    grep -qF "${ends%% ended*}, the last scripts/serve of those ports in build/run, ended on a failed build (its log: build/run/run-build.log): start \`scripts/serve --ports $base\` again" \
      "$root/run.err" || fail "$name" "a run after it: its message" "$root/run.err"
  fi
done

name="a serve killed alone while it builds"
mkdir -p "$work/project" "$work/root"
cp -r "$source_dir/scripts" "$work/root/scripts"
cat >"$work/project/build-step.sh" <<EOF_STEP
echo "\$1 build started" >>"$work/builds.log"
if [ "\$1" = servers ]; then
  for _ in \$(seq 1200); do [ -e "$work/build-on" ] && break; sleep 0.05; done
  : >"$work/serve-built"
fi
echo "\$1 build ended" >>"$work/builds.log"
EOF_STEP
cat >"$work/project/CMakeLists.txt" <<'EOF_PROJECT'
cmake_minimum_required(VERSION 3.16)
project(stand_in NONE)
add_custom_target(velqo COMMAND sh ${CMAKE_SOURCE_DIR}/build-step.sh app)
add_custom_target(velqo_serve COMMAND sh ${CMAKE_SOURCE_DIR}/build-step.sh servers)
add_custom_target(velqo_bundle)
EOF_PROJECT
tree=$work/tree
cmake -S "$work/project" -B "$tree" -G Ninja >/dev/null
mkdir -p "$tree/app/bundle" "$tree/demo"
printf '#!/bin/sh\n' >"$tree/app/velqo"
printf '#!/bin/sh\necho ready\nexec sleep 30\n' >"$tree/demo/velqo_serve"
chmod +x "$tree/app/velqo" "$tree/demo/velqo_serve"
export BUILD_DIR=$tree
held=$work/held
make_held_dpkg_query "$held"
# The serve in a process group of its own, as a job of a terminal is.
rm -f "$work/go-on"
PATH=$held:$PATH HOLD_UNTIL=$work/go-on setsid "$work/root/scripts/serve" --ports "$base" \
  >"$work/serve.out" 2>"$work/serve.err" </dev/null &
serve_pid=$!
await_text "$tree/.serve-$base.lock" building || fail "$name" "the serve did not say it builds" "$work/serve.err"
PATH=$held:$PATH "$work/root/scripts/run" --attach --ports "$base" --demo \
  >"$work/attached.out" 2>"$work/attached.err" </dev/null &
attached_pid=$!
await_text "$work/attached.err" "scripts/run waits for them" ||
  fail "$name" "the attached run did not wait for the serve" "$work/attached.err"
: >"$work/go-on"
await_text "$work/builds.log" "servers build started" || fail "$name" "the serve did not build" "$work/builds.log"
kill "$serve_pid"
wait "$serve_pid" 2>/dev/null || true
serve_pid=""

status=0
for _ in $(seq 400); do kill -0 "$attached_pid" 2>/dev/null || break; sleep 0.05; done
if kill -0 "$attached_pid" 2>/dev/null; then
  fail "$name" "the attached run still waited 20 s after its serve was killed" "$work/attached.err"
  : >"$work/build-on"
fi
wait "$attached_pid" || status=$?
((status == 1)) || fail "$name" "the attached run ended with $status" "$work/attached.err"
grep -qF "scripts/serve --ports $base (process " "$work/attached.err" &&
  grep -qF ") ended before its servers were ready" "$work/attached.err" ||
  fail "$name" "the attached run's message" "$work/attached.err"

# The killed serve's build goes on: a run started now waits for it.
PATH=$held:$PATH "$work/root/scripts/run" --ports "$base" --demo >"$work/run.out" 2>"$work/run.err" </dev/null &
run_pid=$!
await_text "$work/run.err" "is being built by scripts/serve (process " ||
  fail "$name" "the run did not wait for the killed serve's build" "$work/run.err"
: >"$work/build-on"
status=0
wait "$run_pid" || status=$?
((status == 0)) || fail "$name" "the run ended with $status" "$work/run.err"
# The run's build (both targets, in either order) after the killed serve's.
expected=$'app build started\napp build ended\nservers build started\nservers build ended'
[ "$(head -n 4 "$work/builds.log")" = "$expected" ] && [ "$(grep -c "" "$work/builds.log")" -eq 8 ] ||
  fail "$name" "builds side by side, or not as expected" "$work/builds.log"
exit $((failures > 0))
