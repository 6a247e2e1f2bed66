#!/usr/bin/env bash
# Runs a Windows test program under Wine: headless, in a throwaway prefix (created on first
# use, crash dialog off), with a hard time-out (QUAVEL_WINE_TIMEOUT seconds, default 120).
# Wine's menu builder stays off: it would write menu entries and file types into the user's
# XDG config and data folders.
# Windows show only on the X server given in QUAVEL_WINE_DISPLAY, if any.
# Usage: wine-run.sh PREFIX program.exe [arguments...]
set -euo pipefail

export WINEPREFIX=$1
shift
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" DISPLAY=${QUAVEL_WINE_DISPLAY:-}
limit=${QUAVEL_WINE_TIMEOUT:-120}

mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -f "$WINEPREFIX/.quavel-ready" ]; then
        rm -rf "$WINEPREFIX"
        timeout -k 5 180 wine wineboot --init >/dev/null 2>&1
        # A crash must end the test, not wait on a dialog nobody can see.
        timeout -k 5 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        touch "$WINEPREFIX/.quavel-ready"
    fi
) 9>"$WINEPREFIX.lock"

exec timeout -k 10 "$limit" wine "$@"
