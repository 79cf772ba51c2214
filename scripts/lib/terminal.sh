# Sourced (through scripts/lib/packages.sh) by scripts/test, scripts/run, scripts/serve and
# scripts/fuzz: what they do about the terminal they run in. One started in its terminal's
# background (`scripts/serve &`) is never stopped by that terminal: it and all it starts ignore
# SIGTTOU, with which a terminal set to stop its background's output (stty tostop) would stop
# them at their first line, and what they start reads no terminal (apt, the builds: their
# standard input is /dev/null, given where they are started).
#   say TEXT...   one line on standard error
trap '' TTOU

# On a terminal the line starts at the start of a line, whatever stands there (the progress of
# a build drawn in place), and ends with a carriage return as well as a line feed: a program in
# the foreground may hold the terminal raw, where a line feed alone leaves the next line to
# start where this one ended.
say() {
  if [ -t 2 ]; then
    printf '\r\033[K%s\r\n' "$*" >&2
  else
    printf '%s\n' "$*" >&2
  fi
}
