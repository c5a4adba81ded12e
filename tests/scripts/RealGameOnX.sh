# Shared by the script tests that play the real game on an X server of their
# own (sourced, not run): a display that can be ended at will, the game
# started on it with a library of one supplied jigsaw, the jigsaw opened and
# pieces moved with the mouse. Never skips: a missing tool fails with its name.
#   source RealGameOnX.sh <game> <resources folder>

game=${1:?usage: <test>.sh <game> <resources folder>}
bundle=${2:?usage: <test>.sh <game> <resources folder>}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# The end of the script when something it needs is not there.
give_up() {
  echo "FAIL: $*"
  exit 1
}

for tool in Xvfb xprop xdotool import compare convert; do
  command -v "$tool" >/dev/null || give_up "'$tool' is missing; scripts/install-deps installs it"
done
[[ -x $game ]] || give_up "no game at '$game'"
[[ -f $bundle/Jigsaws/jiglist.txt ]] || give_up "no supplied jigsaws in '$bundle'"
bundle=$(cd "$bundle" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/tessellora-x-end.XXXXXX") || give_up "no temporary folder"
xvfb_pid=0
pid=0
cleanup() {
  [[ $pid != 0 ]] && kill -KILL "$pid" 2>/dev/null
  [[ $xvfb_pid != 0 ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# The resources with one small supplied jigsaw: its installation is quick.
jigsaw=Green_valley
resources=$work/resources
mkdir -p "$resources/Jigsaws"
for item in "$bundle"/*; do
  [[ $(basename "$item") == Jigsaws ]] || ln -s "$item" "$resources/"
done
ln -s "$bundle/Jigsaws/$jigsaw.jsm" "$resources/Jigsaws/"
# Its entry in the list, lines ending in CR LF: from its name to the "#" that ends it.
awk -v name="$jigsaw" '$0 == name "\r" { on = 1 } on { print } on && /#\r$/ { exit }' \
  "$bundle/Jigsaws/jiglist.txt" >"$resources/Jigsaws/jiglist.txt"
[[ -s $resources/Jigsaws/jiglist.txt ]] || give_up "$jigsaw is not in the list of supplied jigsaws"

export ALSOFT_DRIVERS=null QT_QPA_PLATFORM=xcb TESSELLORA_RESOURCES=$resources TESSELLORA_STARTUP_PROBE=1
# The online services reach nothing: nothing listens there.
export TESSELLORA_MAILBOX_URL=http://127.0.0.1:9 TESSELLORA_NEWS_URL=http://127.0.0.1:9
# The game stays until it is ended; a message box is answered and logged.
export TESSELLORA_STARTUP_PROBE_STAY_MS=600000
unset XDG_SESSION_ID SESSION_MANAGER

# Where the first jigsaw of the opening screen shows, and a board without
# the window's bars around it (the screen is 1280x800, the window fills it).
thumbnail_x=468
thumbnail_y=115
board_area=1280x660+0+70

# A display of its own: Xvfb picks a free number and writes it once it listens.
start_display() {
  rm -f "$work/display"
  mkfifo "$work/display" || give_up "no pipe for the display number"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local display=""
  read -r -t 20 display <"$work/display" || true
  [[ -n $display ]] || give_up "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$display"
  for _ in $(seq 100); do
    xprop -root >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  give_up "display $DISPLAY does not answer: $(cat "$work/xvfb.log")"
}

end_display() {
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=0
}

# Waits while the game runs for the test to hold; a generous bound for a
# busy machine, never a measure of speed.
wait_until() {
  for _ in $(seq 240); do
    eval "$1" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}

# The game on the display, its data folder $1, its log $1.log. A script's
# background job ignores SIGINT: the game gets the signals as a terminal's would.
start_game() {
  TESSELLORA_DATA=$1 env --default-signal=HUP,INT,TERM "$game" </dev/null >"$1.log" 2>&1 &
  pid=$!
  wait_until "grep -q 'startup probe: first paint' '$1.log'" || give_up "the game did not start: $(cat "$1.log")"
}

# Waits for the game to end; its exit status goes to $status.
status=0
wait_for_game() {
  wait "$pid" 2>/dev/null
  status=$?
  pid=0
}

# A data folder with the jigsaw installed, no tray made at opening and no
# tips ($installed): a first start, ended by SIGTERM.
installed=$work/installed
install_jigsaw() {
  local data=$installed
  mkdir -p "$data"
  printf '[Advanced options]\nBoxCreate=0\nTipDisplay=0\n' >"$data/Config.ini"
  start_display
  start_game "$data"
  wait_until "grep -q 'Jigsaw installation complete' '$data.log'" || give_up "no installation: $(cat "$data.log")"
  kill -TERM "$pid"
  wait_for_game
  [[ $status == 143 ]] || give_up "the installing start ended with status $status: $(cat "$data.log")"
  end_display
  [[ -f $data/Jigsaws/$jigsaw.jsm ]] || give_up "the jigsaw was not installed: $(cat "$data.log")"
}

# A copy of the installed data folder for a row: $work/$1.
fresh_data() {
  rm -rf "${work:?}/$1"
  cp -a "$installed" "$work/$1"
}

# The board as it shows, without the window's bars.
board_picture() {
  sleep 0.5
  import -window root "$work/screen.png" && convert "$work/screen.png" -crop "$board_area" +repage "$1"
}

# How many pixels differ between two pictures.
pixels_differing() {
  compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

# Opens the first jigsaw of the opening screen with a double click; false
# when the game did not come into play (the window's title names the jigsaw).
open_jigsaw() {
  local attempt
  for attempt in 1 2 3; do
    # The splash picture stays on top for the first seconds: the main window
    # is then the only one shown.
    wait_until "[[ \$(xdotool search --onlyvisible --class tessellora 2>/dev/null | wc -l) == 1 ]]" || return 1
    sleep 0.25
    xdotool mousemove "$thumbnail_x" "$thumbnail_y" click --repeat 2 --delay 80 1
    for _ in $(seq 60); do
      xdotool search --name '^Green valley' >/dev/null 2>&1 && return 0
      kill -0 "$pid" 2>/dev/null || return 1
      sleep 0.25
    done
  done
  return 1
}

# Drags with the left button from ($1, $2) by ($3, $4), in steps as a hand does.
drag() {
  xdotool mousemove "$1" "$2" mousedown 1
  for step in 1 2 3 4; do
    xdotool mousemove $(($1 + $3 * step / 4)) $(($2 + $4 * step / 4))
  done
  xdotool mouseup 1
}

# Points of the screen where a piece shows: on a grid of 32 by 16 over the
# board, those whose colour is far from the grey of the board.
piece_points() {
  convert "$1" -sample 32x16\! txt:- | awk -F'[:(),]+' -v top="${board_area##*+}" '
    NR > 1 {
      # x, y, then the red, green and blue of "x,y: (r,g,b) ..."
      max = $4; min = $4
      for (i = 5; i <= 6; ++i) { if ($i > max) max = $i; if ($i < min) min = $i }
      if (max - min > 60) print int(($1 + 0.5) * 40), int(top + ($2 + 0.5) * 41)
    }'
}

# Moves four pieces a little and checks that the board changed.
move_pieces() {
  board_picture "$work/unmoved.png"
  local points
  mapfile -t points < <(piece_points "$work/unmoved.png")
  local count=${#points[@]}
  ((count > 0)) || return 1
  for quarter in 0 1 2 3; do
    drag ${points[$((count * quarter / 4))]} 23 17
  done
  board_picture "$work/moved.png"
  [[ $(pixels_differing "$work/unmoved.png" "$work/moved.png") != 0 ]]
}

# The value of a key in the data folder's settings.
setting() {
  sed -n "s/^$2=//p" "$1/Config.ini" | head -1
}

finish() {
  if ((failures > 0)); then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "ok"
  exit 0
}
