#!/usr/bin/env bash
# scripts/run runs from its own finished tree build/run whatever state scripts/test left
# build/test in (configured and stopped part way, or still building), and from build/test only
# while build/run has not been built. It runs here in a copy of the scripts, against stand-ins:
# cmake (each call logged; a build in a tree without the app prints a ninja step and fails), dpkg-query
# (every package installed) and, in each tree that has them, the app and the demo's servers.
#   run_tree_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
# A tree or sandbox chosen by whoever runs the tests is not the one under test here.
unset BUILD_DIR APP_SANDBOX
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stand_ins=$work/stand-ins
mkdir -p "$stand_ins"
cat >"$stand_ins/cmake" <<'STAND_IN'
#!/bin/sh
echo "cmake $*" >>"$CMAKE_CALLS"
if [ "$1" = --build ] && [ ! -x "$2/app/velqo" ]; then
  echo "[1/140] Building CXX object app/CMakeFiles/velqo.dir/Unity/unity_0_cxx.cxx.o"
  exit 1
fi
STAND_IN
cat >"$stand_ins/dpkg-query" <<'STAND_IN'
#!/bin/sh
for name in "$@"; do
  case $name in -*) ;; *) echo "$name install ok installed" ;; esac
done
STAND_IN
chmod +x "$stand_ins/cmake" "$stand_ins/dpkg-query"

# A tree as cmake leaves it configured; built, with the app and the servers (stand-ins that say
# which tree they are in).
configured_tree() {
  mkdir -p "$1"
  : >"$1/build.ninja"
}
built_tree() {
  configured_tree "$1"
  mkdir -p "$1/app/bundle" "$1/demo"
  cat >"$1/app/velqo" <<'STAND_IN'
#!/bin/sh
[ "$1" = --check ] || echo "the app in $(basename "$(dirname "$(dirname "$0")")")"
STAND_IN
  cat >"$1/demo/velqo_serve" <<'STAND_IN'
#!/bin/sh
echo ready
exec sleep 30
STAND_IN
  chmod +x "$1/app/velqo" "$1/demo/velqo_serve"
}

failures=0
check() {
  local name=$1 what=$2 found=$3 expected=$4
  if [[ $found != *"$expected"* ]]; then
    echo "$name: $what: expected \"$expected\" in: $found" >&2
    failures=$((failures + 1))
  fi
}
check_not() {
  local name=$1 what=$2 found=$3 unexpected=$4
  if [[ $found == *"$unexpected"* ]]; then
    echo "$name: $what: did not expect \"$unexpected\" in: $found" >&2
    failures=$((failures + 1))
  fi
}

# Each case: its name, build/run's state, build/test's state (a tree "being built" is locked as
# scripts/test locks it), the tree the app runs from, what the run says of the trees.
cases=(
  "own tree finished, test tree stopped part way|built|configured|run|uses build/run, its own tree"
  "own tree finished, test tree being built|built|being built|run|uses build/run, its own tree"
  "own tree never made, test tree finished|none|built|test|uses build/test, scripts/test's tree, as build/run has not been built"
)
n=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name own tests runs_from says <<<"$entry"
  root=$work/$((++n))
  mkdir -p "$root"
  cp -r "$source_dir/scripts" "$root/scripts"
  case $own in built) built_tree "$root/build/run" ;; esac
  case $tests in
    built) built_tree "$root/build/test" ;;
    configured | "being built") configured_tree "$root/build/test" ;;
  esac
  lock_fd=""
  if [ "$tests" = "being built" ]; then
    exec {lock_fd}>>"$root/build/test/.build.lock"
    flock -n "$lock_fd"
    echo "scripts/test (process 1)" >"$root/build/test/.build.lock"
  fi
  export CMAKE_CALLS=$root/cmake-calls
  : >"$CMAKE_CALLS"
  status=0
  PATH=$stand_ins:$PATH timeout 10 "$root/scripts/run" --demo tab:1 >"$root/out" 2>"$root/err" </dev/null || status=$?
  [ -z "$lock_fd" ] || exec {lock_fd}>&-
  out=$(cat "$root/out") err=$(cat "$root/err") calls=$(cat "$CMAKE_CALLS")
  if ((status != 0)); then
    echo "$name: the run ended with $status" >&2
    failures=$((failures + 1))
  fi
  check "$name" "what ran" "$out" "the app in $runs_from"
  check "$name" "what the run says" "$err" "scripts/run $says"
  check_not "$name" "what the run says" "$err" "building"
  check_not "$name" "what the run says" "$err" "waits"
  check_not "$name" "cmake's calls" "$calls" "cmake -S"
  [ "$runs_from" = test ] || check_not "$name" "cmake's calls" "$calls" "build/test"
done

# While another command builds in build/run, a plain run says how to run beside it in a tree of
# its own; an attached run and a serve, which find each other only in that tree, do not. Each is
# stopped once it has said it waits.
waiter=""
trap 'rm -rf "$work"; [ -z "$waiter" ] || kill -- -"$waiter" 2>/dev/null || true' EXIT
for entry in "scripts/run --demo|BUILD_DIR=" "scripts/run --attach --demo|" "scripts/serve|"; do
  IFS='|' read -r command advice <<<"$entry"
  root=$work/$((++n))
  mkdir -p "$root"
  cp -r "$source_dir/scripts" "$root/scripts"
  built_tree "$root/build/run"
  exec {lock_fd}>>"$root/build/run/.build.lock"
  flock -n "$lock_fd"
  echo "scripts/test (process 1)" >"$root/build/run/.build.lock"
  # A session of its own, so that all it started goes with it.
  PATH=$stand_ins:$PATH setsid $root/$command >/dev/null 2>"$root/err" </dev/null &
  waiter=$!
  deadline=$((SECONDS + 60))
  until grep -q "waits until that build ends" "$root/err" || ((SECONDS > deadline)); do sleep 0.05; done
  kill -- -"$waiter" 2>/dev/null || true
  wait "$waiter" 2>/dev/null || true
  waiter=""
  exec {lock_fd}>&-
  err=$(cat "$root/err")
  check "$command" "what it says" "$err" "build/run is being built by scripts/test (process 1): ${command%% *} waits until that build ends, then uses build/run"
  if [ -n "$advice" ]; then
    check "$command" "what it says" "$err" "give ${command%% *} a tree of its own: BUILD_DIR=$root/build/run-2"
  else
    check_not "$command" "what it says" "$err" "tree of its own"
  fi
done
exit $((failures > 0))
