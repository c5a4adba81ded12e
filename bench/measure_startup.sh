#!/usr/bin/env bash
# Start-up with a big library: the game started fresh under the start-up
# probe (first paint of the window, then closed), with an empty library and
# with a library of 500 small jigsaws, alternating; prints the median
# milliseconds from the process start to the first paint and their ratio.
#
#   bench/measure_startup.sh [-n RUNS] [-d FOLDER] [-l LAYOUT] [GAME ...]
#
# LAYOUT: "folders" (10 folders of 50 jigsaws, the default) or "loose" (all
# 500 on the desk). GAME is the game's program (default build/app/tessellora);
# give two to compare builds in one run. The jigsaws are made once in FOLDER
# with build/bench/JigsawOpenProbe.
set -euo pipefail

runs=7
folder="${TMPDIR:-/tmp}/tessellora-startup-bench"
layout=folders
while getopts "n:d:l:" opt; do
    case "$opt" in
    n) runs="$OPTARG" ;;
    d) folder="$OPTARG" ;;
    l) layout="$OPTARG" ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
here="$(cd "$(dirname "$0")/.." && pwd)"
games=("$@")
[ ${#games[@]} -gt 0 ] || games=("$here/build/app/tessellora")
export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
export TESSELLORA_RESOURCES="${TESSELLORA_RESOURCES:-$here/resources/bundle}"
jigsawCount=500
folderCount=10

mkdir -p "$folder"
small="$folder/small.jsm"
if [ ! -s "$small" ]; then
    "$here/build/bench/JigsawOpenProbe" make 480 320 24 "$small" "$folder/small.jpg" >&2
fi

# A data folder that has been started once (so no first-start work is timed).
prepare() {
    local data="$1" game="$2"
    rm -rf "$data"
    mkdir -p "$data/Jigsaws"
    TESSELLORA_DATA="$data" TESSELLORA_STARTUP_PROBE=1 "$game" >/dev/null 2>&1 || true
}

fill() {
    local jigsaws="$1/Jigsaws" i sub
    for ((i = 0; i < jigsawCount; ++i)); do
        sub=""
        [ "$layout" = loose ] || sub="Folder $((i % folderCount))/"
        mkdir -p "$jigsaws/$sub"
        cp "$small" "$jigsaws/${sub}jigsaw$i.jsm"
    done
}

# One start: prints the milliseconds from the process start to the first paint.
started() {
    TESSELLORA_DATA="$1" TESSELLORA_STARTUP_PROBE=1 "$2" 2>&1 >/dev/null |
        awk '/first paint/ {print $5}'
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

printf '%-8s %-40s %10s %10s %7s\n' layout game "empty ms" "500 ms" ratio
for game in "${games[@]}"; do
    prepare "$folder/empty" "$game"
    prepare "$folder/big" "$game"
    fill "$folder/big"
    # The library's layout files are written by the first start with it.
    started "$folder/big" "$game" >/dev/null
    et=() bt=()
    for ((i = 0; i < runs; ++i)); do
        et+=("$(started "$folder/empty" "$game")")
        bt+=("$(started "$folder/big" "$game")")
    done
    e=$(printf '%s\n' "${et[@]}" | median)
    b=$(printf '%s\n' "${bt[@]}" | median)
    label="$game"
    [ ${#label} -le 40 ] || label="...${label: -37}"
    printf '%-8s %-40s %10d %10d %7.2f\n' "$layout" "$label" "$e" "$b" "$(awk -v b="$b" -v e="$e" 'BEGIN {print b / e}')"
done
