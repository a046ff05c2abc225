#!/usr/bin/env bash
# The engine's AVX2 objects (*Avx2.cpp) may define, as symbols other objects
# can see, only what is their own: their AVX2 instantiations, templates over
# AVX2 vectors, and the vector library's helpers they rename. Anything else
# (an inline function emitted under a shared name) could be the copy the
# linker keeps for the whole program and run on a CPU without AVX2.
#   wide-vectors-symbols.sh <the engine's static library>
set -euo pipefail

listing=$(nm -C --defined-only -g "$1")
objects=$(grep -E '^[A-Za-z0-9_]+Avx2\.cpp\.o:$' <<< "$listing" | tr -d ':' || true)
if [ -z "$objects" ]; then
    echo "no AVX2 objects found in $1"
    exit 1
fi

failed=0
for object in $objects; do
    symbols=$(awk -v object="$object:" '$0 == object { f = 1; next } /\.o:$/ { f = 0 }
        f && NF { sub (/^[0-9a-f]+ [A-Za-z] /, ""); print }' <<< "$listing")
    # The C++ runtime's personality reference is data, the same in every object.
    stray=$(grep -v -i -e 'avx2' -e '(kv::VectorSet)1' -e 'kv_wide_lanes_' -e '^DW\.ref\.__gxx_personality_v0$' \
        <<< "$symbols" || true)
    if [ -n "$stray" ]; then
        echo "$object defines symbols that other objects may define too:"
        echo "$stray"
        failed=1
    else
        echo "$object: $(grep -c . <<< "$symbols") symbols, all its own"
    fi
done
exit $failed
