#!/usr/bin/env bash
# Compares the comb and time units of two Release builds with the same work done by Pure Data in
# vanilla objects (bench/pd/), e.g. the commit before a change and the change itself:
#
#   bench/pd-compare.sh BEFORE_BUILD_DIR AFTER_BUILD_DIR [ROUNDS] [CORE]
#
# Pd ("puredata-core" on Debian: apt-get install puredata-core) runs each patch in batch mode
# without sound for 60 s of audio at 48 kHz; its figure is the CPU time less that of the empty
# patch of as many channels (the same noise sources, nothing else). Ours are the chain rows of
# bench/compare.sh, less the empty chain. Both are given per filter (comb: 16 a channel, each a
# delay line with feedback; Pd: delread4~, lop~, *~, +~, delwrite~) or per tap (time: 32 a
# channel, each tap through a band-pass; Pd: delread4~ and bp~ on one delwrite~) x sample x
# channel, minimum / median over the rounds. Every round runs the Pd patches, then each build,
# all pinned to one core (bench/compare.sh alternates them). The machine's load average is
# printed before and after: figures from a busy machine vary.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
patches="$here/pd"
seconds=60
rate=48000

# One round of Pd (called back by bench/compare.sh): "pd|patch|CPU seconds" lines.
if [[ "${1:-}" == --pd-round ]]; then
    core="$3"
    for patch in empty-2ch comb-2ch taps-2ch empty-16ch comb-16ch taps-16ch; do
        TIMEFORMAT='%3U %3S'
        cpu="$( { time taskset -c "$core" pd -batch -nosound -nogui -noprefs -nrt -r "$rate" -stderr \
                    -open "$patches/$patch.pd" > /dev/null 2>&1; } 2>&1 )"
        echo "pd|$patch|$(awk '{ print $1 + $2 }' <<< "$cpu")" >> "$TEP_PD_RESULTS"
    done
    exit 0
fi

if [[ $# -lt 2 ]]; then
    echo "usage: $0 BEFORE_BUILD_DIR AFTER_BUILD_DIR [ROUNDS] [CORE]" >&2
    exit 2
fi
if ! command -v pd > /dev/null; then
    echo "no pd: install Pure Data (Debian: apt-get install puredata-core)" >&2
    exit 2
fi

before="$1"
after="$2"
rounds="${3:-5}"
core="${4:-2}"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export TEP_PD_RESULTS="$scratch/pd"
: > "$TEP_PD_RESULTS"

echo "$(pd -version 2>&1 | head -n 1)"
TEP_COMPARE_FILTER='mainProcessorBlock/(empty|comb|time)/channels:(2|16)$' \
TEP_COMPARE_RESULTS="$scratch/ours" \
TEP_COMPARE_EACH_ROUND="$0 --pd-round" \
    "$here/compare.sh" "$before" "$after" "$rounds" "$core"
echo

# ours: side|mainProcessorBlock/<row>/channels:<n>|CPU time|unit; pd: pd|<kind>-<n>ch|seconds.
# Every figure becomes nanoseconds a sample frame of the whole row, then per unit of work.
cat "$scratch/ours" "$TEP_PD_RESULTS" | awk -F'|' -v seconds="$seconds" -v rate="$rate" '
    function nanoseconds (value, unit) {
        if (unit == "us") return value * 1000.0
        if (unit == "ms") return value * 1000000.0
        if (unit == "s") return value * 1000000000.0
        return value
    }
    {
        if ($1 == "pd") {
            split ($2, part, "-")
            work = part[1]; channels = part[2] + 0
            perFrame = $3 * 1e9 / (seconds * rate)
        } else {
            split ($2, part, "/")
            work = part[2] == "time" ? "taps" : part[2]
            channels = substr (part[3], index (part[3], ":") + 1) + 0
            perFrame = nanoseconds ($3, $4) / 64
        }
        key = $1 SUBSEP work SUBSEP channels
        values[key, ++count[key]] = perFrame
    }
    function sorted (key,    i, j, n, t) {
        n = count[key]
        for (i = 2; i <= n; ++i)
            for (j = i; j > 1 && values[key, j - 1] > values[key, j]; --j) {
                t = values[key, j]; values[key, j] = values[key, j - 1]; values[key, j - 1] = t
            }
    }
    function stat (key, which,    n) {
        n = count[key]
        if (which == "min") return values[key, 1]
        return n % 2 ? values[key, (n + 1) / 2] : (values[key, n / 2] + values[key, n / 2 + 1]) / 2
    }
    # Per unit of work, less the empty row of as many channels.
    function per (side, work, channels, which) {
        return (stat (side SUBSEP work SUBSEP channels, which) - stat (side SUBSEP "empty" SUBSEP channels, which)) \
               / ((work == "taps" ? 32 : 16) * channels)
    }
    END {
        for (key in count)
            sorted (key)
        printf "%-40s %17s %17s %17s %15s %15s\n", "ns per filter or tap x sample x channel", "Pd min / median", \
            "before min / med", "after min / med", "before / Pd", "after / Pd"
        split ("comb taps", works, " ")
        split ("2 16", channelCounts, " ")
        for (w = 1; w <= 2; ++w)
            for (c = 1; c <= 2; ++c) {
                work = works[w]; channels = channelCounts[c]
                pMin = per("pd", work, channels, "min"); pMed = per("pd", work, channels, "median")
                bMin = per("before", work, channels, "min"); bMed = per("before", work, channels, "median")
                aMin = per("after", work, channels, "min"); aMed = per("after", work, channels, "median")
                printf "%-40s %7.2f / %7.2f %7.2f / %7.2f %7.2f / %7.2f %6.2f / %6.2f %6.2f / %6.2f\n", \
                    (work == "comb" ? "comb, 16 filters, " : "time, 32 taps + band-pass, ") channels " ch", \
                    pMin, pMed, bMin, bMed, aMin, aMed, bMin / pMin, bMed / pMed, aMin / pMin, aMed / pMed
            }
    }'
