#!/usr/bin/env bash
# Sets up, builds and installs KESTRIVANE for the current user: the VST3
# bundle into ~/.vst3 and the Standalone app into ~/.local/bin.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
bash tools/build.sh build

artefacts=build/KESTRIVANE_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/KESTRIVANE.vst3"
cp -R "$artefacts/VST3/KESTRIVANE.vst3" "$HOME/.vst3/"
install -m 755 "$artefacts/Standalone/KESTRIVANE" "$HOME/.local/bin/KESTRIVANE"

echo
echo "Installed:"
echo "  VST3 plug-in:   $HOME/.vst3/KESTRIVANE.vst3"
echo "  Standalone app: $HOME/.local/bin/KESTRIVANE"
echo
echo "Rescan plug-ins in your DAW (Reaper, Bitwig, Ardour...) and insert KESTRIVANE"
echo "as an instrument on a MIDI track; every note-on plays a snare hit."
