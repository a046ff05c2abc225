#!/usr/bin/env bash
# Configures and builds one build tree:
#   tools/build.sh <dir> [cmake -D args...] [--target <name>...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1; shift
configure=()
targets=()
while (($#)); do
    if [ "$1" = "--target" ]; then targets+=(--target "$2"); shift 2
    else configure+=("$1"); shift; fi
done
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "${configure[@]}" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
