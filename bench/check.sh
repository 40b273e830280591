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

by_hand=$(grep -E '^ +[0-9.]+x the same window written by hand ' <<<"$output" | head -n1) || fail "no headline beside the window written by hand"
[[ $by_hand =~ ^" "+$num"x the same window written by hand (target ≤ 1.05x): "$outcome$ ]] \
    || fail "the headline beside the window written by hand does not read as expected: $by_hand"

expect "instructions to first paint (callgrind)" "^ +M +$range +$range +$num""x +≤ 2\.00x: $outcome\$"
ordered "${BASH_REMATCH[1]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[5]}" "instructions"

for label in "start-up to first paint, offscreen" "start-up to first paint, Xvfb + openbox"; do
    expect "$label" "^ +ms +$range +$range +$num""x +-\$"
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

# Under those, the program against the window written by hand, with its target.
ours_label="  zakhod against the window by hand"
ours_rows=$(grep -cF -- "$ours_label" <<<"$output" || true)
[[ $ours_rows == 3 ]] || fail "$ours_rows rows of the program against the window by hand, not 3"
ours_pattern="^ +$num""x +≤ (1\.05x|by hand's max $num): $outcome\$"
while IFS= read -r line; do
    [[ ${line#"$ours_label"} =~ $ours_pattern ]] \
        || fail "a row of the program against the window by hand does not read as expected: $line"
done < <(grep -F -- "$ours_label" <<<"$output")

# The walk opens every window but the dial-up one.
windows=$(find "$here/../windows" -name 'Unit*.form' | wc -l)
for label in "peak memory, dial-up window painted (Xvfb)" "peak memory, after all $((windows - 1)) other windows (Xvfb)"; do
    expect "$label" "^ +MiB +$range +$range +$num""x \([-+]$num\) +≤ \+8 MiB: $outcome\$"
    ordered "${BASH_REMATCH[1]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[5]}" "$label"
done

for label in "Зайти к провайдеру! → Fatal Error! painted" "Продолжить → second progress window painted" \
             "last Отмена → all four windows gone"; do
    expect "$label" "^ +ms +$range +- +- +< 8\.3 median: $outcome\$"
    ordered "${BASH_REMATCH[1]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[5]}" "$label"
done

# Under each response, its instructions.
counted_label="  its instructions (callgrind, offscreen)"
counted_rows=$(grep -cF -- "$counted_label" <<<"$output" || true)
[[ $counted_rows == 3 ]] || fail "$counted_rows rows of the responses' instructions, not 3"
counted_pattern="^ +M +$range +- +- +≤ $num M: $outcome\$"
while IFS= read -r line; do
    [[ ${line#"$counted_label"} =~ $counted_pattern ]] \
        || fail "a row of a response's instructions does not read as expected: $line"
    ordered "${BASH_REMATCH[1]}" "${BASH_REMATCH[3]}" "${BASH_REMATCH[5]}" "a response's instructions"
done < <(grep -F -- "$counted_label" <<<"$output")

expect "stripped executable" "^ +KiB +[1-9][0-9]* +[1-9][0-9]* +$num""x +-\$"
expect "  of it embedded pictures (files " "^[1-9][0-9]* KiB\) +KiB +[1-9][0-9]* +- +[0-9]+% +-\$"
expect "  of it embedded fonts (files " "^[1-9][0-9]* KiB\) +KiB +[1-9][0-9]* +- +[0-9]+% +-\$"

echo "ok: bench/run.sh --quick printed every figure"
