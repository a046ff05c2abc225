#!/usr/bin/env bash
# Sets up, builds and runs every test: first the Release build, then the same
# tests under AddressSanitizer + UndefinedBehaviorSanitizer. Exits non-zero on
# any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

run_suite() {
    local dir=$1; shift
    echo "== building $dir"
    bash tools/build.sh "$dir" "$@"
    echo "== testing $dir"
    (cd "$dir" && ctest --output-on-failure -j"$(nproc)")
}

run_suite build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan -DKV_SANITIZERS=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The sample slot's thread-safety proof, under ThreadSanitizer.
echo "== building build-tsan"
bash tools/build.sh build-tsan -DKV_SANITIZERS=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo --target core_tests
echo "== testing build-tsan"
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure -R SampleConcurrency)

# The Windows x64 plug-in, cross-built with MinGW-w64 and checked under Wine:
# only what the checks need (the VST3, the host-level and engine tests, the
# reference renderer), compared with the Linux build above.
echo "== building build-win (Windows x64, MinGW-w64)"
bash tools/windows/setup.sh
bash tools/windows/build.sh build-win \
    --target KESTRIVANE_VST3 --target host_tests --target engine_tests --target kv_reference_render
echo "== testing build-win under Wine"
bash tools/windows/check.sh build-win build

echo "== all tests passed"
