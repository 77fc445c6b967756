#!/usr/bin/env bash
# Runs a command on a display: on a virtual display of its own when TEP_DISPLAY is "own" (tests
# that move the display's one pointer or type through its keyboard focus, which any other test on
# the display would feel) or when there is no display at all; otherwise on the display given.
set -uo pipefail

if [[ "${TEP_DISPLAY:-}" != own && -n "${DISPLAY:-}" ]]; then
    exec "$@"
fi

fifo="$(mktemp -u "${TMPDIR:-/tmp}/tep-display.XXXXXX")"
mkfifo "$fifo"
# The server picks a free display number itself and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
read -r number <"$fifo"
rm -f "$fifo"
if [[ -z "${number:-}" ]]; then
    echo "with-display: the virtual display did not start" >&2
    exit 1
fi

DISPLAY=":$number" "$@"
