#!/usr/bin/env bash
# Runs the engine's chain benchmarks of two Release builds side by side, e.g. the commit before a
# change and the change itself:
#
#   bench/compare.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR [ROUNDS] [CORE]
#
# Rounds alternate between the two builds (before, after, before, ...), each pinned to one core,
# so that a change in the machine's load touches both alike. Every row gives the CPU time of one
# 64-sample block, minimum / median over the rounds, and after / before. The time unit's rows are
# also given per tap x sample x channel, less the empty chain of as many channels (32 taps).
# The comb unit's rows are also given per filter x sample x channel (16 filters) in the same way.
# The load average before and after the run is printed: figures from a busy machine vary.
#
# TEP_COMPARE_EACH_ROUND, when set, is a command run at the start of every round with the round's
# number and the core as arguments, so that a third party (bench/pd-compare.sh runs Pure Data)
# alternates with the two builds.
set -euo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 BEFORE_BUILD_DIR AFTER_BUILD_DIR [ROUNDS] [CORE]" >&2
    exit 2
fi

before="$1"
after="$2"
rounds="${3:-5}"
core="${4:-2}"
filter="${TEP_COMPARE_FILTER:-mainProcessorBlock/(empty|time|pitch|every unit)/}"
minTime="${TEP_COMPARE_MIN_TIME:-1}"

for dir in "$before" "$after"; do
    if [[ ! -x "$dir/bench/tep_benchmarks" ]]; then
        echo "no $dir/bench/tep_benchmarks: build the tep_benchmarks target there first (Release)" >&2
        exit 2
    fi
done

# The raw figures go to $TEP_COMPARE_RESULTS when it is set (side|row|CPU time|unit a line).
scratch="$(mktemp)"
trap 'rm -f "$scratch"' EXIT
results="${TEP_COMPARE_RESULTS:-$scratch}"
: > "$results"

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
    if [[ -n "${TEP_COMPARE_EACH_ROUND:-}" ]]; then
        $TEP_COMPARE_EACH_ROUND "$round" "$core"
    fi
    for side in before after; do
        dir="$before"
        [[ "$side" == after ]] && dir="$after"
        taskset -c "$core" "$dir/bench/tep_benchmarks" "--benchmark_filter=$filter" \
            "--benchmark_min_time=$minTime" --benchmark_format=csv 2>/dev/null |
            awk -F'"' -v side="$side" '/^"(mainProcessorBlock|combFilters)/ { split ($3, f, ","); print side "|" $2 "|" f[4] "|" f[5] }' \
                >> "$results"
    done
    echo "round $round of $rounds done"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# side|name|cpu time|unit  ->  one line per row: min and median of each side, and their ratios.
sort -t'|' -k2,2 -k1,1 -k3,3g "$results" | awk -F'|' '
    function toMicroseconds (value, unit) {
        if (unit == "ns") return value / 1000.0
        if (unit == "ms") return value * 1000.0
        if (unit == "s") return value * 1000000.0
        return value
    }
    {
        key = $2 SUBSEP $1
        values[key, ++count[key]] = toMicroseconds ($3, $4)
        if (! ($2 in seen)) {
            seen[$2] = 1
            names[++numNames] = $2
        }
    }
    function stat (key, which,    n) {
        n = count[key]
        if (n == 0) return -1
        if (which == "min") return values[key, 1]
        return n % 2 ? values[key, (n + 1) / 2] : (values[key, n / 2] + values[key, n / 2 + 1]) / 2
    }
    END {
        printf "%-48s %21s %21s %15s\n", "row (CPU time a block, us)", "before min / median", "after min / median", "after / before"
        for (i = 1; i <= numNames; ++i) {
            name = names[i]
            bMin = stat (name SUBSEP "before", "min"); bMed = stat (name SUBSEP "before", "median")
            aMin = stat (name SUBSEP "after", "min"); aMed = stat (name SUBSEP "after", "median")
            printf "%-48s %10.1f / %8.1f %10.1f / %8.1f %6.2f / %6.2f\n", name, bMin, bMed, aMin, aMed, aMin / bMin, aMed / bMed
            if (match (name, /^mainProcessorBlock\/(time|comb)\/channels:[0-9]+$/)) {
                unit = substr (name, length ("mainProcessorBlock/") + 1)
                channels = substr (unit, index (unit, ":") + 1)
                unit = substr (unit, 1, index (unit, "/") - 1)
                empty = "mainProcessorBlock/empty/channels:" channels
                if ((empty SUBSEP "before") in count) {
                    perUnit = 1000.0 / ((unit == "time" ? 32 : 16) * 64 * channels)
                    what = unit == "time" ? "time, ns per tap" : "comb, ns per filter"
                    tapRows[++numTapRows] = sprintf ("%-48s %10.2f / %8.2f %10.2f / %8.2f", what " x sample x channel, " channels " ch", \
                        (bMin - stat (empty SUBSEP "before", "min")) * perUnit, (bMed - stat (empty SUBSEP "before", "median")) * perUnit, \
                        (aMin - stat (empty SUBSEP "after", "min")) * perUnit, (aMed - stat (empty SUBSEP "after", "median")) * perUnit)
                }
            }
        }
        for (i = 1; i <= numTapRows; ++i)
            print tapRows[i]
    }'
