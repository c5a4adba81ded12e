#!/usr/bin/env bash
# The real game in play ended the ways a session's end sends signals: a
# logout sends SIGTERM and SIGHUP together (and INT with HUP, HUP before
# TERM): one end, the game and the settings saved, the status of one of
# them. The same signal again ends at once, the last save whole and the next
# start free to begin. A SIGHUP the game was started to ignore (nohup) leaves
# it playing.
#   LogoutSignalsTest.sh <game> <resources folder>
set -u
source "$(dirname "$0")/RealGameOnX.sh"

saved_game() {
  echo "$1/Jigsaws/$jigsaw.jss"
}

# A game in play with pieces moved and the ghost picture off.
play() {
  local data=$1
  start_game "$data"
  open_jigsaw || give_up "the jigsaw did not open: $(cat "$data.log")"
  xdotool key ctrl+g
  move_pieces || fail "$data: no piece moved"
}

# Checks an orderly end: the status (128 + one of the signals sent), the
# lock, the game and the setting saved.
check_saved_end() {
  local data=$1 row=$2
  shift 2
  wait_for_game
  local expected=" $* "
  [[ $expected == *" $status "* ]] || { cat "$data.log"; fail "$row: exit status $status, not one of$expected"; }
  [[ ! -e $data/Running.lock ]] || fail "$row: the data folder's lock was left behind"
  [[ -f $(saved_game "$data") ]] || fail "$row: the game was not saved"
  [[ $(setting "$data" Ghost) == 0 ]] || fail "$row: the settings were not saved"
}

status_of() {
  echo $((128 + $(kill -l "$1")))
}

install_jigsaw
start_display

# Signals sent together, as a logout sends them: one end, whichever the
# system hands over first.
for row in TERM+HUP INT+HUP HUP+TERM; do
  first=${row%+*}
  second=${row#*+}
  fresh_data "$first-$second"
  data=$work/$first-$second
  play "$data"
  kill "-$first" "$pid"
  kill "-$second" "$pid"
  check_saved_end "$data" "$row" "$(status_of "$first")" "$(status_of "$second")"
done

# The same signal twice ends at once: whatever it cut short, the next start
# resumes the game from a whole save, and no lock holds it back.
data=$work/TERM-HUP
start_game "$data"
open_jigsaw || give_up "the saved game did not open: $(cat "$data.log")"
board_picture "$work/earlier.png"
move_pieces || fail "repeated TERM: no piece moved"
kill -TERM "$pid"
kill -TERM "$pid"
wait_for_game
[[ $status == 143 ]] || fail "repeated TERM: exit status $status, not 143"

# The next start, under nohup: the terminal's hang-up leaves the game
# playing; SIGTERM still ends it in order.
TESSELLORA_DATA=$data nohup "$game" </dev/null >"$data.log" 2>&1 &
pid=$!
wait_until "grep -q 'startup probe: first paint' '$data.log'" || give_up "the game did not start under nohup"
grep -q 'already running' "$data.log" && fail "repeated TERM: the next start found the data folder taken"
open_jigsaw || fail "repeated TERM: the saved game did not open: $(cat "$data.log")"
board_picture "$work/resumed.png"
# The last save written whole: the game from before, or the one the second
# signal did not cut short.
[[ $(pixels_differing "$work/earlier.png" "$work/resumed.png") == 0 ||
  $(pixels_differing "$work/moved.png" "$work/resumed.png") == 0 ]] ||
  fail "repeated TERM: the resumed game is neither the earlier save nor the one in play"
grep -q 'startup probe: message' "$data.log" &&
  fail "repeated TERM: a message at the next start: $(grep 'startup probe: message' "$data.log")"
ls "$data/Jigsaws" | grep -q '~tessellora~' && fail "repeated TERM: a temporary file was left"
kill -HUP "$pid"
sleep 1
if kill -0 "$pid" 2>/dev/null; then
  kill -TERM "$pid"
  check_saved_end "$data" "nohup, then TERM" 143
else
  wait_for_game
  fail "nohup: SIGHUP ended the game (status $status)"
fi

finish
