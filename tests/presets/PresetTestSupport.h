#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdlib>
#include <string>

#include "presets/PresetCodec.h"

namespace kvtest
{
// Points HOME (and so the framework's user application-data folder) at a
// fresh temporary folder for the lifetime of the object; the real ~/.config is
// never touched.
class ScopedTempHome
{
public:
    ScopedTempHome()
    {
        if (const char* previous = std::getenv ("HOME"))
        {
            hadHome = true;
            previousHome = previous;
        }
        // A unique name: test processes may run side by side.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("kv-presets-home-" + juce::Uuid().toString());
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTempHome()
    {
        if (hadHome)
            ::setenv ("HOME", previousHome.c_str(), 1);
        else
            ::unsetenv ("HOME");
        folder.deleteRecursively();
    }

    ScopedTempHome (const ScopedTempHome&) = delete;
    ScopedTempHome& operator= (const ScopedTempHome&) = delete;

    const juce::File& path() const { return folder; }
    juce::File presetFolder() const { return folder.getChildFile (".config/Kestrivane/Presets"); }

private:
    juce::File folder;
    bool hadHome = false;
    std::string previousHome;
};

inline kv::Bytes gzip (const void* data, size_t size, int windowBits = juce::GZIPCompressorOutputStream::windowBitsGZIP)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream z (out, 9, windowBits);
        z.write (data, size);
        z.flush();
    }
    const auto* p = static_cast<const std::uint8_t*> (out.getData());
    return kv::Bytes (p, p + out.getDataSize());
}

inline kv::Bytes gunzip (const kv::Bytes& data)
{
    juce::MemoryInputStream in (data.data(), data.size(), false);
    juce::GZIPDecompressorInputStream z (&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
    juce::MemoryBlock block;
    z.readIntoMemoryBlock (block);
    const auto* p = static_cast<const std::uint8_t*> (block.getData());
    return kv::Bytes (p, p + block.getSize());
}

// Seals a payload the way preset files are sealed, with the real preset key.
inline kv::Bytes sealWithPresetKey (const kv::Bytes& payload)
{
    kv::PresetKey key;
    kv::assemblePresetKey (key);
    auto sealed = kv::sealPresetData (kv::kPresetFormatTag, key, payload);
    key.fill (0);
    return sealed;
}

// A sealed file whose compressed text is `text` (bytes as they are, valid
// UTF-8 or not) followed by a zero byte.
inline kv::Bytes sealedText (const std::string& text)
{
    return sealWithPresetKey (gzip (text.c_str(), text.size() + 1));
}

inline kv::Bytes fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* p = static_cast<const std::uint8_t*> (block.getData());
    return kv::Bytes (p, p + block.getSize());
}

inline bool writeBytes (const juce::File& file, const kv::Bytes& bytes)
{
    if (bytes.empty()) // replaceWithData would delete the file instead
        return file.deleteFile() && file.create().wasOk();
    return file.replaceWithData (bytes.data(), bytes.size());
}
} // namespace kvtest
