#!/usr/bin/env bash
# Runs the window tests that need a real window manager, the tests of suites
# "UnderWindowManager*" (named DISABLED_*, so the offscreen runs leave them
# out) on the xcb platform, under each window manager in turn: openbox, then
# xfwm4 without and with its compositor (xfwm4 inside a session bus of its
# own). Each gets a display of its own (Xvfb). Every test runs in a process
# of its own with a time-out far above its time, so a test that hangs fails
# at once with its name. Never skips: a missing tool fails with its name.
#   WindowManagerTest.sh <app_tests binary> [more gtest arguments]
# (a --gtest_filter among them replaces the script's own).
# TESSELLORA_WINDOW_MANAGERS names some of them (e.g. "openbox"), so that
# CTest can run the managers side by side.
set -u

# Far above the few seconds a test takes on a busy machine.
readonly TestTimeoutSeconds=120
readonly WindowManagers=(openbox xfwm4 xfwm4-compositor)

fail() {
  echo "WindowManagerTest: $*" >&2
  exit 1
}

# Starts the display and the window manager, then runs each test in turn.
#   runUnder <window manager> <app_tests binary> [gtest arguments]
runUnder() {
  local wm=$1 tests=$2
  shift 2
  local filter='UnderWindowManager*.DISABLED_*'
  local arguments=()
  for argument in "$@"; do
    case $argument in
      --gtest_filter=*) filter=${argument#--gtest_filter=} ;;
      *) arguments+=("$argument") ;;
    esac
  done

  work=$(mktemp -d "${TMPDIR:-/tmp}/tessellora-wm-XXXXXX") || fail "no temporary folder"
  xvfb_pid=""
  wm_pid=""
  trap cleanup EXIT
  trap 'exit 1' INT TERM

  # Xvfb picks a free display and writes its number to the pipe once it listens.
  mkfifo "$work/display" || fail "no pipe for the display number"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local display=""
  read -r -t 20 display <"$work/display" || true
  [[ -n "$display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$display"
  for _ in $(seq 1 100); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.1
  done
  xprop -root >/dev/null 2>&1 || fail "display $DISPLAY does not answer: $(cat "$work/xvfb.log")"

  # Its own settings folder: the installed defaults, never a developer's own.
  case $wm in
    openbox) XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
    xfwm4) NO_AT_BRIDGE=1 XDG_CONFIG_HOME="$work/config" xfwm4 --compositor=off >"$work/wm.log" 2>&1 & ;;
    xfwm4-compositor) NO_AT_BRIDGE=1 XDG_CONFIG_HOME="$work/config" xfwm4 --compositor=on >"$work/wm.log" 2>&1 & ;;
    *) fail "no window manager '$wm'" ;;
  esac
  wm_pid=$!
  # The window manager has taken the screen once the root window names its check window.
  local managed=""
  for _ in $(seq 1 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      managed=1
      break
    fi
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -n "$managed" ]] || fail "$wm did not take the screen $DISPLAY: $(cat "$work/wm.log")"

  local names
  names=$("$tests" --gtest_also_run_disabled_tests --gtest_filter="$filter" --gtest_list_tests) ||
    fail "$tests does not list its tests"
  local suite="" ran=0 failed=()
  while IFS= read -r line; do
    if [[ $line != " "* ]]; then
      suite=${line%%[[:space:]]*}
      continue
    fi
    local name="$suite${line#  }"
    name=${name%%[[:space:]]*}
    ran=$((ran + 1))
    mkdir "$work/data-$ran"
    echo "== $wm: $name"
    QT_QPA_PLATFORM=xcb TESSELLORA_DATA="$work/data-$ran" ALSOFT_DRIVERS=null \
      timeout -k 5 "$TestTimeoutSeconds" "$tests" --gtest_also_run_disabled_tests \
      --gtest_filter="$name" "${arguments[@]}" 2>&1
    local status=$?
    if [[ $status -eq 124 || $status -eq 137 ]]; then
      echo "WindowManagerTest: $wm: $name did not end within $TestTimeoutSeconds s" >&2
      failed+=("$name (time-out)")
    elif [[ $status -ne 0 ]]; then
      failed+=("$name")
    fi
  done <<<"$names"
  # A filter that matches nothing passes in GoogleTest: here it is a failure.
  [[ $ran -gt 0 ]] || fail "no test under $wm ran"
  if [[ ${#failed[@]} -gt 0 ]]; then
    echo "WindowManagerTest: $wm: failed:" >&2
    printf '  %s\n' "${failed[@]}" >&2
    return 1
  fi
  echo "WindowManagerTest: $wm: $ran tests passed"
}

cleanup() {
  [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

# One window manager's run, inside the session bus xfwm4 needs.
if [[ ${1:-} == --under ]]; then
  shift
  runUnder "$@"
  exit
fi

tests=${1:?usage: WindowManagerTest.sh <app_tests binary> [gtest arguments]}
shift
for tool in Xvfb openbox xfwm4 dbus-run-session xprop xdotool timeout; do
  command -v "$tool" >/dev/null || fail "'$tool' is missing; scripts/install-deps installs it"
done
[[ -x "$tests" ]] || fail "no test program at '$tests'"

read -r -a managers <<<"${TESSELLORA_WINDOW_MANAGERS:-${WindowManagers[*]}}"
((${#managers[@]} > 0)) || fail "no window manager named"
status=0
for wm in "${managers[@]}"; do
  if [[ $wm == xfwm4* ]]; then
    dbus-run-session -- bash "$0" --under "$wm" "$tests" "$@" || status=1
  else
    bash "$0" --under "$wm" "$tests" "$@" || status=1
  fi
done
exit "$status"
