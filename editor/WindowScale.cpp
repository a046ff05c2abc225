#include "editor/WindowScale.h"

#include <algorithm>

namespace WindowScale
{
namespace
{
// The file holds a dozen bytes; anything much larger is not ours.
constexpr juce::int64 kMaxFileBytes = 256;

const juce::String kKey { "scale=" };
} // namespace

bool isChoice (int percent) noexcept
{
    return std::find (kChoices.begin(), kChoices.end(), percent) != kChoices.end();
}

juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Kestrivane")
        .getChildFile ("window.settings");
}

int loadPercent()
{
    const auto file = settingsFile();
    if (!file.existsAsFile() || file.getSize() > kMaxFileBytes)
        return kDefaultPercent;

    juce::FileInputStream in (file);
    if (!in.openedOk())
        return kDefaultPercent;

    // Read no more than the bound, whatever the size said a moment ago.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, kMaxFileBytes + 1);
    if ((juce::int64) bytes.getSize() > kMaxFileBytes)
        return kDefaultPercent;

    const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()).trim();
    if (!text.startsWith (kKey))
        return kDefaultPercent;

    const auto digits = text.substring (kKey.length());
    if (digits.isEmpty() || digits.length() > 3 || !digits.containsOnly ("0123456789"))
        return kDefaultPercent;

    const auto percent = digits.getIntValue();
    return isChoice (percent) ? percent : kDefaultPercent;
}

bool savePercent (int percent)
{
    if (!isChoice (percent))
        return false;

    const auto file = settingsFile();
    if (!file.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile());
        if (!out.openedOk() || !out.writeText (kKey + juce::String (percent) + "\n", false, false, "\n"))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace WindowScale
