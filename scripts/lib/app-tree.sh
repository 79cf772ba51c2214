# Sourced by scripts/run and scripts/serve: installs the missing Debian packages, builds the
# given targets of the app in the tree they share and sets $build, $bundle and $pictures (a
# failed build sets $build_failed to 1 and returns 1, after its log's lines). Their
# tree is build/run, made once, unoptimised and in unity batches, where only what the targets
# need is built, then kept between runs. Until it has been made, scripts/test's tree (build/test,
# with the sanitizers) stands in for it: once built it holds the targets too. BUILD_DIR chooses
# another tree. While another command builds in the tree (scripts/test in build/test), it waits
# for that build to end and says so, and every 30 s how far that build has come. A build that
# has work to do says so in one line (what, where, its log) and shows its progress on standard
# error; one with nothing to do says nothing.
#   build_app_targets ROOT WHAT TARGET...
#   build_targets_in_chosen_tree ROOT WHAT TARGET...   the same in the tree choose_build_tree set
source "$(dirname "${BASH_SOURCE[0]}")/packages.sh"
source "$(dirname "${BASH_SOURCE[0]}")/build-lock.sh"

# Ninja's "[n/N] ..." lines, from standard input, as progress on standard error, after the line
# ANNOUNCEMENT (when not empty) before the first: one line rewritten in place on a terminal,
# else a line at every tenth of the way and at least once a minute while steps end; each step is
# kept for commands waiting for the tree BUILD. Every line goes on to standard output (the log).
# Ninja's "[0/N]" (the check of the source folders that every build makes) is no work.
#   show_build_progress BUILD ANNOUNCEMENT
show_build_progress() {
  local build=$1 announcement=$2 line done total=0 shown=-1 width=${COLUMNS:-80} progressed=0 told=$SECONDS
  while IFS= read -r line; do
    printf '%s\n' "$line"
    [[ $line =~ ^\[([1-9][0-9]*)/([0-9]+)\]\ (.*) ]] || continue
    if [ -n "$announcement" ]; then
      say "$announcement"
      announcement=""
    fi
    done=${BASH_REMATCH[1]}
    ((BASH_REMATCH[2] == total)) || shown=-1
    total=${BASH_REMATCH[2]}
    keep_build_step "$build" "$done" "$total"
    progressed=1
    if [ -t 2 ]; then
      line="[$done/$total] ${BASH_REMATCH[3]}"
      printf '\r\033[K%s' "${line:0:width-1}" >&2
    elif ((done * 10 / total > shown || SECONDS - told >= 60)); then
      shown=$((done * 10 / total))
      told=$SECONDS
      printf '[%d/%d] %d%%\n' "$done" "$total" $((done * 100 / total)) >&2
    fi
  done
  if ((progressed)) && [ -t 2 ]; then printf '\r\n' >&2; fi
}

# Sets $build: BUILD_DIR when given; else build/run once it has been configured, finished or
# not (a build there that was stopped goes on there, whatever build/test holds); else build/test
# once scripts/test has configured it; else build/run, to be made. With both trees there, says
# which it uses.
#   choose_build_tree ROOT
choose_build_tree() {
  local root=$1 command=scripts/${0##*/}
  local own=$root/build/run tests=$root/build/test
  if [ -n "${BUILD_DIR:-}" ]; then
    build=$BUILD_DIR
  elif [ -f "$own/build.ninja" ]; then
    build=$own
    [ ! -f "$tests/build.ninja" ] || say "$command uses build/run, its own tree (build/test is scripts/test's)"
  elif [ -f "$tests/build.ninja" ]; then
    build=$tests
    say "$command uses build/test, scripts/test's tree, as build/run has not been built" \
      "(BUILD_DIR=$own $command ... builds it)"
  else
    build=$own
  fi
}

build_app_targets() {
  choose_build_tree "$1"
  build_targets_in_chosen_tree "$@"
}

build_targets_in_chosen_tree() {
  local root=$1 what=$2
  shift 2
  install_missing_packages "$root"
  local log=$build/run-build.log
  local shown_build=${build#"$root"/} shown_log=${log#"$root"/}
  lock_build_tree "$build" "$shown_build"
  local announcement="building $what in $shown_build (log: $shown_log)"
  if [ ! -f "$build/build.ninja" ]; then
    say "building $what in $shown_build; the first build takes minutes (log: $shown_log)"
    announcement=""
    local launcher=()
    if command -v ccache >/dev/null; then
      launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    if ! cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug \
         -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O0" -DCMAKE_C_FLAGS_DEBUG="-g1 -O0" \
         -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 -DVELQO_BENCH=OFF </dev/null >"$log" 2>&1; then
      cat "$log" >&2
      build_failed=1
      unlock_build_tree
      return 1
    fi
  else
    : >"$log"
  fi
  if ! cmake --build "$build" --target "$@" </dev/null 2>&1 | show_build_progress "$build" "$announcement" >>"$log"; then
    cat "$log" >&2
    say "the build failed (its log: $shown_log)"
    build_failed=1
    unlock_build_tree
    return 1
  fi
  unlock_build_tree
  bundle=$build/app/bundle
  pictures=$build/app/demo-pictures
  # A tree built with the sanitizers runs as scripts/test runs its tests; leaks of a run are
  # the tests' business.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
}
