#!/usr/bin/env bash
# The build and test scripts take their job count from TESSELLORA_JOBS, every
# core by default, and refuse a count that is not a whole number of at least 1.
set -u
root=$1
failures=0

jobs_for() {
  local setting=()
  [[ -n "$1" ]] && setting=("TESSELLORA_JOBS=$1")
  env -u TESSELLORA_JOBS "${setting[@]}" bash -c 'source "$0/scripts/jobs" && echo "$jobs"' "$root" 2>/dev/null
}

expect() {
  local value=$1 wanted=$2 got
  got=$(jobs_for "$value")
  if [[ "$got" != "$wanted" ]]; then
    echo "TESSELLORA_JOBS='$value' gave '$got', not '$wanted'"
    failures=$((failures + 1))
  fi
}

expect "" "$(nproc)"
expect 1 1
expect 3 3
expect 12 12
for bad in 0 -2 x 2x " 3"; do
  expect "$bad" ""
done
for script in build test; do
  if ! grep -q -- '--parallel "$jobs"' "$root/scripts/$script"; then
    echo "scripts/$script does not pass the job limit on"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
