#!/usr/bin/env bash
# Loads the built Quavel.vst3 in Ardour: scans it with Ardour's VST3 scanner, then runs a
# headless session script (ardour/QuavelSession.lua) in a throwaway home.
# Usage: ArdourHostTest.sh QUAVEL.VST3-BUNDLE-FOLDER
# Exit codes: 0 passed, 1 failed, 77 skipped (Ardour is not installed).
set -u

skip=77
ardour_lib=/usr/lib/ardour7
scanner=$ardour_lib/ardour-vst3-scanner
lua_host=$(command -v ardour7-lua || true)
script=$(dirname "$0")/ardour/QuavelSession.lua

if [ -z "$lua_host" ] || [ ! -x "$scanner" ]; then
    echo "SKIP: Ardour 7 is not installed (needs ardour7-lua and $scanner; apt-get install ardour)"
    exit $skip
fi

bundle=${1:?usage: $0 QUAVEL.VST3-BUNDLE-FOLDER}
bundle=$(cd "$bundle" && pwd) || { echo "FAIL: no bundle at $1"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home/.vst3"
# Ardour keeps its scan cache, settings and data under these when they are set: all in the
# throwaway home, whatever the caller's environment says.
export XDG_CACHE_HOME=$home/.cache XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
ln -s "$bundle" "$home/.vst3/Quavel.vst3"

fail() {
    echo "FAIL: $1"
    [ -n "${2:-}" ] && [ -f "$2" ] && sed 's/^/    /' "$2"
    exit 1
}

module=$bundle/Contents/x86_64-linux/Quavel.so
[ -f "$module" ] || fail "no module at $module"

# Ardour's Lua host only loads what its scanner has put in the scan cache, and only while the
# module is older than its cache entry, counted in whole seconds; the scanner stamps the entry
# with the second it writes it. A module written in that same second (just linked by a build)
# would be passed over as never scanned, so the scan starts once the clock has left the
# module's second.
module_time=$(stat -c %Y "$module")
for _ in $(seq 1 20); do
    [ "$(date +%s)" -gt "$module_time" ] && break
    sleep 0.1
done
[ "$(date +%s)" -gt "$module_time" ] || fail "the module's time $(date -d "@$module_time") lies ahead of the clock"

HOME=$home LD_LIBRARY_PATH=$ardour_lib timeout 60 "$scanner" -v -f "$home/.vst3/Quavel.vst3" > "$work/scan.log" 2>&1 \
    || fail "the scanner failed or timed out" "$work/scan.log"
grep -q "Found Plugin: Quavel" "$work/scan.log" || fail "the scanner found no plug-in" "$work/scan.log"

cache=$(grep -l 'name="Quavel"' "$home"/.cache/ardour7/vst/*.v3i 2>/dev/null | head -n 1)
[ -n "$cache" ] || fail "the scanner wrote no cache entry for Quavel" "$work/scan.log"

for attribute in 'vendor="Pellory"' 'category="Fx|Modulation"' 'version="1.4.0"' \
                 'n_inputs="2"' 'n_outputs="2"' 'n_midi_inputs="0"' 'n_midi_outputs="0"'; do
    grep -qF "$attribute" "$cache" || fail "scan cache lacks $attribute" "$cache"
done

[ "$(stat -c %Y "$module")" -lt "$(stat -c %Y "$cache")" ] \
    || fail "the module was written again while Ardour scanned it, so Ardour would take it as never scanned"

HOME=$home timeout 90 "$lua_host" "$script" "$work/session" > "$work/session.log" 2>&1
status=$?
grep -vE '^device |ignored unnamed factory preset' "$work/session.log" | tail -n 20

[ $status -eq 124 ] && fail "the Ardour session timed out"
[ $status -eq 0 ] || fail "the Ardour session script failed (exit code $status)"
# ardour7-lua exits 0 when a script dies without reaching os.exit: demand the last word.
[ "$(tail -n 1 "$work/session.log")" = "QUAVEL-ARDOUR-OK" ] || fail "the Ardour session script did not finish"

echo "PASS: Ardour scanned, loaded, ran, saved and reloaded Quavel"
