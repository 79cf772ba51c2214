# Sourced by scripts/test and scripts/lib/app-tree.sh: one command at a time configures and
# builds in a tree (two ninjas in one tree compile the same objects at once, and one's link
# misses what the other is writing). The lock is an flock on .build.lock in the tree, which
# names its holder; it goes with the holder's process, however that ends, and with what that
# started to build (cmake and ninja hold it too: the holder's shell killed alone leaves the tree
# locked until its build has ended). The holder keeps its build's last ninja step in
# .build-progress there, for the commands that wait.
#   lock_build_tree BUILD SHOWN   takes the lock of the tree BUILD (SHOWN in messages), first
#                                 saying whose build it waits for when another holds it, then
#                                 every 30 s that it still waits, with that build's step and
#                                 how to build beside it in a tree of its own (BUILD_DIR),
#                                 unless build_tree_fixed=1 says the command needs this tree
#   unlock_build_tree             lets it go, before anything long-lived starts from the shell
#   note_build_progress BUILD     passes ninja's output from standard input on, keeping its
#                                 last "[n/N]" in BUILD/.build-progress (on a terminal, its
#                                 steps are shown on one line rewritten in place, as ninja does)
#   keep_build_step BUILD DONE TOTAL   keeps that step for the commands that wait
source "$(dirname "${BASH_SOURCE[0]}")/terminal.sh"
build_wait_note_seconds=30

lock_build_tree() {
  local build=$1 shown=$2 lock=$1/.build.lock holder command=scripts/${0##*/} waited=0
  mkdir -p "$build"
  exec {build_lock_fd}>>"$lock"
  if ! flock -n "$build_lock_fd"; then
    holder=$(cat "$lock" 2>/dev/null || true)
    local beside=""
    if ((!${build_tree_fixed:-0})); then
      beside="to run beside it, give $command a tree of its own: BUILD_DIR=$(own_build_tree "$build") $command ..."
    fi
    say "$shown is being built by ${holder:-another command}: $command waits until that build ends, then uses $shown${beside:+ ($beside)}"
    until flock -w "$build_wait_note_seconds" "$build_lock_fd"; do
      waited=$((waited + build_wait_note_seconds))
      say "$command still waits for the build in $shown ($(build_step "$build"), $((waited / 60)) min $((waited % 60)) s waited)${beside:+; $beside}"
    done
  fi
  echo "$command (process $$)" >"$lock"
  rm -f "$build/.build-progress"
}

unlock_build_tree() {
  exec {build_lock_fd}>&-
}

# A tree for a command that does not wait for BUILD: build/run for scripts/run and scripts/serve
# (unless it is BUILD), else BUILD's name with "-2".
own_build_tree() {
  local build=$1 root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  case "${0##*/}" in
    run | serve) [ "$build" = "$root/build/run" ] || { echo "$root/build/run"; return; } ;;
  esac
  echo "$build-2"
}

# How far the build holding BUILD's lock has come, as its ninja counts its steps.
build_step() {
  local step=""
  [ -f "$1/.build-progress" ] && read -r step <"$1/.build-progress"
  if [[ $step =~ ^([0-9]+)/([0-9]+)$ ]]; then
    echo "step ${BASH_REMATCH[1]} of ${BASH_REMATCH[2]}, $((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))%"
  else
    echo "no step done yet"
  fi
}

keep_build_step() {
  printf '%s/%s\n' "$2" "$3" >"$1/.build-progress"
}

note_build_progress() {
  local build=$1 line in_place=0 width=${COLUMNS:-80}
  while IFS= read -r line; do
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\  ]]; then
      # "[0/N]" is ninja's check of the source folders, no step of the build.
      ((BASH_REMATCH[1] == 0)) || keep_build_step "$build" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
      if [ -t 1 ]; then
        printf '\r\033[K%s' "${line:0:width-1}"
        in_place=1
        continue
      fi
    elif ((in_place)); then
      printf '\r\033[K'
      in_place=0
    fi
    printf '%s\n' "$line"
  done
  if ((in_place)); then echo; fi
}
