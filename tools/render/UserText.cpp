#include "tools/render/UserText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace kv::render
{
bool parseNumber (const juce::String& text, double& value)
{
    const auto s = text.toStdString();
    if (s.empty() || std::isspace ((unsigned char) s.front()))
        return false;
    char* end = nullptr;
    const double v = std::strtod (s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite (v))
        return false;
    value = v;
    return true;
}

bool parseWholeNumber (const juce::String& text, double& value)
{
    return parseNumber (text, value) && value == std::floor (value);
}

juce::String formatNumber (double v)
{
    auto s = juce::String (v, 3);
    if (s.containsChar ('.'))
        s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return s == "-0" ? juce::String ("0") : s;
}

juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace kv::render
