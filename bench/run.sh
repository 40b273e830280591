#!/usr/bin/env bash
# The benchmark: start-up, peak memory, response to clicks, instructions and
# size of the program, each beside a bare Qt Widgets program showing one empty
# 325x295 window (the floor), measured in the same run. Prints a table on
# standard output; the raw results stay in BUILD/bench-results.
#
# Usage: bench/run.sh [--quick] [--runs N] [--build DIR]
#   --runs N     runs per figure (default 20)
#   --quick      3 runs per figure: shows that everything works, measures little
#   --build DIR  use the programs of an existing build instead of building
#                (and installing what is missing) into build-bench/
set -euo pipefail
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."
root=$PWD

runs=20
warmup=3
build=
while [[ $# -gt 0 ]]; do
    case "$1" in
        --quick) runs=3; warmup=1 ;;
        --runs) runs=${2:?--runs needs a number}; shift ;;
        --build) build=${2:?--build needs a folder}; shift ;;
        *) echo "usage: bench/run.sh [--quick] [--runs N] [--build DIR]" >&2; exit 2 ;;
    esac
    shift
done
[[ $runs =~ ^[0-9]+$ && $runs -ge 1 ]] || { echo "bench: --runs takes a whole number" >&2; exit 2; }

if [[ -z $build ]]; then
    build=$root/build-bench
    scripts/setup.sh --tests "$build" >&2
fi
build=$(cd "$build" && pwd)

for tool in hyperfine valgrind Xvfb openbox xdotool xwininfo strip nm; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing; scripts/setup.sh --tests installs it" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "bench: /usr/bin/time is missing; scripts/setup.sh --tests installs it" >&2; exit 1; }

shipped=$build/zakhod
probe=$build/bench/zakhod_probe
base=$build/bench/bench_baseline
same=$build/bench/bench_same_window
for program in "$shipped" "$probe" "$base" "$same"; do
    [[ -x $program ]] || { echo "bench: $program is not built" >&2; exit 1; }
done

out=$build/bench-results
rm -rf "$out"
mkdir -p "$out"
# The programs run with a small fixed environment, so that nothing of the
# caller's desktop settings changes what is measured.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
clean=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="${HOME:-/tmp}" LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$runtime")

source tests/desktop/all.sh
bench_fail() { echo "bench: $*" >&2; exit 1; }
progress() { echo "bench: $*" >&2; }

# Median, minimum and maximum of the numbers in a file, one a line.
stats() {
    sort -g "$1" | awk '{ v[NR] = $1 } END {
        if (NR == 0) exit 1
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        print m, v[1], v[NR] }'
}

declare -A median minimum maximum
# Records a figure: key, file of values, in the unit the table shows.
record() {
    local m lo hi
    read -r m lo hi < <(stats "$2") || bench_fail "no values for $1"
    median[$1]=$m minimum[$1]=$lo maximum[$1]=$hi
}

# Wall time from process start to the end of the first paint, timed by
# hyperfine. The baseline, the program and the window written by hand take
# turns, each round in another order, so that the machine's changing load
# hits all alike.
startup() {
    local key=$1 i name
    shift
    local timed=("${clean[@]}" "$@" BENCH_PROBE=paint hyperfine -N --style none --export-csv "$out/$key.csv")
    local -A program=([base]=$base [probe]=$probe [same]=$same)
    local names=(base probe same) order
    "${timed[@]}" --warmup "$warmup" --runs 1 "'$base'" "'$probe'" "'$same'" >"$out/$key.log" 2>&1 \
        || { cat "$out/$key.log" >&2; bench_fail "hyperfine failed"; }
    for i in $(seq "$runs"); do
        order=("${names[@]:i%3}" "${names[@]:0:i%3}")
        "${timed[@]}" --runs 1 "'${program[${order[0]}]}'" "'${program[${order[1]}]}'" "'${program[${order[2]}]}'" \
            >>"$out/$key.log" 2>&1 || { cat "$out/$key.log" >&2; bench_fail "hyperfine failed"; }
        # The summary holds each command's time in seconds, in the order given.
        awk -F, -v files="$out/$key.${order[0]} $out/$key.${order[1]} $out/$key.${order[2]}" \
            'BEGIN { split(files, file, " ") } NR > 1 { print $4 * 1000 >> file[NR - 1] }' "$out/$key.csv"
    done
    for name in "${names[@]}"; do
        record "$key.$name" "$out/$key.$name"
    done
}

progress "start-up on the offscreen platform, $runs runs each"
startup startup-offscreen QT_QPA_PLATFORM=offscreen

progress "start-up on Xvfb under openbox, $runs runs each"
start_desktop
trap 'stop_desktop; rm -rf "$runtime"' EXIT
x11=(DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb)
startup startup-xvfb "${x11[@]}"

# Peak resident memory (KiB as GNU time reports it, recorded in MiB). The
# three runs of a round follow each other, so that drift hits all alike.
progress "peak memory on Xvfb under openbox, $runs runs each"
peak() {
    local file=$1 mode=$2 program=$3
    /usr/bin/time -f %M -o "$out/time.tmp" "${clean[@]}" "${x11[@]}" BENCH_PROBE="$mode" "$program" \
        >"$out/peak.out" 2>>"$out/peak.err" || bench_fail "$program ($mode) failed: $(cat "$out/time.tmp")"
    awk '{ printf "%.2f\n", $1 / 1024 }' "$out/time.tmp" >>"$file"
}
: >"$out/walked"
for _ in $(seq "$runs"); do
    peak "$out/peak-painted.base" paint "$base"
    peak "$out/peak-painted.probe" paint "$probe"
    peak "$out/peak-walk.probe" walk "$probe"
    sed -n 's/^walked //p' "$out/peak.out" >>"$out/walked"
done
record peak-painted.base "$out/peak-painted.base"
record peak-painted.probe "$out/peak-painted.probe"
record peak-walk.probe "$out/peak-walk.probe"
walked=$(sort -u "$out/walked")
[[ $walked =~ ^[0-9]+$ && $walked -gt 0 ]] || bench_fail "the walk through the windows opened '$walked' windows"

# Response to real clicks on Xvfb under openbox. The probe logs when a press
# reaches the program and when a window has been painted or the others hidden.
progress "response to clicks on Xvfb under openbox, $runs runs"

# Prints the first line after line `mark` of the log that matches; waits for it.
await() {
    local log=$1 mark=$2 pattern=$3 line
    for _ in $(seq 1000); do
        line=$(awk -v m="$mark" -v p="$pattern" 'NR > m && $0 ~ p { print; exit }' "$log")
        [[ -n $line ]] && { echo "$line"; return 0; }
        sleep 0.01
    done
    bench_fail "no '$pattern' in $log"
}

# Clicks a button of a window as a user would, pressing and releasing at once,
# and prints the milliseconds from the press reaching the program to the
# first log line that matches.
respond() {
    local log=$1 form=$2 button=$3 pattern=$4 wid bx by x y w h mark line press
    wid=$(awk -v f="$form" '$1 == "painted" && $3 == f { id = $4 } END { print id }' "$log")
    read -r bx by < <(awk -v f="$form" -v b="$button" '$1 == "button" && $2 == f && $3 == b { x = $4; y = $5 }
                                                        END { print x, y }' "$log")
    [[ -n $wid && -n $bx ]] || bench_fail "$form.$button is not on screen"
    read -r x y w h < <(client_geometry "$wid")
    xdotool mousemove "$((x + bx))" "$((y + by))"
    sleep 0.2
    mark=$(wc -l <"$log")
    xdotool mousedown 1 mouseup 1
    line=$(await "$log" "$mark" "$pattern")
    press=$(awk -v m="$mark" 'NR > m && $1 == "press" { print $2; exit }' "$log")
    [[ -n $press ]] || bench_fail "the press on $form.$button did not reach the program"
    awk -v a="$press" -v b="$(cut -d' ' -f2 <<<"$line")" 'BEGIN { printf "%.2f\n", (b - a) / 1e6 }'
}

viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

for i in $(seq "$runs"); do
    log=$out/response-$i.log
    "${clean[@]}" "${x11[@]}" BENCH_PROBE=log "$probe" >"$log" 2>>"$out/response.err" &
    PROGRAM_PID=$!
    await "$log" 0 '^painted [0-9]+ Form2 ' >/dev/null
    sleep 0.3
    respond "$log" Form2 Button3 '^painted [0-9]+ Form3 ' >>"$out/response-fatal"
    respond "$log" Form3 Button1 '^painted [0-9]+ Form9 ' >/dev/null
    respond "$log" Form9 Button1 '^painted [0-9]+ Form10 ' >/dev/null
    respond "$log" Form10 Button1 '^painted [0-9]+ Form11 ' >>"$out/response-continue"
    respond "$log" Form11 Button1 '^alone ' >>"$out/response-cancel"
    for form in Form3 Form9 Form10 Form11; do
        wid=$(awk -v f="$form" '$1 == "painted" && $3 == f { id = $4 } END { print id }' "$log")
        ! viewable "$wid" || bench_fail "$form is still on screen after Отмена"
    done
    viewable "$(awk '$1 == "painted" && $3 == "Form2" { id = $4 } END { print id }' "$log")" \
        || bench_fail "the dial-up window went with the others"
    kill "$PROGRAM_PID"
    wait "$PROGRAM_PID" 2>/dev/null || true
    PROGRAM_PID=
done
record response-fatal "$out/response-fatal"
record response-continue "$out/response-continue"
record response-cancel "$out/response-cancel"

# Instructions from start to the first paint. The count does not depend on
# the load of the machine, so the two programs are counted side by side.
progress "instructions to the first paint under callgrind, $runs runs each"
count() {
    local name=$1 program=$2 file=$out/callgrind.$1.out
    "${clean[@]}" QT_QPA_PLATFORM=offscreen BENCH_PROBE=paint QT_HASH_SEED=0 \
        valgrind --tool=callgrind --callgrind-out-file="$file" "$program" >/dev/null 2>"$out/callgrind.$name.err" \
        || bench_fail "callgrind of $program failed"
    awk '/^summary:/ { printf "%.3f\n", $2 / 1e6 }' "$file" >>"$out/instructions.$name"
}
for _ in $(seq "$runs"); do
    count probe "$probe" &
    count base "$base"
    wait $! || bench_fail "callgrind of $probe failed"
    count same "$same"
done
# Instructions of each response, from the release that clicks until its
# window is painted (or the others are gone) and nothing more is drawn: the
# handler and all it causes to be painted. The probe clicks through the
# responses itself, on the offscreen platform, and callgrind counts only
# between its marks.
progress "instructions of the responses under callgrind, $runs runs"
for i in $(seq "$runs"); do
    file=$out/callgrind.respond.$i.out
    "${clean[@]}" QT_QPA_PLATFORM=offscreen BENCH_PROBE=respond QT_HASH_SEED=0 \
        valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$file" "$probe" \
        >"$out/callgrind.respond.log" 2>"$out/callgrind.respond.err" || bench_fail "callgrind of the responses failed"
    for name in fatal continue cancel; do
        part=$(grep -l "^desc: Trigger: Client Request: $name\$" "$file".* || true)
        [[ -n $part ]] || bench_fail "callgrind counted no '$name' response (see $out/callgrind.respond.log)"
        awk '/^summary:/ { printf "%.3f\n", $2 / 1e6 }' "$part" >>"$out/respond.$name"
        mv "$part" "$out/callgrind.respond-$name.$i.out"
    done
done
record respond.fatal "$out/respond.fatal"
record respond.continue "$out/respond.continue"
record respond.cancel "$out/respond.cancel"

record instructions.probe "$out/instructions.probe"
record instructions.base "$out/instructions.base"
record instructions.same "$out/instructions.same"

# Sizes: the stripped executables, and the resource data the build embeds
# for the pictures and the fonts (as stored, after any compression).
strip -o "$out/zakhod.stripped" "$shipped"
strip -o "$out/baseline.stripped" "$base"
embedded() {
    local object total=0 size resources
    for resources in "$@"; do
        object=$(find "$build/CMakeFiles" -name "qrc_$resources.cpp.o" | head -n1)
        [[ -n $object ]] || bench_fail "no resource object for $resources"
        while read -r size; do
            total=$((total + 16#$size))
        done < <(nm -S --defined-only "$object" | awk '$4 ~ /qt_resource_(data|name|struct)/ { print $2 }')
    done
    echo "$total"
}
files_size() {
    local total=0 file
    for file in "$@"; do total=$((total + $(stat -c %s "$file"))); done
    echo "$total"
}
size_exe=$(stat -c %s "$out/zakhod.stripped")
size_base=$(stat -c %s "$out/baseline.stripped")
size_pictures=$(embedded pictures stored_pictures)
size_fonts=$(embedded fonts)
files_pictures=$(files_size pictures/*.ico pictures/*.bmp pictures/*.jpg)
# The font files are embedded from where the build found them.
mapfile -t font_files < <(sed -n 's/^ZAKHOD_FONT_[A-Z_]*:FILEPATH=//p' "$build/CMakeCache.txt")
[[ ${#font_files[@]} -gt 0 ]] || bench_fail "no font files named in $build/CMakeCache.txt"
files_fonts=$(files_size "${font_files[@]}")

# The table. Labels are padded by characters, not bytes.
pad() {
    local text=$1 width=$2
    printf '%s%*s' "$text" "$((width > ${#text} ? width - ${#text} : 0))" ''
}
# A figure's median [min–max], with one decimal or as many as the second argument says.
cell() {
    local digits=${2:-1}
    printf "%.${digits}f [%.${digits}f–%.${digits}f]" "${median[$1]}" "${minimum[$1]}" "${maximum[$1]}"
}
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'
}
row() {
    echo "$(pad "$1" 50) $(pad "$2" 5) $(pad "$3" 26) $(pad "$4" 26) $(pad "$5" 16) $6"
}
verdict() {
    awk -v ok="$1" 'BEGIN { print ok ? "met" : "MISSED" }'
}
# The targets: instructions as a ratio to the baseline's and to those of the
# same window written by hand; start-up within the hand-written window's
# range of the same run, the least that any program showing this window
# takes here.
instructions_target=2.00
by_hand_target=1.05
# "met" or "MISSED": the program's median over the baseline's against a target ratio.
ratio_verdict() {
    verdict "$(awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { print a / b <= t }')"
}
# A figure of the window written by hand, in the program's column, beside
# the baseline's: what any program showing that window takes.
same_row() {
    local key=$1
    row "  the same window by hand (bench/same-window.cpp)" "" "$(cell "$key.same")" "$(cell "$key.base")" \
        "$(ratio "${median[$key.same]}" "${median[$key.base]}")" "-"
}
# The program's median over the hand-written window's.
by_hand_row() {
    local key=$1 target=$2
    row "  zakhod against the window by hand" "" "" "" "$(ratio "${median[$key.probe]}" "${median[$key.same]}")" "$target"
}
startup_row() {
    local key=$1 label=$2
    row "$label" ms "$(cell "$key.probe")" "$(cell "$key.base")" "$(ratio "${median[$key.probe]}" "${median[$key.base]}")" "-"
    same_row "$key"
    by_hand_row "$key" "≤ by hand's max $(printf %.1f "${maximum[$key.same]}"): $(verdict "$(awk \
        -v a="${median[$key.probe]}" -v b="${maximum[$key.same]}" 'BEGIN { print a <= b }')")"
}
instructions_row() {
    row "instructions to first paint (callgrind)" M "$(cell instructions.probe)" "$(cell instructions.base)" \
        "$(ratio "${median[instructions.probe]}" "${median[instructions.base]}")" \
        "≤ ${instructions_target}x: $(ratio_verdict "${median[instructions.probe]}" "${median[instructions.base]}" "$instructions_target")"
    same_row instructions
    by_hand_row instructions "≤ ${by_hand_target}x: $(ratio_verdict "${median[instructions.probe]}" \
        "${median[instructions.same]}" "$by_hand_target")"
}
memory_row() {
    local key=$1 label=$2 extra
    extra=$(awk -v a="${median[$key]}" -v b="${median[peak-painted.base]}" 'BEGIN { printf "%+.1f", a - b }')
    row "$label" MiB "$(cell "$key")" "$(cell peak-painted.base)" \
        "$(ratio "${median[$key]}" "${median[peak-painted.base]}") ($extra)" \
        "≤ +8 MiB: $(verdict "$(awk -v e="$extra" 'BEGIN { print e <= 8 }')")"
}
# A response is to be painted within half a frame at 60 Hz.
response_target=8.3
response_row() {
    local key=$1 label=$2
    row "$label" ms "$(cell "$key")" "-" "-" \
        "< $response_target median: $(verdict "$(awk -v m="${median[$key]}" -v t="$response_target" \
                                               'BEGIN { print m < t }')")"
}
# The instructions of each response, against half of what it took while
# the windows beneath a modal one were drawn again whole as their input was
# taken away and given back (4.08, 2.62 and 4.29 M).
declare -A respond_target=([fatal]=2.04 [continue]=1.31 [cancel]=2.15)
respond_row() {
    local name=$1 label=$2
    row "$label" M "$(cell "respond.$name" 2)" "-" "-" \
        "≤ ${respond_target[$name]} M: $(verdict "$(awk -v m="${median[respond.$name]}" -v t="${respond_target[$name]}" \
                                                 'BEGIN { print m <= t }')")"
}
kib() {
    awk -v b="$1" 'BEGIN { printf "%.0f", b / 1024 }'
}

echo
echo "zakhod against a bare Qt Widgets window of 325x295 (the baseline), $runs runs each,"
echo "median [min–max]; $(nproc) cores, Linux $(uname -r), $(date -u '+%Y-%m-%d %H:%M UTC')."
echo "Absolute times depend on the machine and its load: compare the ratios. The instructions"
echo "do not, and are the headline:"
echo
printf 'instructions to first paint: %.1f M against %.1f M, %s the baseline (target ≤ %sx): %s\n' \
    "${median[instructions.probe]}" "${median[instructions.base]}" \
    "$(ratio "${median[instructions.probe]}" "${median[instructions.base]}")" "$instructions_target" \
    "$(ratio_verdict "${median[instructions.probe]}" "${median[instructions.base]}" "$instructions_target")"
printf '                             %s the same window written by hand (target ≤ %sx): %s\n' \
    "$(ratio "${median[instructions.probe]}" "${median[instructions.same]}")" "$by_hand_target" \
    "$(ratio_verdict "${median[instructions.probe]}" "${median[instructions.same]}" "$by_hand_target")"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
row figure unit zakhod baseline ratio target
instructions_row
startup_row startup-offscreen "start-up to first paint, offscreen"
startup_row startup-xvfb "start-up to first paint, Xvfb + openbox"
memory_row peak-painted.probe "peak memory, dial-up window painted (Xvfb)"
memory_row peak-walk.probe "peak memory, after all $walked other windows (Xvfb)"
response_row response-fatal "Зайти к провайдеру! → Fatal Error! painted"
respond_row fatal "  its instructions (callgrind, offscreen)"
response_row response-continue "Продолжить → second progress window painted"
respond_row continue "  its instructions (callgrind, offscreen)"
response_row response-cancel "last Отмена → all four windows gone"
respond_row cancel "  its instructions (callgrind, offscreen)"
row "stripped executable" KiB "$(kib "$size_exe")" "$(kib "$size_base")" "$(ratio "$size_exe" "$size_base")" "-"
row "  of it embedded pictures (files $(kib "$files_pictures") KiB)" KiB "$(kib "$size_pictures")" "-" \
    "$(awk -v a="$size_pictures" -v b="$size_exe" 'BEGIN { printf "%.0f%%", 100 * a / b }')" "-"
row "  of it embedded fonts (files $(kib "$files_fonts") KiB)" KiB "$(kib "$size_fonts")" "-" \
    "$(awk -v a="$size_fonts" -v b="$size_exe" 'BEGIN { printf "%.0f%%", 100 * a / b }')" "-"
echo
echo "Raw results: $out (callgrind_annotate --inclusive=yes $out/callgrind.probe.out)"
