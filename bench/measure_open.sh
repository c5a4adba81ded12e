#!/usr/bin/env bash
# Whole-process opening: for each size, a fresh process opens a jigsaw as a
# new game, a fresh process opens it up to the first painted board of a
# 1920 x 1080 desk (with the pieces' drawing made ahead, and made lazily by
# the first paint), and a fresh process only decodes the same JPEG with Qt;
# prints the median wall time of each, their ratios and the peak memory
# (maximum resident set from /usr/bin/time -v) of the decode, the opening and
# the painted board. Runs alternate between them, so a busy machine weighs on
# all alike.
#
#   bench/measure_open.sh [-n RUNS] [-d FOLDER] [PROBE ...]
#
# PROBE is a JigsawOpenProbe program (default: build/bench/JigsawOpenProbe);
# give two, e.g. an older build's and the current one, to compare them in
# one run. The jigsaws are made once in FOLDER (default: a folder under /tmp)
# by the first probe and kept for later runs.
set -euo pipefail

runs=5
folder="${TMPDIR:-/tmp}/tessellora-open-bench"
while getopts "n:d:" opt; do
    case "$opt" in
    n) runs="$OPTARG" ;;
    d) folder="$OPTARG" ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
here="$(cd "$(dirname "$0")/.." && pwd)"
probes=("$@")
[ ${#probes[@]} -gt 0 ] || probes=("$here/build/bench/JigsawOpenProbe")
[ -x /usr/bin/time ] || TESSELLORA_WITH_BENCH_TOOLS=1 "$here/scripts/install-deps"
export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
export TESSELLORA_DATA="$folder/data"
mkdir -p "$folder/data"

# name width height pieces
sizes=("p1000 4000 2660 1000" "p10000 6000 4000 10000")

for size in "${sizes[@]}"; do
    read -r name w h n <<<"$size"
    if [ ! -s "$folder/$name.jsm" ] || [ ! -s "$folder/$name.jpg" ]; then
        echo "making $name: $w x $h, $n pieces ..." >&2
        "${probes[0]}" make "$w" "$h" "$n" "$folder/$name.jsm" "$folder/$name.jpg" >&2
    fi
done

# One timed run: prints "milliseconds peak-kilobytes".
timed() {
    local log start end
    log="$(mktemp)"
    start=$(date +%s%N)
    /usr/bin/time -v -o "$log" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; cat "$log" >&2; rm -f "$log"; exit 1; }
    end=$(date +%s%N)
    echo "$(((end - start) / 1000000)) $(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")"
    rm -f "$log"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

printf '%-8s %-40s %10s %10s %7s %10s %7s %10s %7s %10s %10s %10s\n' size probe "decode ms" "open ms" ratio \
    "painted ms" ratio "lazily ms" ratio "decode MB" "open MB" "painted MB"
for size in "${sizes[@]}"; do
    read -r name _ <<<"$size"
    for probe in "${probes[@]}"; do
        dt=() ot=() pt=() lt=() dm=() om=() pm=()
        for ((i = 0; i < runs; ++i)); do
            read -r t m < <(timed "$probe" decode "$folder/$name.jpg")
            dt+=("$t") dm+=("$m")
            read -r t m < <(timed "$probe" open "$folder/$name.jsm")
            ot+=("$t") om+=("$m")
            read -r t m < <(timed "$probe" paint "$folder/$name.jsm")
            pt+=("$t") pm+=("$m")
            read -r t _ < <(timed "$probe" paint "$folder/$name.jsm" lazily)
            lt+=("$t")
        done
        d=$(printf '%s\n' "${dt[@]}" | median)
        o=$(printf '%s\n' "${ot[@]}" | median)
        p=$(printf '%s\n' "${pt[@]}" | median)
        l=$(printf '%s\n' "${lt[@]}" | median)
        dmb=$(printf '%s\n' "${dm[@]}" | median)
        omb=$(printf '%s\n' "${om[@]}" | median)
        pmb=$(printf '%s\n' "${pm[@]}" | median)
        label="$probe"
        [ ${#label} -le 40 ] || label="...${label: -37}"
        printf '%-8s %-40s %10d %10d %7.2f %10d %7.2f %10d %7.2f %10.0f %10.0f %10.0f\n' "$name" "$label" "$d" "$o" \
            "$(awk -v o="$o" -v d="$d" 'BEGIN {print o / d}')" "$p" \
            "$(awk -v p="$p" -v d="$d" 'BEGIN {print p / d}')" "$l" \
            "$(awk -v l="$l" -v d="$d" 'BEGIN {print l / d}')" \
            "$(awk -v k="$dmb" 'BEGIN {print k / 1024}')" "$(awk -v k="$omb" 'BEGIN {print k / 1024}')" \
            "$(awk -v k="$pmb" 'BEGIN {print k / 1024}')"
    done
done
