#!/usr/bin/env bash
# Sets up, builds and runs every test, stage by stage:
#   1. Release build (warnings are errors) and every test suite;
#   2. the built VST3 through Steinberg's validator and pluginval (strictness
#      10, editor included), when ../shared/tools is there;
#   3. the test suites again under AddressSanitizer + UndefinedBehaviorSanitizer;
#   4. the sample slot's concurrency test under ThreadSanitizer;
#   5. the Windows x64 build, cross-built with MinGW-w64 and checked under Wine.
# Exits non-zero on the first failing stage and prints each stage's time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

started=$SECONDS
stage_start=$SECONDS
stage() {
    local now=$SECONDS
    if [ -n "${stage_name:-}" ]; then
        printf '== %s took %d min %02d s\n' "$stage_name" $(((now - stage_start) / 60)) $(((now - stage_start) % 60))
    fi
    stage_name=$1
    stage_start=$now
    echo "== $stage_name"
}

stage "setup"
bash tools/setup.sh

run_ctest() { # dir [ctest args]
    local dir=$1; shift
    (cd "$dir" && ctest --output-on-failure -j"$(nproc)" "$@")
}

stage "Release build"
bash tools/build.sh build -DKV_WARNINGS_AS_ERRORS=ON
stage "Release tests"
run_ctest build

stage "plug-in validators"
bash tools/validate.sh build

# The sanitizer builds need only the suites and what they load (no
# Standalone app, no benchmarks); line tables are enough for their reports.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BUILD_BENCH=OFF
                 "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
                 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

stage "AddressSanitizer + UBSan build"
bash tools/build.sh build-asan -DKV_SANITIZERS=address,undefined "${sanitizer_flags[@]}" --target kv_all_tests
stage "AddressSanitizer + UBSan tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest build-asan

# The sample slot's thread-safety proof.
stage "ThreadSanitizer build"
bash tools/build.sh build-tsan -DKV_SANITIZERS=thread "${sanitizer_flags[@]}" --target core_tests
stage "ThreadSanitizer test"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_ctest build-tsan -R SampleConcurrency

# The Windows x64 plug-in: only what the checks need (the VST3, the
# host-level and engine tests, the reference renderer), compared with the
# Linux build above.
stage "Windows x64 build (MinGW-w64)"
bash tools/windows/setup.sh
bash tools/windows/build.sh build-win \
    --target KESTRIVANE_VST3 --target host_tests --target engine_tests --target kv_reference_render
stage "Windows checks under Wine"
bash tools/windows/check.sh build-win build

stage "done"
printf '== all tests passed in %d min %02d s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60))
