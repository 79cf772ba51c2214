# Sourced by scripts/serve and scripts/run: a scripts/serve holds, from its start to its end, an
# flock on .serve-BASE.lock in its tree (BASE its first port, $demo_base_port unless given),
# whose first line names it and whose second says what it does: "building" (the packages, the
# wait for the tree, the build), then "starting" once its servers start, or "build failed" as it
# ends on a failed build. What the servers print goes on to serve-BASE.out there too, "ready"
# once they serve. By these a `scripts/run --attach` tells a serve that is on its way to those
# ports from none, and one that ended on a failed build. The servers of either command, on
# whichever ports, point the app at themselves through the bundle app/bundle-ports-BASE they
# write in the tree: the default ports take the same way as any others.
#   hold_serve_lock BUILD SHOWN BASE HOLDER   (scripts/serve) takes the lock of the tree BUILD
#                                       (SHOWN in messages) as HOLDER; fails, saying whose it
#                                       is, while another serve holds it
#   note_serve_stage STAGE              (scripts/serve) says what it does now
#   serve_output_to_log                 (scripts/serve) sends standard output on to the log too
#   serve_on_its_way BUILD BASE         (scripts/run) whether a serve holds the lock, its
#                                       process still there (the build it started holds the
#                                       lock too, the serve killed); sets $serve_holder and
#                                       $serve_stage, those of the last serve when none holds
#                                       it, and $serve_ready (1 once its servers said ready)
demo_base_port=18081
serve_lock_wait_seconds=5

hold_serve_lock() {
  local build=$1 shown=$2 base=$3
  serve_lock=$build/.serve-$base.lock
  serve_log=$build/serve-$base.out
  serve_holder=$4
  mkdir -p "$build"
  exec {serve_lock_fd}>>"$serve_lock"
  # A run looking whether a serve is on its way holds the lock shared for a moment.
  if ! flock -x -w "$serve_lock_wait_seconds" "$serve_lock_fd"; then
    local holder
    holder=$(head -n 1 "$serve_lock" 2>/dev/null || true)
    say "${holder:-another scripts/serve} serves ports $base to $((base + 4)) from $shown, or is on its way" \
      "to: stop it first, or serve other ports (--ports P)"
    return 1
  fi
  : >"$serve_log"
  note_serve_stage building
}

read_serve_stage() {
  serve_holder="" serve_stage=""
  { read -r serve_holder && read -r serve_stage; } <"$1" || true
  serve_holder=${serve_holder:-a scripts/serve}
}

note_serve_stage() {
  printf '%s\n%s\n' "$serve_holder" "$1" >"$serve_lock"
}

serve_output_to_log() {
  exec > >(tee -a "$serve_log")
}

serve_on_its_way() {
  local lock=$1/.serve-$2.lock fd held=1
  serve_holder="" serve_stage="" serve_ready=0
  { exec {fd}<"$lock"; } 2>/dev/null || return 1
  ! flock -s -n "$fd" || held=0
  exec {fd}>&-
  read_serve_stage "$lock"
  ((held)) || return 1
  if [[ $serve_holder =~ \(process\ ([0-9]+)\)$ ]] && ! process_alive "${BASH_REMATCH[1]}"; then
    # It may have said how it ended after the first look: its last word is in the file now.
    read_serve_stage "$lock"
    return 1
  fi
  if grep -qx ready "$1/serve-$2.out" 2>/dev/null; then serve_ready=1; fi
  return 0
}
