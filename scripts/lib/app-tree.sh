# Sourced by scripts/run and scripts/serve: builds the given targets of the app in the tree they
# share and sets $build, $bundle and $pictures. After scripts/test its tree (build/test, with the
# sanitizers) already holds them, so nothing needs building; otherwise build/run is made once,
# unoptimised and in unity batches, and only what the targets need is built, then kept between
# runs. BUILD_DIR chooses another tree. Quiet unless something fails.
build_app_targets() {
  local root=$1
  shift
  if [ -n "${BUILD_DIR:-}" ]; then
    build=$BUILD_DIR
  elif [ -f "$root/build/test/build.ninja" ]; then
    build=$root/build/test
  else
    build=$root/build/run
  fi
  mkdir -p "$build"
  if [ ! -f "$build/build.ninja" ]; then
    local launcher=()
    if command -v ccache >/dev/null; then
      launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    if ! cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug \
         -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O0" -DCMAKE_C_FLAGS_DEBUG="-g1 -O0" \
         -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 -DVELQO_BENCH=OFF >"$build/configure.log" 2>&1; then
      cat "$build/configure.log" >&2
      return 1
    fi
  fi
  if ! cmake --build "$build" --target "$@" >"$build/run-build.log" 2>&1; then
    cat "$build/run-build.log" >&2
    return 1
  fi
  bundle=$build/app/bundle
  pictures=$build/app/demo-pictures
  # A tree built with the sanitizers runs as scripts/test runs its tests; leaks of a run are
  # the tests' business.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
}
