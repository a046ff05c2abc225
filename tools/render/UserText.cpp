/*
 * Reads user-typed numbers strictly and formats numbers, counts and byte sizes for messages; the
 * readers leave `value` untouched on failure, and the formatters trim or group digits so messages
 * stay short.
 */
#include "tools/render/UserText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace kv::render
{
bool parseNumber (const juce::String& text, double& value)
{
    // Leading space is rejected here and trailing text by the end check, so " 5" and "5x" fail;
    // infinities and NaN fail the isfinite test.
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
    // Three decimals, then trailing zeros and a bare point go: 0.5 gives "0.500" then "0.5", and
    // -0.0001 gives "-0.000" then "-0", printed as "0".
    auto s = juce::String (v, 3);
    if (s.containsChar ('.'))
        s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return s == "-0" ? juce::String ("0") : s;
}

juce::String formatCount (std::int64_t n)
{
    auto digits = juce::String (n < 0 ? -n : n);
    // Commas go in from the right, so earlier positions stay valid: "1000001" gets one at 4, then
    // at 1, giving "1,000,001".
    for (int i = digits.length() - 3; i > 0; i -= 3)
        digits = digits.substring (0, i) + "," + digits.substring (i);
    return n < 0 ? "-" + digits : digits;
}

juce::String formatBytes (std::uint64_t bytes)
{
    if (bytes >= 1000000000u)
        return juce::String ((double) bytes / 1.0e9, 1) + " GB";
    return juce::String (juce::roundToInt ((double) bytes / 1.0e6)) + " MB";
}

juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace kv::render
