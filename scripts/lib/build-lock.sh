# Sourced by scripts/test and scripts/lib/app-tree.sh: one command at a time configures and
# builds in a tree (two ninjas in one tree compile the same objects at once, and one's link
# misses what the other is writing). The lock is an flock on .build.lock in the tree, which
# names its holder; it goes with the holder's process, however that ends.
#   lock_build_tree BUILD SHOWN   takes the lock of the tree BUILD (SHOWN in messages), first
#                                 saying whose build it waits for when another holds it
#   unlock_build_tree             lets it go, before anything long-lived starts from the shell
lock_build_tree() {
  local build=$1 shown=$2 lock=$1/.build.lock holder
  mkdir -p "$build"
  exec {build_lock_fd}>>"$lock"
  if ! flock -n "$build_lock_fd"; then
    holder=$(cat "$lock" 2>/dev/null || true)
    echo "$shown is being built by ${holder:-another command}: scripts/${0##*/} waits until that build ends, then uses $shown" >&2
    flock "$build_lock_fd"
  fi
  echo "scripts/${0##*/} (process $$)" >"$lock"
}

unlock_build_tree() {
  exec {build_lock_fd}>&-
}
