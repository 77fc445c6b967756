#!/usr/bin/env bash
# Runs the program on the test's display (each test process has one of its own, see
# tools/with-display.sh) and quits it as a user does: Ctrl+Q typed into its window once it shows;
# with --signal, the signal (TERM, INT, HUP) sent to it instead, as a session's end does.
# Exits with the program's exit status (128 + the signal's number when a signal ended it); 124
# when it did not end in time, 125 when there is no display or the window never came.
#   run-and-quit.sh [--signal NAME] PROGRAM [ARGUMENTS...]
set -uo pipefail

signal=""
if [ "${1:-}" = "--signal" ]; then
    signal=$2
    shift 2
fi

program=$1
shift

pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    echo "run-and-quit: no display" >&2
    exit 125
fi

"$program" "$@" &
pid=$!

# xdotool can give up early when a window it is looking at goes away meanwhile (the splash):
# asked again while the program runs.
window=""
for attempt in 1 2 3; do
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
done
if [ -z "$window" ]; then
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        echo "run-and-quit: the program ended with status $? before it showed a window" >&2
        pid=""
    else
        echo "run-and-quit: the program showed no window" >&2
    fi
    exit 125
fi

# A patch named on the command line is opened by a message queued before the window showed, so
# it comes before the quit. A key typed while the window was still taking the focus can be lost
# on a busy machine: it is typed again, at most three times.
quit_sent=0
for i in $(seq 450); do
    kill -0 "$pid" 2>/dev/null || break
    if [ -n "$signal" ]; then
        # Once: a second signal would test something else.
        [ "$quit_sent" -eq 0 ] && kill "-$signal" "$pid"
        quit_sent=1
    elif [ $((i % 100)) -eq 1 ] && [ "$quit_sent" -lt 3 ]; then
        xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+q 2>/dev/null
        quit_sent=$((quit_sent + 1))
    fi
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "run-and-quit: the program did not quit within 45 s" >&2
    exit 124
fi

status=0
wait "$pid" || status=$?
pid=""
exit "$status"
