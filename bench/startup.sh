#!/usr/bin/env bash
# Start-up of the program with a patch of one unit of each type, on a dummy JACK server:
#
#   bench/startup.sh PROGRAM [PROGRAM ...]
#
# Each PROGRAM is a built program (e.g. build-release/tep-tools-quenda); given several (the commit
# before a change and the change), their runs alternate so that a change in the machine's load
# touches all alike. Each run starts a dummy JACK server of its own (jackd -d dummy -r 48000 -p 64,
# under a name of its own so that no other server is touched), starts the program under xvfb-run
# with a fresh home whose settings reopen the patch (so the patch is loaded before the window
# shows, as when the program reopens the last patch), and measures the time from the start to the
# program's first mapped window (and the CPU time the program took until then, steadier than the
# wall time on a busy machine); after a few seconds idle it reads VmRSS and RssAnon (the
# program's own memory) from /proc/<pid>/status. Prints each run, then min / median per program.
#
# TEP_STARTUP_RUNS: runs per program (5). TEP_STARTUP_PATCH: the patch (default the factory
# patch: one unit of every type). TEP_STARTUP_IDLE: seconds idle before the memory is read (5).
# TEP_STARTUP_NO_JACK=1: without a JACK server. Needs xvfb-run, xdotool and jackd (Debian: xvfb,
# xdotool, jackd2).
set -euo pipefail

if [[ "${1:-}" == --one-run ]]; then
    # Inside the virtual display: one start of the program ($2), idle $3 s, its output to $4.
    # Prints "milliseconds rssKiB anonKiB cpuMilliseconds".
    program="$2"
    idle="$3"
    start=$(date +%s%N)
    "$program" > "$4" 2>&1 &
    pid=$!
    until [[ -n "$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null)" ]]; do
        if ! kill -0 "$pid" 2> /dev/null; then
            wait "$pid" && status=0 || status=$?
            echo "the program ended (status $status) before its window showed; its output:" >&2
            cat "$4" >&2
            exit 1
        fi
        sleep 0.005
    done
    mapped=$(date +%s%N)
    # CPU time of every thread so far (nanoseconds on a processor): steadier than the wall time
    # on a busy machine.
    cpu=$(cat /proc/"$pid"/task/*/schedstat 2> /dev/null | awk '{ sum += $1 } END { printf "%d", sum / 1000000 }')
    sleep "$idle"
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
    anon=$(awk '/^RssAnon:/ { print $2 }' "/proc/$pid/status")
    kill -TERM "$pid"
    wait "$pid" || true
    echo "$(((mapped - start) / 1000000)) $rss $anon $cpu"
    exit 0
fi

if [[ $# -lt 1 ]]; then
    echo "usage: $0 PROGRAM [PROGRAM ...]" >&2
    exit 2
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
programs=()
for program in "$@"; do
    programs+=("$(realpath "$program")")
done
runs="${TEP_STARTUP_RUNS:-5}"
patch="$(realpath "${TEP_STARTUP_PATCH:-$here/../src/resources/factory.teptools}")"
idle="${TEP_STARTUP_IDLE:-5}"

scratch="$(mktemp -d)"
jackPid=""
stopJack() {
    if [[ -n "$jackPid" ]]; then
        kill "$jackPid" 2> /dev/null || true
        wait "$jackPid" 2> /dev/null || true
        jackPid=""
    fi
}
trap 'stopJack; rm -rf "$scratch"' EXIT

failed=0
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((run = 1; run <= runs; ++run)); do
    for ((p = 0; p < ${#programs[@]}; ++p)); do
        program="${programs[p]}"
        home="$scratch/home-$run-$p"
        mkdir -p "$home/.config"
        printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<PROPERTIES>' \
            "  <VALUE name=\"currentFile\" val=\"$patch\"/>" '</PROPERTIES>' \
            > "$home/.config/com.OLUtep.TEPTools.Quenda.settings"

        server=""
        if [[ -z "${TEP_STARTUP_NO_JACK:-}" ]]; then
            server="tep-startup-$$-$run-$p"
            jackd -n "$server" -d dummy -r 48000 -p 64 > "$scratch/jackd.log" 2>&1 &
            jackPid=$!
            # Up once a client sees the server's ports.
            for ((i = 0; i < 200; ++i)); do
                JACK_DEFAULT_SERVER="$server" jack_lsp 2> /dev/null | grep -q system && break
                sleep 0.05
            done
        fi

        if line=$(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
                  JACK_DEFAULT_SERVER="$server" JACK_NO_START_SERVER=1 \
                  xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --one-run "$program" "$idle" "$scratch/output"); then
            echo "$program, run $run: $(awk '{ printf "%d ms to the mapped window (%d ms CPU), VmRSS %.1f MB, RssAnon %.1f MB", $1, $4, $2 / 1024, $3 / 1024 }' <<< "$line")"
            echo "$line" >> "$scratch/results-$p"
        else
            echo "$program, run $run: failed"
            failed=$((failed + 1))
        fi
        stopJack
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
if [[ $failed -gt 0 ]]; then
    echo "$failed runs failed"
fi

for ((p = 0; p < ${#programs[@]}; ++p)); do
    echo
    echo "${programs[p]}:"
    [[ -s "$scratch/results-$p" ]] || continue
    for column in 1 4 2 3; do
        sort -n -k$column,$column "$scratch/results-$p" | awk -v column=$column '
            { values[NR] = $column }
            END {
                median = NR % 2 ? values[(NR + 1) / 2] : (values[NR / 2] + values[NR / 2 + 1]) / 2
                if (column == 1) printf "  to the mapped window: min %d ms, median %d ms\n", values[1], median
                if (column == 4) printf "  CPU time until then:  min %d ms, median %d ms\n", values[1], median
                if (column == 2) printf "  VmRSS after idling:   min %.1f MB, median %.1f MB\n", values[1] / 1024, median / 1024
                if (column == 3) printf "  RssAnon:              min %.1f MB, median %.1f MB\n", values[1] / 1024, median / 1024
            }'
    done
done
