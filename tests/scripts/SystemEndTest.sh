#!/usr/bin/env bash
# The real game ended by a signal right after a first start has installed
# the supplied jigsaws: the next start installs nothing. SIGTERM ends it the
# orderly way (status 143, the data folder's lock let go); SIGKILL shows that
# the installation was stored when it completed, not only at the close.
set -u
game=$1
if [[ ! -x $game ]]; then
  echo "the game is not built: nothing to start"
  exit 77
fi
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tessellora-system-end.XXXXXX")
pid=0
cleanup() {
  [[ $pid != 0 ]] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null TESSELLORA_STARTUP_PROBE=1
# The online services reach nothing: nothing listens there.
export TESSELLORA_MAILBOX_URL=http://127.0.0.1:9 TESSELLORA_NEWS_URL=http://127.0.0.1:9
complete='message "Jigsaw installation complete.'

# Waits for the line in the log while the game runs; a generous bound for a
# busy machine, never a measure of speed.
wait_for_line() {
  for _ in $(seq 1200); do
    grep -q "$1" "$2" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}

# The library's jigsaws with their times of change, to the nanosecond.
jigsaw_times() {
  stat -c '%n %y' "$1"/Jigsaws/*.jsm 2>/dev/null | sort
}

for signal in TERM KILL; do
  data=$work/$signal
  mkdir -p "$data"
  TESSELLORA_DATA=$data TESSELLORA_STARTUP_PROBE_STAY_MS=600000 "$game" 2>"$data.first.log" &
  pid=$!
  if ! wait_for_line "$complete" "$data.first.log"; then
    cat "$data.first.log"
    fail "$signal: the first start did not install the jigsaws"
    continue
  fi
  kill "-$signal" "$pid"
  wait "$pid" 2>/dev/null
  status=$?
  pid=0
  if [[ $signal == TERM ]]; then
    [[ $status == 143 ]] || fail "SIGTERM: exit status $status, not 143"
    [[ ! -e $data/Running.lock ]] || fail "SIGTERM: the data folder's lock was left behind"
  fi
  before=$(jigsaw_times "$data")
  [[ -n $before ]] || fail "$signal: no jigsaw was installed"

  # The next start stays past its first tick, when an installation would begin.
  TESSELLORA_DATA=$data TESSELLORA_STARTUP_PROBE_STAY_MS=3000 timeout 120 "$game" 2>"$data.second.log"
  status=$?
  [[ $status == 0 ]] || { cat "$data.second.log"; fail "$signal: the next start ended with status $status"; }
  grep -q "$complete" "$data.second.log" && fail "$signal: the next start installed the jigsaws again"
  [[ $(jigsaw_times "$data") == "$before" ]] || fail "$signal: the next start wrote the jigsaws again"
done

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "ok"
