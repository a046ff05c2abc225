#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// User preset files: the parameter tree as XML, gzip-compressed, sealed with
// XChaCha20-Poly1305 (IETF) in a small container:
//
//   offset  size  field
//   0       4     magic "LKPK"
//   4       2     container version, little-endian 1
//   6       4     format tag ("KVRN" for this plug-in's presets)
//   10      24    nonce, fresh for every file
//   34      N     ciphertext of the compressed payload
//   34 + N  16    Poly1305 tag
//
// The 34 header bytes are the associated data, so magic, version and tag are
// authenticated along with the payload. A sealed file is N + 50 bytes.
namespace kv
{
using Bytes = std::vector<std::uint8_t>;
using FormatTag = std::array<std::uint8_t, 4>;
using PresetKey = std::array<std::uint8_t, 32>;

constexpr std::size_t kPresetHeaderSize = 34;
constexpr std::size_t kPresetAuthTagSize = 16;
constexpr std::size_t kPresetContainerOverhead = kPresetHeaderSize + kPresetAuthTagSize;

// The content tag of this plug-in's preset files.
constexpr FormatTag kPresetFormatTag { 'K', 'V', 'R', 'N' };

// Results of openPresetData.
enum PresetOpenResult : int
{
    presetOpenOk = 0,
    presetOpenNotAContainer = 1, // shorter than the overhead, or magic is not "LKPK"
    presetOpenWrongFormat = 2,   // format tag differs from the expected one
    presetOpenWrongVersion = 3,  // version bytes are not 1, 0
    presetOpenAuthFailed = 4     // altered, truncated, or sealed with another key
};

// The table the preset key is assembled from; its value is a build setting
// (KV_PRESET_KEY_TABLE) that every build reading the same presets shares.
extern const std::array<std::uint8_t, 64> presetKeyTable;

// Builds the 32-byte preset key from presetKeyTable into `key`. Callers wipe
// it with sodium_memzero as soon as the seal or open is done.
void assemblePresetKey (PresetKey& key) noexcept;

// Seals `plaintext` under `key` with a fresh random nonce. The result is
// always plaintext.size() + 50 bytes. Raises std::runtime_error naming the
// failed call when the operating system's random generator fails.
Bytes sealPresetData (const FormatTag& formatTag, const PresetKey& key, const Bytes& plaintext);

// Opens a sealed container. Returns a PresetOpenResult; only on presetOpenOk
// is `plaintext` replaced, otherwise it is left exactly as it was.
int openPresetData (const FormatTag& formatTag, const PresetKey& key, const Bytes& input, Bytes& plaintext);

// The whole preset file for a tree: XML text plus a zero byte, gzip level 9,
// sealed with the preset key. Empty for an invalid tree.
Bytes encodePresetTree (const juce::ValueTree& tree);

// Reads a preset file and, only when every step succeeds and the root's type
// is `expectedType`, assigns the tree to `result`.
bool readPresetFile (const juce::File& file, const juce::Identifier& expectedType, juce::ValueTree& result);
} // namespace kv
