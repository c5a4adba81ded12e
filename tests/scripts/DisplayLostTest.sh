#!/usr/bin/env bash
# The real game on an X server of its own, and the X server ended under it
# (a crash, a dropped remote link): the game in play and the settings are
# saved as a signal's end saves them, the data folder is let go and the game
# ends with status 69, without a crash. The next start resumes the game with
# every piece where it was. The same on the opening screen: the settings kept.
#   DisplayLostTest.sh <game> <resources folder>
set -u
source "$(dirname "$0")/RealGameOnX.sh"

displayLost=69

# Ends the display under the game; checks how the game ended.
lose_display() {
  local data=$1 row=$2
  end_display
  wait_for_game
  [[ $status == "$displayLost" ]] || { cat "$data.log"; fail "$row: exit status $status, not $displayLost"; }
  grep -q 'The display has gone' "$data.log" || fail "$row: the log does not say the display has gone"
  [[ ! -e $data/Running.lock ]] || fail "$row: the data folder's lock was left behind"
}

install_jigsaw

# In play: pieces moved and the ghost picture switched off, then no display.
fresh_data play
data=$work/play
start_display
start_game "$data"
open_jigsaw || give_up "the jigsaw did not open: $(cat "$data.log")"
xdotool key ctrl+g
move_pieces || fail "in play: no piece moved"
board_picture "$work/before.png"
lose_display "$data" "in play"
[[ $(setting "$data" Ghost) == 0 ]] || fail "in play: the ghost picture's setting was not saved"
[[ -f $data/Jigsaws/$jigsaw.jss ]] || fail "in play: the game was not saved"

# The next start resumes the game as it was shown.
start_display
start_game "$data"
grep -q 'already running' "$data.log" && fail "the next start found the data folder taken"
open_jigsaw || give_up "the saved game did not open: $(cat "$data.log")"
board_picture "$work/after.png"
differing=$(pixels_differing "$work/before.png" "$work/after.png")
[[ $differing == 0 ]] || fail "the resumed board differs from the one before the display went ($differing pixels)"

# Back on the opening screen (the game saved), the sound switched off from
# the Options menu, then no display: the setting is kept.
xdotool mousemove 22 40 click 1
wait_until "! xdotool search --name '^Green valley' >/dev/null 2>&1" || fail "the game did not leave play"
[[ $(setting "$data" Sound) != 0 ]] || fail "the sound was off before it was switched off"
xdotool key alt+o
sleep 0.5
xdotool key s
sleep 0.5
lose_display "$data" "on the opening screen"
[[ $(setting "$data" Sound) == 0 ]] || fail "on the opening screen: the sound's setting was not saved"
grep -q 'startup probe: message' "$data.log" && fail "a message was shown: $(grep 'startup probe: message' "$data.log")"

finish
