#!/usr/bin/env bash
# Runs one Windows program under Wine and passes its exit code through:
#   tools/windows/wine-run.sh <program.exe> [args...]
#
# The Wine prefix is a throwaway folder inside the build tree the program
# belongs to (the nearest folder above it holding CMakeCache.txt), or
# $KV_WINEPREFIX when set. No display is used: the programs run here never
# open a window, and Wine falls back to its null display driver.
set -euo pipefail

if (($# < 1)); then
    echo "usage: $0 <program.exe> [args...]" >&2
    exit 2
fi

# Debian installs the 64-bit loader here and not on PATH; plain "wine" would
# ask for the 32-bit one.
WINE=${KV_WINE:-/usr/lib/wine/wine64}

program=$(realpath "$1")
shift

if [ -z "${KV_WINEPREFIX:-}" ]; then
    dir=$(dirname "$program")
    while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
    if [ "$dir" = / ]; then dir=$PWD; fi
    KV_WINEPREFIX="$dir/wine-prefix"
fi

export WINEPREFIX=$KV_WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs .NET or an HTML engine, and asking
# for them would stop a headless run.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

# Tests run in parallel; only one of them may create the prefix.
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    # A first boot on a busy, freshly set-up machine now and then ends
    # before the registry is written (seen once on a cold run): try again
    # from scratch before giving up.
    for attempt in 1 2 3; do
        [ -f "$WINEPREFIX/system.reg" ] && break
        [ "$attempt" -gt 1 ] && rm -rf "$WINEPREFIX"
        "$WINE" wineboot --init > /dev/null 2>&1 || true
        wineserver -w
    done
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine-run: could not create the Wine prefix $WINEPREFIX" >&2
        exit 1
    fi
) 9> "$WINEPREFIX.lock"

exec "$WINE" "$program" "$@"
