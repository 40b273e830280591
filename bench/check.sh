#!/usr/bin/env bash
# Runs the benchmark in its quick mode on a build and checks that it printed
# every figure with well-formed numbers. Times are not judged: a slow machine
# is no fault. Usage: bench/check.sh BUILD_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }

output=$("$here/run.sh" --quick --build "$build") || fail "bench/run.sh --quick failed"
echo "$output"

num='[0-9]+(\.[0-9]+)?'
range="($num) \[($num)–($num)\]"
outcome='(met|MISSED)'

# The row that starts with the label, without the label.
rest_of() {
    local line
    line=$(grep -F -- "$1" <<<"$output" | head -n1)
    [[ -n $line && $line == "$1"* ]] || fail "no row '$1'"
    echo "${line#"$1"}"
}

# A median with its range must lie within the range.
ordered() {
    awk -v m="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(lo <= m && m <= hi && hi > 0) }' \
        || fail "$4: median $1 outside [$2–$3]"
}

expect() {
    local label=$1 pattern=$2 rest
    rest=$(rest_of "$label")
    [[ $rest =~ $pattern ]] || fail "row '$label' does not read as expected: $rest"
}

# The headline, before the table.
headline=$(grep -E '^instructions to first paint: ' <<<"$output" | head -n1) || fail "no headline"
[[ $headline =~ ^"instructions to first paint: "$num" M against "$num" M, "$num"x the baseline (target ≤ 2.00x): "$outcome$ ]] \
    || fail "the headline does not read as expected: $headline"

expect "instructions to first paint (callgrind)" "^ +M +$range +$range +$num""x +≤ 2\.00x: $outcome\$"
ordered "${BASH_REMATCH[1]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[5]}" "instructions"

for label in "start-up to first paint, offscreen" "start-up to first paint, Xvfb + openbox"; do
    expect "$label" "^ +ms +$range +$range +$num""x +≤ 1\.10x: $outcome\$"
    ordered "${BASH_REMATCH[1]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[5]}" "$label"
    ordered "${BASH_REMATCH[7]}" "${BASH_REMATCH[9]}" "${BASH_REMATCH[11]}" "$label, baseline"
done

# Under the instructions and each start-up row, the window written by hand.
same_label="  the same window by hand (bench/same-window.cpp)"
same_rows=$(grep -cF -- "$same_label" <<<"$output" || true)
[[ $same_rows == 3 ]] || fail "$same_rows rows of the window written by hand, not 3"
same_pattern="^ +$range +$range +$num""x +-\$"
while IFS= read -r line; do
    [[ ${line#"$same_label"} =~ $same_pattern ]] \
        || fail "a row of the window written by hand does not read as expected: $line"
    ordered "${BASH_REMATCH[1]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[5]}" "the window written by hand"
done < <(grep -F -- "$same_label" <<<"$output")

# The walk opens every window but the dial-up one.
windows=$(find "$here/../windows" -name 'Unit*.form' | wc -l)
for label in "peak memory, dial-up window painted (Xvfb)" "peak memory, after all $((windows - 1)) other windows (Xvfb)"; do
    expect "$label" "^ +MiB +$range +$range +$num""x \([-+]$num\) +≤ \+8 MiB: $outcome\$"
    ordered "${BASH_REMATCH[1]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[5]}" "$label"
done

for label in "Зайти к провайдеру! → Fatal Error! painted" "Продолжить → second progress window painted" \
             "last Отмена → all four windows gone"; do
    expect "$label" "^ +ms +$range +- +- +< 16\.7 median, < 33 max: $outcome\$"
    ordered "${BASH_REMATCH[1]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[5]}" "$label"
done

expect "stripped executable" "^ +KiB +[1-9][0-9]* +[1-9][0-9]* +$num""x +-\$"
expect "  of it embedded pictures (files " "^[1-9][0-9]* KiB\) +KiB +[1-9][0-9]* +- +[0-9]+% +-\$"
expect "  of it embedded fonts (files " "^[1-9][0-9]* KiB\) +KiB +[1-9][0-9]* +- +[0-9]+% +-\$"

echo "ok: bench/run.sh --quick printed every figure"
