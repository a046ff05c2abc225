#!/usr/bin/env bash
# Checks the built LV2 bundle with Debian's LV2 tools, as a host would read it:
#   tools/check-lv2.sh <KESTRIVANE.lv2 bundle> <plug-in URI>
# - lv2ls finds exactly our plug-in in the bundle;
# - lv2info reads it: name, stereo output, MIDI input, latency port, the editor;
# - sord_validate checks the Turtle against the LV2 vocabulary bundles of
#   lv2-dev. One kind of report is expected and accepted: JUCE marks its
#   parameters (lv2:Parameter) with lv2:portProperty toggled/enumeration, which
#   the core vocabulary declares for ports only; hosts, JUCE's own included,
#   read exactly that to show switches and menus, so it stays.
set -euo pipefail
bundle=$(cd "$1" && pwd)
uri=$2
fail() { echo "check-lv2: $*" >&2; exit 1; }

for tool in lv2ls lv2info sord_validate; do
    command -v "$tool" > /dev/null || fail "$tool is missing (tools/setup.sh installs lilv-utils and sordi)"
done
[ -d /usr/lib/lv2/core.lv2 ] || fail "the LV2 vocabulary bundles are missing (tools/setup.sh installs lv2-dev)"

# Only this bundle on the search path.
search=$(mktemp -d)
trap 'rm -rf "$search"' EXIT
ln -s "$bundle" "$search/$(basename "$bundle")"
export LV2_PATH="$search"

found=$(lv2ls)
[ "$found" = "$uri" ] || fail "lv2ls lists '$found', expected '$uri'"

info=$(lv2info "$uri")
for expected in "Name:              KESTRIVANE" "Has latency:       yes" "X11UI" \
                "Symbol:      audio_out_1" "Symbol:      audio_out_2" "http://lv2plug.in/ns/ext/atom#AtomPort"; do
    grep -qF "$expected" <<< "$info" || fail "lv2info does not show '$expected'"
done
grep -q "file://" <<< "$(grep -E 'Author (Email|Homepage)' <<< "$info")" && fail "lv2info shows a file as the author's address"

# sord_validate prints each finding as four lines: the message, subject,
# predicate and object.
report=$(sord_validate $(find /usr/lib/lv2 -name '*.ttl') "$bundle"/*.ttl 2>&1 || true)
unexpected=$(awk '
    /^(error|warning):/ { if (block != "") print block; block = $0; n = 0; next }
    block != "" { block = block "\n" $0; if (++n == 3) {
        if (!(block ~ /Subject not in domain <http:\/\/lv2plug.in\/ns\/lv2core#Port>/ &&
              block ~ /lv2core#portProperty/ &&
              block ~ /lv2core#(toggled|enumeration)/)) print block
        block = "" } }
    END { if (block != "") print block }' <<< "$report")
if [ -n "$unexpected" ]; then
    echo "$report" | tail -3 >&2
    fail "sord_validate reports:
$unexpected"
fi
accepted=$(grep -c "Subject not in domain <http://lv2plug.in/ns/lv2core#Port>" <<< "$report" || true)
echo "check-lv2: $uri found, described and valid (${accepted} parameter port properties accepted)"
