#!/usr/bin/env bash
# Runs the window tests that need a real window manager: a display of its own
# (Xvfb) with openbox on it, the tests of suites "UnderWindowManager*" (named
# DISABLED_*, so the offscreen runs leave them out) on the xcb platform.
# Never skips: a missing tool fails with its name.
#   WindowManagerTest.sh <app_tests binary> [more gtest arguments]
# (a --gtest_filter among them replaces the script's own).
set -u
tests=${1:?usage: WindowManagerTest.sh <app_tests binary> [gtest arguments]}
shift

fail() {
  echo "WindowManagerTest: $*" >&2
  exit 1
}

for tool in Xvfb openbox xprop xdotool; do
  command -v "$tool" >/dev/null || fail "'$tool' is missing; scripts/install-deps installs it"
done
[[ -x "$tests" ]] || fail "no test program at '$tests'"

work=$(mktemp -d "${TMPDIR:-/tmp}/tessellora-wm-XXXXXX") || fail "no temporary folder"
xvfb_pid=""
wm_pid=""
cleanup() {
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Xvfb picks a free display and writes its number to the pipe once it listens.
mkfifo "$work/display" || fail "no pipe for the display number"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
display=""
read -r -t 20 display <"$work/display" || true
[[ -n "$display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display"
for _ in $(seq 1 100); do
  xprop -root >/dev/null 2>&1 && break
  sleep 0.1
done
xprop -root >/dev/null 2>&1 || fail "display $DISPLAY does not answer: $(cat "$work/xvfb.log")"

# openbox has taken the screen once the root window names its check window.
# Its own settings folder: the installed defaults, never a developer's own.
XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
managed=""
for _ in $(seq 1 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    managed=1
    break
  fi
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n "$managed" ]] || fail "openbox did not take the screen $DISPLAY: $(cat "$work/openbox.log")"

mkdir "$work/data"
QT_QPA_PLATFORM=xcb TESSELLORA_DATA="$work/data" ALSOFT_DRIVERS=null \
  "$tests" --gtest_also_run_disabled_tests --gtest_filter='UnderWindowManager*.DISABLED_*' "$@" \
  2>&1 | tee "$work/tests.log"
status=${PIPESTATUS[0]}
# A filter that matches nothing passes in GoogleTest: here it is a failure.
grep -q '^\[  PASSED  \] [1-9]' "$work/tests.log" || [[ $status -ne 0 ]] ||
  fail "no test under the window manager ran"
exit "$status"
