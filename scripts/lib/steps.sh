# Steps of the build and test scripts, sourced by them. Each step's whole output goes to the log file
# named by $STEPS_LOG; the terminal shows one line per step, with how far a build or a test run has
# come (on a terminal updated in place, elsewhere a line at every tenth of the way), and on failure
# the errors, the failing tests' output and where the log is.
#
#   STEPS_LOG=build/x.log; steps_start
#   step "configure debug" cmake --preset debug
#   build_step "build debug" cmake --build --preset debug -j "$(build_jobs)"
#   test_step "test debug" ctest --preset debug -j "$(build_jobs)"

# The number of build jobs: $JOBS when set, else the number of cores.
build_jobs() {
  local jobs=${JOBS:-}
  if [ -z "$jobs" ]; then
    nproc 2>/dev/null || echo 2
  elif [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
    echo "$jobs"
  else
    echo "JOBS must be a whole number of build jobs, 1 or more; got '$jobs'" >&2
    exit 2
  fi
}

# Starts the log afresh; with --append, adds to the log of the script that called this one.
steps_start() {
  mkdir -p "$(dirname "$STEPS_LOG")"
  if [ "${1:-}" != --append ]; then : >"$STEPS_LOG"; fi
  _steps_tty=0
  if [ -t 2 ]; then _steps_tty=1; fi
}

_steps_elapsed() {
  local s=$(($(date +%s) - $1))
  if [ "$s" -ge 60 ]; then echo "$((s / 60)) min $((s % 60)) s"; else echo "$s s"; fi
}

# Runs "$@" with its output going to the log, the lines of it read by the awk program $1 (which
# prints the progress, with the step's title in `title`, on the standard error). Returns the command's status.
_steps_run() {
  local program=$1 title=$2
  shift 2
  printf '\n==== %s: %s\n' "$title" "$*" >>"$STEPS_LOG"
  set +e
  "$@" 2>&1 | tee -a "$STEPS_LOG" | awk -v title="$title" -v tty="$_steps_tty" "$program" >&2
  local status=${PIPESTATUS[0]}
  set -e
  return "$status"
}

# A line of progress: rewritten in place on a terminal, else printed when it has moved on a tenth.
_STEPS_AWK_SHOW='
function show(text, fraction) {
  if (tty) { printf "\r\033[K  %s: %s", title, text; fflush(); shown = 1; return }
  if (int(fraction * 10) > tenth) { tenth = int(fraction * 10); printf "  %s: %s\n", title, text; fflush() }
}
function clear() { if (tty && shown) { printf "\r\033[K"; fflush(); shown = 0 } }
BEGIN { tenth = 0 }
'

# The build's percentage: "[ 45%]" (Makefiles) or "[12/345]" (Ninja).
_STEPS_AWK_BUILD="$_STEPS_AWK_SHOW"'
match($0, /^\[ *[0-9]+%\]/) { p = substr($0, 2, RLENGTH - 3) + 0 }
match($0, /^\[[0-9]+\/[0-9]+\]/) { split(substr($0, 2, RLENGTH - 2), n, "/"); p = int(100 * n[1] / n[2]) }
p > best { best = p; show(best "%", best / 100) }
END { clear() }
'

# The tests run so far, each failing test with its output as it comes, and the summary at the end
# (which names the skipped ones).
_STEPS_AWK_TEST="$_STEPS_AWK_SHOW"'
/^ *[0-9]+\/[0-9]+ Test +#[0-9]+:/ {
  split($1, n, "/"); done = n[1]; total = n[2]
  skipped += ($0 ~ /\*\*\*Skipped/)
  failing = ($0 !~ / Passed / && $0 !~ /\*\*\*Skipped/)
  if (failing) { failed++; clear(); print }
  show(done "/" total (failed ? ", " failed " failed" : "") (skipped ? ", " skipped " skipped" : ""), done / total)
  next
}
/^ *Start +[0-9]+:/ { failing = 0; next }
/tests passed, .* tests failed out of|No tests were found/ { summary = 1; failing = 0; clear() }
summary || failing { print; fflush() }
END { clear() }
'

# A step with no progress to show (configuring), and a build with its percentage.
step() { _steps_step '{ lines++ }' "$@"; }
build_step() { _steps_step "$_STEPS_AWK_BUILD" "$@"; }

_steps_step() {
  local program=$1 title=$2
  shift 2
  local start
  start=$(date +%s)
  if _steps_run "$program" "$title" "$@"; then
    echo "  $title: done in $(_steps_elapsed "$start")" >&2
  else
    _steps_failed "$title"
  fi
}

test_step() {
  local title=$1
  shift
  local start
  start=$(date +%s)
  if _steps_run "$_STEPS_AWK_TEST" "$title" "$@"; then
    echo "  $title: done in $(_steps_elapsed "$start")" >&2
  else
    echo "$title failed; the whole output is in $STEPS_LOG" >&2
    exit 1
  fi
}

# The errors of the failed step (or the end of its output) and where the rest is; ends the script.
_steps_failed() {
  local title=$1 output errors
  echo "$title failed:" >&2
  output=$(sed -n '/^==== '"$title"': /,$p' "$STEPS_LOG" | tail -n +2)
  # The compiler's, linker's and CMake's errors with the lines that explain them, else the end.
  errors=$(grep -E -A 4 -m 20 ': (fatal )?error|undefined reference|CMake Error|\*\*\* ' <<<"$output" || true)
  if [ -n "$errors" ]; then
    echo "$errors" >&2
  else
    tail -n 30 <<<"$output" >&2
  fi
  echo "the whole output is in $STEPS_LOG" >&2
  exit 1
}
