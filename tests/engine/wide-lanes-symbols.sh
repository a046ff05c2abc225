#!/usr/bin/env bash
# The AVX2 build of the voices' lanes may define, as symbols other objects
# can see, only what is its own: the AVX2 instantiation of the lanes,
# templates over AVX2 vectors, and the vector library's helpers it renames.
# Anything else (an inline function emitted under a shared name) could be the
# copy the linker keeps for the whole program and run on a CPU without AVX2.
#   wide-lanes-symbols.sh <the engine's static library>
set -euo pipefail

symbols=$(nm -C --defined-only -g "$1" \
    | awk '/^VoiceBankAvx2\.cpp\.o:$/ { f = 1; next } /\.o:$/ { f = 0 } f && NF { sub (/^[0-9a-f]+ [A-Za-z] /, ""); print }')
if [ -z "$symbols" ]; then
    echo "no symbols of the AVX2 lanes' object found in $1"
    exit 1
fi

# The C++ runtime's personality reference is data, the same in every object.
stray=$(grep -v -e 'avx2' -e 'LaneSet)1' -e 'kv_wide_lanes_' -e '^DW\.ref\.__gxx_personality_v0$' <<< "$symbols" || true)
if [ -n "$stray" ]; then
    echo "the AVX2 lanes' object defines symbols that other objects may define too:"
    echo "$stray"
    exit 1
fi
echo "$(wc -l <<< "$symbols") symbols, all the AVX2 lanes' own"
