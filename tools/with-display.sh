#!/usr/bin/env bash
# Runs a command on a virtual display of its own. Window tests move the display's one mouse
# pointer; on a shared display a test running beside them would see their moves as its own.
set -uo pipefail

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
