#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>

namespace kv
{
// How deep elements may nest in a host state or a preset file. Ours have two
// levels (the parameter tree and its PARAM and SAMPLE children); the
// framework's parser, the element destructor and the value-tree conversion
// all recurse once per level, so a document nested a hundred thousand deep
// overflows the stack.
constexpr int kMaxXmlDepth = 32;

// Whether XML text has a shape our formats can have: no DOCTYPE or other
// markup declaration (the only place entities are defined, and one entity
// referenced many times is how a small document asks for gigabytes) and no
// element nested deeper than kMaxXmlDepth. Comments, processing instructions
// and CDATA sections are stepped over as the framework's parser steps over
// them; quoted attribute values may hold '>' or "/>". The scan stops at a zero
// byte, where the parser stops too.
inline bool hasOrdinaryXmlShape (const char* text, std::size_t length) noexcept
{
    const char* p = text;
    const char* const end = text + length;

    auto startsWith = [&] (const char* at, const char* prefix) {
        const auto n = std::strlen (prefix);
        return (std::size_t) (end - at) >= n && std::memcmp (at, prefix, n) == 0;
    };
    // Just past the first `terminator` at or after `from`; null when there is none.
    auto after = [&] (const char* from, const char* terminator) -> const char* {
        const auto n = std::strlen (terminator);
        for (const char* q = from; (std::size_t) (end - q) >= n && *q != 0; ++q)
            if (std::memcmp (q, terminator, n) == 0)
                return q + n;
        return nullptr;
    };

    int depth = 0;
    while (p < end && *p != 0)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<?"))
            p = after (p + 2, "?>");
        else if (startsWith (p, "<!--"))
            p = after (p + 4, "-->");
        else if (startsWith (p, "<![CDATA["))
            p = after (p + 9, "]]>");
        else if (startsWith (p, "<!"))
            return false; // DOCTYPE, ENTITY and their kin
        else if (startsWith (p, "</"))
        {
            // A close tag ends the element it is in. Never counting below the
            // root keeps stray close tags from buying extra depth later.
            depth = depth > 0 ? depth - 1 : 0;
            p = after (p + 2, ">");
        }
        else
        {
            // A start tag: its end is the first '>' outside a quoted value.
            const char* q = p + 1;
            char quote = 0;
            for (; q < end && *q != 0; ++q)
            {
                if (quote != 0)
                    quote = *q == quote ? 0 : quote;
                else if (*q == '"' || *q == '\'')
                    quote = *q;
                else if (*q == '>')
                    break;
            }
            if (q >= end || *q != '>')
                return false; // unterminated: not a document the parser would accept

            if (q[-1] != '/' && ++depth > kMaxXmlDepth)
                return false;
            p = q + 1;
        }

        if (p == nullptr)
            return false; // an unterminated comment, instruction or section
    }
    return true;
}

// Parses UTF-8 XML text that came from outside: null for text that is not
// valid UTF-8 (the framework's parser reads past the end of such text), for
// text of another shape (see hasOrdinaryXmlShape) and for text that does not
// parse.
inline std::unique_ptr<juce::XmlElement> parseBoundedXml (const char* text, int length)
{
    if (text == nullptr || length <= 0 || !juce::CharPointer_UTF8::isValidString (text, length)
        || !hasOrdinaryXmlShape (text, (std::size_t) length))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, length));
}
} // namespace kv
