#!/usr/bin/env bash
# Runs the plug-in validators that hosts' own checks resemble on the VST3 of
# one build tree:
#   tools/validate.sh <build dir>
# Steinberg's VST3 validator in extensive mode, then pluginval at strictness
# 10 with its editor tests in a virtual display. The validators are not part
# of the product; they live in ../shared/tools beside the checkout
# (KV_VALIDATORS overrides). Without them this says so and succeeds.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=${1:?usage: tools/validate.sh <build dir>}
tools=${KV_VALIDATORS:-$PWD/../shared/tools}
bundle="$dir/KESTRIVANE_artefacts/Release/VST3/KESTRIVANE.vst3"

if [ ! -x "$tools/validate-vst3" ] || [ ! -x "$tools/pluginval-headless" ]; then
    echo "validate: no plug-in validators in $tools; skipped"
    exit 0
fi
[ -d "$bundle" ] || { echo "validate: $bundle is missing" >&2; exit 1; }

log="$dir/validators"
mkdir -p "$log"

echo "validate: Steinberg VST3 validator (extensive)"
if ! "$tools/validate-vst3" "$bundle" > "$log/vst3-validator.log" 2>&1; then
    grep -E "\[(Failed|ERROR)\]|FAILED|Error" "$log/vst3-validator.log" | head -40 || true
    echo "validate: the VST3 validator FAILED (whole log: $log/vst3-validator.log)" >&2
    exit 1
fi
tail -n 3 "$log/vst3-validator.log"

echo "validate: pluginval, strictness 10, editor included"
# pluginval's own time-out per test is generous for a loaded 2-core machine.
if ! TIMEOUT_MS=${TIMEOUT_MS:-300000} "$tools/pluginval-headless" 10 "$bundle" > "$log/pluginval.log" 2>&1; then
    grep -E -B3 -A12 "!!! Test|FAILED" "$log/pluginval.log" | head -80 || true
    echo "validate: pluginval FAILED (whole log: $log/pluginval.log)" >&2
    exit 1
fi
grep -cE "^Starting test" "$log/pluginval.log" | sed 's/^/validate: pluginval passed, tests run: /' || true
echo "validate: both validators passed"
