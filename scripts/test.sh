#!/usr/bin/env bash
# Builds and runs the whole test suite: unit, module and host tests (under a private X
# server), the module and host tests again on the Release bundle that scripts/build.sh
# installs, the unit and JUCE host tests again under AddressSanitizer +
# UndefinedBehaviorSanitizer (also under a private X server), the thread tests under
# ThreadSanitizer, and the Windows module under Wine. Installs the packages it needs first.
# Checks at the end that no test wrote into the XDG cache, config or data folders it was given.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
log_dir=build-logs
mkdir -p "$log_dir"
: > "$log_dir/results"

run_ctest() {
    local name=$1; shift
    local log="$log_dir/$name.log"
    set +e
    "$@" 2>&1 | tee "$log"
    local rc=${PIPESTATUS[0]}
    set -e
    local line
    line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [ -n "$line" ]; then
        local failed total
        failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
        total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
        echo "$name $((total - failed)) $failed" >> "$log_dir/results"
    elif [ "$rc" -ne 0 ]; then
        echo "$name 0 1" >> "$log_dir/results"
    fi
    return "$rc"
}

status=0

echo "== Dependencies"
scripts/install-deps.sh all

# Tests keep to their own folders, whatever XDG folders the caller has: hand them empty ones.
outside=$PWD/$log_dir/outside
rm -rf "$outside"
mkdir -p "$outside/cache" "$outside/config" "$outside/data"
export XDG_CACHE_HOME=$outside/cache XDG_CONFIG_HOME=$outside/config XDG_DATA_HOME=$outside/data
# A desktop session also has a runtime folder; without one, GLib programs the tests start (the
# framework asks gsettings for the display scale) put their runtime files into the cache folder.
runtime=$PWD/$log_dir/runtime
rm -rf "$runtime"
mkdir -m 700 -p "$runtime"
export XDG_RUNTIME_DIR=$runtime

echo "== Linux build and tests"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DQUAVEL_INSTALL_TO_USER=OFF -DQUAVEL_BUILD_TESTS=ON -DQUAVEL_BUILD_BENCH=ON
cmake --build build-test -j "$jobs"
run_ctest linux scripts/with-xvfb.sh ctest --test-dir build-test --output-on-failure -j "$jobs" || status=1

echo "== Module and host tests on the Release bundle"
CMAKE_BUILD_PARALLEL_LEVEL=$jobs scripts/build.sh --tests
run_ctest release scripts/with-xvfb.sh ctest --test-dir build --output-on-failure -j "$jobs" -L 'module|host' || status=1

echo "== Unit and JUCE host tests under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUAVEL_SANITIZE=ON \
      -DQUAVEL_INSTALL_TO_USER=OFF -DQUAVEL_BUILD_TESTS=ON -DQUAVEL_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs" --target quavel_sanitized_tests
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Ardour is no sanitized program, so it cannot load the sanitized bundle.
run_ctest sanitized scripts/with-xvfb.sh ctest --test-dir build-asan --output-on-failure -j "$jobs" \
    -L 'unit|host' -E '^quavel_ardour_session$' || status=1

echo "== Thread tests under ThreadSanitizer"
# Only the program that runs state calls from several threads is built; the other programs'
# tests are not listed here, and the picture tool's test is left out by name.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUAVEL_SANITIZE_THREAD=ON \
      -DQUAVEL_INSTALL_TO_USER=OFF -DQUAVEL_BUILD_TESTS=ON -DQUAVEL_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target quavel_thread_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    run_ctest threads ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L unit \
        -E '^quavel_render_editor$' || status=1

echo "== Windows module"
run_ctest windows scripts/windows.sh test || status=1

written=$(find "$outside" -mindepth 2 | head -n 20)
if [ -n "$written" ]; then
    echo "FAIL: tests wrote into the XDG folders they were given:"
    echo "$written"
    echo "outside 0 1" >> "$log_dir/results"
    status=1
fi

passed=0 failed=0
while read -r _ p f; do passed=$((passed + p)); failed=$((failed + f)); done < "$log_dir/results"
echo
awk '{ printf "  %-10s %s passed, %s failed\n", $1, $2, $3 }' "$log_dir/results"
echo "summary: $passed passed, $failed failed"
exit "$status"
