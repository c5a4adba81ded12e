#!/usr/bin/env bash
# Start-up with a big library: the game started fresh under the start-up
# probe, with an empty library and with a library of 500 small jigsaws,
# alternating; the game stays open STAY milliseconds after its first paint
# while its processor time (all threads) is read every 20 ms.
# Prints the medians of the milliseconds from the process start to the first
# paint and their ratio, and of the milliseconds from the first paint to the
# last work in a half second with more than 3 ms of processor time (0.6 %)
# before the game closes: its going idle.
#
#   bench/measure_startup.sh [-n RUNS] [-d FOLDER] [-l LAYOUT] [-s STAY] [GAME ...]
#
# LAYOUT: "folders" (10 folders of 50 jigsaws, the default) or "loose" (all
# 500 on the desk). STAY: 15000 by default. GAME is the game's program
# (default build/app/tessellora); give two to compare builds in one run. The
# jigsaws are made once in FOLDER with build/bench/JigsawOpenProbe. The
# processor time is the sum of /proc/PID/task/*/schedstat.
set -euo pipefail

runs=7
folder="${TMPDIR:-/tmp}/tessellora-startup-bench"
layout=folders
stay=15000
# The one-second play tick takes a millisecond or two: more than this in half
# a second is work (a sound device mixing silence takes about 4 ms).
busyNs=3000000
while getopts "n:d:l:s:" opt; do
    case "$opt" in
    n) runs="$OPTARG" ;;
    d) folder="$OPTARG" ;;
    l) layout="$OPTARG" ;;
    s) stay="$OPTARG" ;;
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

# A data folder that has been started once, for long enough for the
# installer's first run to finish (so no first-start work is timed).
prepare() {
    local data="$1" game="$2"
    rm -rf "$data"
    mkdir -p "$data/Jigsaws"
    TESSELLORA_DATA="$data" TESSELLORA_STARTUP_PROBE=1 TESSELLORA_STARTUP_PROBE_STAY_MS=15000 "$game" >/dev/null 2>&1 ||
        true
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

# The processor time of every thread of a process, in nanoseconds.
cpuNs() {
    local sum=0 ns task
    for task in /proc/"$1"/task/*/schedstat; do
        read -r ns _ 2>/dev/null <"$task" && sum=$((sum + ns))
    done
    echo "$sum"
}

# One start: prints the milliseconds from the process start to the first
# paint, and from the first paint to the last 20 ms step with work in it of
# a half second with more than busyNs of processor time, while the game
# stayed open (its going idle; the close itself is not counted).
started() {
    local log samples pid line rest ns total=0 previous=0 paint="" ms up hz
    local -a f
    hz=$(getconf CLK_TCK)
    log="$(mktemp)"
    samples="$(mktemp)"
    TESSELLORA_DATA="$1" TESSELLORA_STARTUP_PROBE=1 TESSELLORA_STARTUP_PROBE_STAY_MS="$stay" "$2" \
        >/dev/null 2>"$log" &
    pid=$!
    while read -r line 2>/dev/null <"/proc/$pid/stat"; do
        rest=${line##*) }
        read -r -a f <<<"$rest"
        [ "${f[0]}" != Z ] || break
        # A thread that ended takes its time with it: only growth counts.
        ns=$(cpuNs "$pid")
        [ "$ns" -le "$previous" ] || total=$((total + ns - previous))
        previous=$ns
        read -r up _ </proc/uptime
        # Milliseconds since the process started (field 22, in clock ticks
        # since boot; the uptime in hundredths of a second).
        up=${up/./}
        ms=$((10#$up * 10 - f[19] * 1000 / hz))
        echo "$ms $total" >>"$samples"
        [ -n "$paint" ] || paint=$(awk '/first paint/ {print $5}' "$log")
        # Up to half a second before the close.
        if [ -n "$paint" ] && [ "$ms" -ge $((paint + stay - 500)) ]; then
            break
        fi
        sleep 0.02
    done
    wait "$pid" || true
    [ -n "$paint" ] || paint=$(awk '/first paint/ {print $5}' "$log")
    # The last step of a busy half second with any work in it (a tenth of a
    # millisecond or more).
    awk -v paint="$paint" -v busy="$busyNs" '
        { t[NR] = $1; c[NR] = $2 }
        END {
            last = paint; j = 1
            for (i = 2; i <= NR; ++i) {
                while (t[j] < t[i] - 500) ++j
                if (c[i] - c[j] <= busy) continue
                for (k = i; k > j && c[k] - c[k - 1] < 100000; --k) {}
                if (k > j && t[k] > last) last = t[k]
            }
            print paint, last - paint
        }' "$samples"
    rm -f "$log" "$samples"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

printf '%-8s %-40s %10s %10s %7s %12s %12s\n' layout game "empty ms" "500 ms" ratio "empty idle" "500 idle"
for game in "${games[@]}"; do
    prepare "$folder/empty" "$game"
    prepare "$folder/big" "$game"
    fill "$folder/big"
    # The library's layout files are written by the first start with it.
    TESSELLORA_DATA="$folder/big" TESSELLORA_STARTUP_PROBE=1 "$game" >/dev/null 2>&1 || true
    et=() bt=() ei=() bi=()
    for ((i = 0; i < runs; ++i)); do
        read -r t idle < <(started "$folder/empty" "$game")
        et+=("$t") ei+=("$idle")
        read -r t idle < <(started "$folder/big" "$game")
        bt+=("$t") bi+=("$idle")
    done
    e=$(printf '%s\n' "${et[@]}" | median)
    b=$(printf '%s\n' "${bt[@]}" | median)
    eidle=$(printf '%s\n' "${ei[@]}" | median)
    bidle=$(printf '%s\n' "${bi[@]}" | median)
    label="$game"
    [ ${#label} -le 40 ] || label="...${label: -37}"
    printf '%-8s %-40s %10d %10d %7.2f %12d %12d\n' "$layout" "$label" "$e" "$b" \
        "$(awk -v b="$b" -v e="$e" 'BEGIN {print b / e}')" "$eidle" "$bidle"
done
