#!/usr/bin/env bash
# Pointer move to repainted pixels while one piece of a 10,375-piece jigsaw
# is dragged, in the real main window under Xvfb at 1920x1080:
# bench/tools/DragLatencyProbe moves the pointer through the XTEST extension
# with the cursor hidden and times each step to the first damage the window
# reports near the pointer.
#
#   bench/measure_drag.sh [-s STEPS] [GAME ...]
#
# GAME is a tessellora program (default: build/app/tessellora); give two, an
# older build's and the current one, to compare them in one run. Each game
# starts on a fresh data folder, installs the supplied jigsaws, and opens the
# 10,375-piece jigsaw in place of "Violet dusk" (its thumbnail's place on a
# 1920x1080 opening screen). Needs Xvfb, xdotool, ImageMagick and the X
# development libraries: TESSELLORA_WITH_XVFB=1 TESSELLORA_WITH_BENCH_TOOLS=1
# scripts/install-deps installs them.
set -euo pipefail

steps=300
while getopts "s:" opt; do
    case "$opt" in
    s) steps="$OPTARG" ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
here="$(cd "$(dirname "$0")/.." && pwd)"
games=("$@")
[ ${#games[@]} -gt 0 ] || games=("$here/build/app/tessellora")
work="${TMPDIR:-/tmp}/tessellora-drag-bench"
mkdir -p "$work"
probe="$work/DragLatencyProbe"
g++ -O2 -std=c++20 -o "$probe" "$here/bench/tools/DragLatencyProbe.cpp" -lXdamage -lXtst \
    -lXfixes -lX11
if [ ! -s "$work/p10000.jsm" ]; then
    QT_QPA_PLATFORM=offscreen "$here/build/bench/JigsawOpenProbe" make 3000 2000 10000 "$work/p10000.jsm" \
        "$work/p10000.jpg" >&2
fi

export DISPLAY=":$((90 + RANDOM % 100))"
Xvfb "$DISPLAY" -screen 0 1920x1080x24 >/dev/null 2>&1 &
xvfb=$!
game=0
cleanup() {
    [ "$game" = 0 ] || kill "$game" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1

# A point deep inside a piece (a saturated colour all around) near (x, y).
piece_point() {
    import -window root "$work/board.png"
    convert "$work/board.png" -crop "300x200+$1+$2" +repage txt:- | python3 -c "
import re, sys
pix = {}
for line in sys.stdin:
    m = re.match(r'(\d+),(\d+): \((\d+),(\d+),(\d+)', line)
    if m:
        x, y, r, g, b = map(int, m.groups())
        pix[(x, y)] = max(r, g, b) - min(r, g, b)
for (x, y) in sorted(pix, key=lambda p: (p[1], p[0])):
    if 6 <= x <= 294 and 6 <= y <= 194 and all(pix[(x + i, y + j)] > 80 for i in range(-4, 5) for j in range(-4, 5)):
        print(x + $1, y + $2)
        break
"
}

for g in "${games[@]}"; do
    data="$(mktemp -d)"
    TESSELLORA_DATA="$data" ALSOFT_DRIVERS=null "$g" >/dev/null 2>&1 &
    game=$!
    # The supplied jigsaws are installed at the first start.
    for _ in $(seq 60); do
        sleep 2
        [ "$(ls "$data/Jigsaws" 2>/dev/null | wc -l)" -ge 22 ] && break
    done
    # The "installation complete" message.
    sleep 5
    xdotool key Escape
    cp "$work/p10000.jsm" "$data/Jigsaws/Violet_dusk.jsm"
    xdotool mousemove 468 620 click --repeat 2 --delay 80 1
    sleep 10
    # The tip shown at the first game.
    for tip in $(xdotool search --onlyvisible --name "Tip of" 2>/dev/null); do
        xdotool windowfocus "$tip" key Escape
    done
    sleep 1
    window="$(xdotool search --onlyvisible --name "Tessellora" | head -1)"
    echo "== $g" >&2
    for at in "700 400" "500 600" "1100 500" "900 300" "300 700"; do
        # shellcheck disable=SC2086
        point="$(piece_point $at)"
        [ -n "$point" ] || continue
        # shellcheck disable=SC2086
        "$probe" "$window" $point "$steps" | tail -1
    done
    kill "$game"
    wait "$game" 2>/dev/null || true
    game=0
    rm -rf "$data"
done
