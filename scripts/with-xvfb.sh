#!/usr/bin/env bash
# Runs a command with a private X server that JUCE windows can open on.
# JUCE looks up window-manager atoms "only if exists", so they are created up front and
# the server runs with -noreset to keep them.
set -euo pipefail

display=99
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done

Xvfb ":${display}" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT

export DISPLAY=":${display}"
for _ in $(seq 1 100); do xprop -root >/dev/null 2>&1 && break; sleep 0.05; done

for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE \
            _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
    xprop -root -f "$atom" 8s -set "$atom" "$atom"
    xprop -root -remove "$atom"
done

"$@"
