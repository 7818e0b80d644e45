#!/bin/bash
# Runs a test program on an X server of its own (Xvfb) under openbox: under-openbox.sh SCALE
# PROGRAM. Both end with the test.
set -euo pipefail
scale=$1
program=$2
work=$(mktemp -d)
server=""
manager=""
finish() {
    if [ -n "$manager" ]; then kill "$manager" 2>/dev/null || true; fi
    if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap finish EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
server=$!
# Waits for readiness, never for a result: the test itself starts only once both are up.
for _ in $(seq 600); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
manager=$!
# openbox announces itself on the root window once it manages windows.
ready=""
for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && ready=1 && break
    sleep 0.1
done
[ -n "$ready" ] || { echo "openbox did not start:" >&2; cat "$work/openbox.log" >&2; exit 1; }
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale KESTRIX_OPENBOX_RC=/etc/xdg/openbox/rc.xml "$program"
