#!/usr/bin/env bash
# Runs a command on a private X display (Xvfb) with openbox as its window manager, which the
# window tests need for maximize and move. Both are stopped when the command ends.
set -euo pipefail

work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
stop() {
    kill "${wm:-}" "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap stop EXIT

for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.05
done
export DISPLAY=":$(tr -d '\n' <"$work/display")"
# The accessibility bus is not running on a bare display; without this GTK warns every start.
export NO_AT_BRIDGE=1

# The server has written its number but may not take clients yet on a loaded machine; openbox
# started before then gives up at once ("Failed to open the display"), and every test that needs
# a window manager fails after it.
for _ in $(seq 1200); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.05
done

# openbox announces itself on the root window once it manages windows; one that ended before
# that is started again, and the tests do not start without it.
managed=
for _ in $(seq 1200); do
    if [ -z "${wm:-}" ] || ! kill -0 "$wm" 2>/dev/null; then
        openbox >>"$work/openbox.log" 2>&1 &
        wm=$!
    fi
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        managed=1
        break
    fi
    sleep 0.05
done
[ -n "$managed" ] || { echo "openbox did not start on $DISPLAY:" >&2; cat "$work/openbox.log" >&2; exit 1; }

"$@"
