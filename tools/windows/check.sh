#!/usr/bin/env bash
# Checks the Windows build, running its programs under Wine:
#   tools/windows/check.sh <windows build dir> <linux build dir>
# Expects host_tests, engine_tests and kv_reference_render built in the
# Windows tree and cross_platform_tests in the Linux one. Runs every check,
# then exits non-zero if any of them failed.
set -uo pipefail
cd "$(dirname "$0")/../.."

if (($# != 2)); then
    echo "usage: $0 <windows build dir> <linux build dir>" >&2
    exit 2
fi
win=$(realpath "$1")
lin=$(realpath "$2")
run=tools/windows/wine-run.sh
export KV_WINEPREFIX="$win/wine-prefix"

bundle="$win/KESTRIVANE_artefacts/Release/VST3/KESTRIVANE.vst3"
dll="$bundle/Contents/x86_64-win/KESTRIVANE.vst3"
renders="$win/reference-renders"

failed=()
check() { # description command...
    local what=$1
    shift
    echo "-- $what"
    if "$@"; then
        echo "-- $what: passed"
    else
        echo "-- $what: FAILED"
        failed+=("$what")
    fi
}

# A host loads the DLL on its own: it may import Windows' own DLLs only, never
# MinGW's runtime or a codec library, and must export the VST3 entry point.
bundle_is_self_contained() {
    [ -f "$dll" ] || { echo "missing $dll"; return 1; }
    local dump imports
    dump=$(x86_64-w64-mingw32-objdump -p "$dll") || return 1
    imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<< "$dump" | sort -u | tr '\n' ' ')
    echo "imports: $imports"
    if grep -qiE 'lib[a-z0-9_+-]*\.dll|zlib1' <<< "$imports"; then
        echo "the plug-in needs MinGW or library DLLs beside it"
        return 1
    fi
    grep -q 'GetPluginFactory' <<< "$dump" || { echo "GetPluginFactory is not exported"; return 1; }
}

# Wine maps the Linux root to drive Z:, which is how the Windows programs
# must be given absolute paths. Writes the renders and identity.txt.
render_on_windows() {
    rm -rf "$renders"
    "$run" "$win/tests/crossplatform/kv_reference_render.exe" "Z:$bundle" "Z:$renders"
}

compare_with_linux() {
    KV_WINDOWS_RENDERS="$renders" "$lin/tests/crossplatform/cross_platform_tests" \
        --gtest_filter='*WindowsBuild*' --gtest_brief=1
}

check "Windows bundle is self-contained" bundle_is_self_contained
check "host-level tests (Windows VST3 through JUCE's VST3 hosting, under Wine)" \
    "$run" "$win/tests/host/host_tests.exe" --gtest_brief=1
check "engine tests (Windows build, under Wine)" \
    "$run" "$win/tests/engine/engine_tests.exe" --gtest_brief=1
check "reference renders (Windows build, under Wine)" render_on_windows
check "Windows build matches the Linux build (identity, reference renders)" compare_with_linux

# Steinberg's validator, built for Windows, on the Windows bundle (extensive
# mode). Like tools/validate.sh it lives beside the checkout, when at all.
validators=${KV_VALIDATORS:-$PWD/../shared/tools}
validate_windows_bundle() {
    local log="$win/vst3-validator-win.log"
    if "$validators/validate-vst3-win" "$bundle" > "$log" 2>&1; then
        tail -n 3 "$log"
    else
        grep -E "\[(Failed|ERROR)\]|FAILED|Error" "$log" | head -40
        echo "whole log: $log"
        return 1
    fi
}
if [ -x "$validators/validate-vst3-win" ]; then
    check "Steinberg's VST3 validator on the Windows bundle (under Wine)" validate_windows_bundle
else
    echo "-- no Windows VST3 validator in $validators; skipped"
fi

# Let Wine's server finish before the prefix is left behind.
WINEPREFIX="$KV_WINEPREFIX" wineserver -w || true

if ((${#failed[@]})); then
    echo "Windows checks FAILED: ${failed[*]}"
    exit 1
fi
echo "Windows checks passed"
