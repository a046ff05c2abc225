#!/usr/bin/env bash
# Cross-builds the Windows x64 configuration into one build tree:
#   tools/windows/build.sh <dir> [cmake -D args...] [--target <name>...]
# First builds the MinGW libraries it links (only those missing) into
# ~/.cache/kestrivane/windows-deps ($KV_WINDOWS_DEPS), then configures with
# the MinGW-w64 toolchain file and builds.
# The plug-in lands in <dir>/KESTRIVANE_artefacts/Release/VST3/KESTRIVANE.vst3.
set -euo pipefail
cd "$(dirname "$0")/../.."

dir=$1; shift

# The MinGW libraries depend only on their pinned versions and recipes
# (build-deps.sh stamps both), not on this checkout: they are kept outside it,
# next to the compiler cache, so a fresh clone on the same machine reuses them.
deps=${KV_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrivane/windows-deps}
mkdir -p "$dir" "$deps"
bash tools/windows/build-deps.sh "$deps"

# Debian's JUCE config is not found by itself when the target is Windows
# (find_package looks only inside the MinGW sysroot and the deps prefix).
juce_config=$(ls /usr/lib/*/cmake/JUCE-7.0.5/JUCEConfig.cmake 2>/dev/null | head -n1 || true)
if [ -z "$juce_config" ]; then
    echo "JUCE 7.0.5's CMake config is missing: run tools/setup.sh" >&2
    exit 1
fi

# No benchmarks: Google Benchmark is not built for Windows.
# The rest is the ordinary build with the cross toolchain; further cmake
# arguments and --target options pass straight through.
bash tools/build.sh "$dir" \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
    -DKV_WINDOWS_DEPS="$(cd "$deps" && pwd)/prefix" \
    -DJUCE_DIR="$(dirname "$juce_config")" \
    -DKV_BUILD_BENCH=OFF \
    "$@"
