/*
 * Tests the preset file pipeline layer by layer: the sealed container and its key, the gzip and
 * XML codec inside it, and reading whole files from disk. The helpers build a small parameter
 * tree, the assembled key and a fixed foreign key, and write bytes to unique temp files. readBytes
 * sends raw bytes through readPresetFile, so one call exercises the container, decompression and
 * XML parsing together. Every failure case also checks that the caller's output buffer or tree is
 * left exactly as it was.
 */
#include "PresetTestSupport.h"

#include <sodium.h>

#include <cstring>

namespace
{
using kv::Bytes;

// Turns each pair of hex digits into one byte and stops at the terminator. Because the loop needs
// both characters of a pair, a trailing odd digit is dropped, not read as half a byte.
Bytes fromHex (const char* hex)
{
    Bytes out;
    for (size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2)
        out.push_back ((std::uint8_t) std::stoi (std::string (hex + i, 2), nullptr, 16));
    return out;
}

// Copies the bytes of a C string without its terminator, so a payload built this way holds no zero
// byte unless one is appended.
Bytes fromText (const char* text)
{
    return Bytes (text, text + std::strlen (text));
}

// Builds a root of type "Parameters", the type the reads below ask for, with three PARAM children.
// The negative fractional value checks that doubles survive the trip through XML text.
juce::ValueTree sampleTree()
{
    juce::ValueTree tree ("Parameters");
    const std::pair<const char*, double> params[] = { { "body_tune", 185.0 },
                                                      { "drive", 15.0 },
                                                      { "out_level", -4.93 } };
    for (const auto& [id, value] : params)
    {
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", id, nullptr);
        param.setProperty ("value", value, nullptr);
        tree.appendChild (param, nullptr);
    }
    return tree;
}

// The key the production code assembles; the tests seal and open with this key.
kv::PresetKey presetKey()
{
    kv::PresetKey key;
    kv::assemblePresetKey (key);
    return key;
}

// A fixed key built from 0xa5 ^ index rather than from the table, used to seal a file under the
// wrong key.
kv::PresetKey otherKey()
{
    kv::PresetKey key;
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = (std::uint8_t) (0xa5 ^ i);
    return key;
}

// The Uuid in the name keeps concurrent or repeated runs from sharing a file; deleting it is left
// to the caller. EXPECT_TRUE does not abort the test, so a failed write is reported and the read
// that follows then fails on its own.
juce::File writeTemp (const Bytes& bytes)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("kv-preset-" + juce::Uuid().toString() + ".kestrivane");
    EXPECT_TRUE (kvtest::writeBytes (file, bytes));
    return file;
}

// Reads `bytes` as a preset file; the caller's tree must stay as it was when
// reading fails.
bool readBytes (const Bytes& bytes, juce::ValueTree& result)
{
    const auto file = writeTemp (bytes);
    const bool ok = kv::readPresetFile (file, "Parameters", result);
    // The temp file is removed whether or not the read succeeded.
    file.deleteFile();
    return ok;
}

// Checks the bare libsodium primitive against a published vector, apart from any container code. A
// sealed buffer is the ciphertext followed by the 16-byte tag, so the expected bytes get the tag
// appended.
TEST (PresetAead, KnownAnswerVector)
{
    // AEAD_XChaCha20_Poly1305 test vector (draft-irtf-cfrg-xchacha-03, A.3.1),
    // through the same libsodium call the container seals with.
    const auto key = fromHex ("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
    const auto nonce = fromHex ("404142434445464748494a4b4c4d4e4f5051525354555657");
    const auto aad = fromHex ("50515253c0c1c2c3c4c5c6c7");
    const auto plaintext = fromText ("Ladies and Gentlemen of the class of '99: If I could offer you only one tip for "
                                     "the future, sunscreen would be it.");
    auto expected =
        fromHex ("bd6d179d3e83d43b9576579493c0e939572a1700252bfaccbed2902c21396cbb731c7f1b0b4aa6440bf3a82f4eda7e39ae"
                 "64c6708c54c216cb96b72e1213b4522f8c9ba40db5d945b11b69b982c1bb9e3f3fac2bc369488f76b2383565d3fff921"
                 "f9664c97637da9768812f615c68b13b52e");
    const auto tag = fromHex ("c0875924c1c7987947deafd8780acf49");
    expected.insert (expected.end(), tag.begin(), tag.end());

    // sodium_init returns 1 when already initialised and -1 on failure, so any value of at least
    // zero is success.
    ASSERT_GE (sodium_init(), 0);
    Bytes sealed (plaintext.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    unsigned long long sealedLength = 0;
    // The nsec argument is unused by this construction and passed as null.
    crypto_aead_xchacha20poly1305_ietf_encrypt (sealed.data(), &sealedLength, plaintext.data(), plaintext.size(),
                                                aad.data(), aad.size(), nullptr, nonce.data(), key.data());
    EXPECT_EQ (sealedLength, expected.size());
    EXPECT_EQ (sealed, expected);

    Bytes opened (plaintext.size());
    unsigned long long openedLength = 0;
    // Decrypt returns 0 only when the tag verifies against the ciphertext, associated data, nonce
    // and key.
    EXPECT_EQ (crypto_aead_xchacha20poly1305_ietf_decrypt (opened.data(), &openedLength, nullptr, expected.data(),
                                                           expected.size(), aad.data(), aad.size(), nonce.data(),
                                                           key.data()),
               0);
    EXPECT_EQ (opened, plaintext);
}

TEST (PresetContainer, LayoutIsHeaderNonceCiphertextTagWithHeaderAsAssociatedData)
{
    const auto key = presetKey();
    const auto plaintext = fromText ("snare");
    const auto sealed = kv::sealPresetData (kv::kPresetFormatTag, key, plaintext);

    // The 50 bytes of overhead are 4 magic, 2 version, 4 format tag, 24 nonce and 16 tag, so
    // "snare" (5 bytes) seals to 55 bytes.
    ASSERT_EQ (sealed.size(), plaintext.size() + 50);
    // The first ten bytes are the magic, the version bytes 1 then 0, and the four bytes of
    // kPresetFormatTag.
    EXPECT_EQ (Bytes (sealed.begin(), sealed.begin() + 10), (Bytes { 'L', 'K', 'P', 'K', 1, 0, 'K', 'V', 'R', 'N' }));

    // Decrypting by hand with the 34 header bytes as associated data and the
    // nonce at offset 10 proves the layout independently of openPresetData.
    Bytes opened (plaintext.size());
    unsigned long long openedLength = 0;
    // Ciphertext and tag run from offset 34 to the end. The associated data is the first 34 bytes,
    // so the nonce is authenticated as well as used as the nonce.
    ASSERT_EQ (crypto_aead_xchacha20poly1305_ietf_decrypt (opened.data(), &openedLength, nullptr, sealed.data() + 34,
                                                           sealed.size() - 34, sealed.data(), 34, sealed.data() + 10,
                                                           key.data()),
               0);
    EXPECT_EQ (opened, plaintext);

    // A fresh nonce every time: same input, different files.
    const auto again = kv::sealPresetData (kv::kPresetFormatTag, key, plaintext);
    // Only the nonce range, offsets 10 to 33, is compared; a repeated nonce would fail here.
    EXPECT_NE (Bytes (again.begin() + 10, again.begin() + 34), Bytes (sealed.begin() + 10, sealed.begin() + 34));
}

TEST (PresetContainer, RoundTripsAnyPayloadIncludingEmpty)
{
    const auto key = presetKey();
    // 63, 64 and 65 sit around the 64-byte ChaCha block boundary, and 0 gives a file of exactly 50
    // bytes.
    for (size_t size : std::initializer_list<size_t> { 0, 1, 63, 64, 65, 4096 })
    {
        Bytes plaintext (size);
        for (size_t i = 0; i < size; ++i)
            plaintext[i] = (std::uint8_t) (i * 7 + 3);

        const auto sealed = kv::sealPresetData (kv::kPresetFormatTag, key, plaintext);
        EXPECT_EQ (sealed.size(), size + 50);

        Bytes opened { 9, 9, 9 }; // replaced on success, even by an empty payload
        EXPECT_EQ (kv::openPresetData (kv::kPresetFormatTag, key, sealed, opened), kv::presetOpenOk) << size;
        EXPECT_EQ (opened, plaintext) << size;
    }
}

TEST (PresetContainer, KeyIsAssembledFromTheTableQuarters)
{
    // Quarter q, byte i = table[a + i] ^ table[b + i]; a change here would
    // make every preset written so far unreadable.
    const std::pair<size_t, size_t> quarters[] = { { 32, 16 }, { 8, 24 }, { 56, 0 }, { 40, 48 } };
    const auto key = presetKey();
    for (size_t q = 0; q < 4; ++q)
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ (key[q * 8 + i],
                       kv::presetKeyTable[quarters[q].first + i] ^ kv::presetKeyTable[quarters[q].second + i])
                << "quarter " << q << " byte " << i;
}

TEST (PresetCodec, EncodesXmlTextWithZeroByteInGzipLevel9)
{
    const auto tree = sampleTree();
    const auto file = kv::encodePresetTree (tree);
    ASSERT_FALSE (file.empty());

    const auto key = presetKey();
    Bytes payload;
    ASSERT_EQ (kv::openPresetData (kv::kPresetFormatTag, key, file, payload), kv::presetOpenOk);
    // The gzip header fields checked below end at offset 9, so more than ten bytes must exist
    // before they are indexed.
    ASSERT_GT (payload.size(), 10u);
    EXPECT_EQ (payload[0], 0x1f); // gzip magic
    EXPECT_EQ (payload[1], 0x8b);
    EXPECT_EQ (payload[2], 8); // deflate
    EXPECT_EQ (payload[8], 2); // XFL: the compressor used its slowest, tightest setting (level 9)

    const auto text = kvtest::gunzip (payload);
    ASSERT_FALSE (text.empty());
    // The XML text is stored with one trailing zero byte, which is dropped before the text is
    // compared with JUCE's own output.
    EXPECT_EQ (text.back(), 0);
    const juce::String xml =
        juce::String::fromUTF8 (reinterpret_cast<const char*> (text.data()), (int) text.size() - 1);
    EXPECT_EQ (xml, tree.createXml()->toString());
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    juce::ValueTree read;
    ASSERT_TRUE (readBytes (file, read));
    EXPECT_TRUE (read.isEquivalentTo (tree));

    // An invalid tree encodes to an empty vector rather than to a file.
    EXPECT_TRUE (kv::encodePresetTree (juce::ValueTree()).empty());
}

TEST (PresetCodec, IgnoresBytesAfterTheZeroByte)
{
    const auto tree = sampleTree();
    const auto text = tree.createXml()->toString();
    juce::MemoryBlock raw (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // The explicit length of 20 is needed because the literal starts with a zero byte. It is 1 + 8
    // ("<Other/>") + 1 + 8 ("garbage ") + 2, and every byte after the first zero, including a
    // second root and invalid UTF-8, must be ignored.
    raw.append ("\0<Other/>\0garbage \xff\xfe", 20);

    juce::ValueTree read;
    ASSERT_TRUE (readBytes (kvtest::sealWithPresetKey (kvtest::gzip (raw.getData(), raw.getSize())), read));
    EXPECT_TRUE (read.isEquivalentTo (tree));

    // Without any zero byte the whole text counts.
    ASSERT_TRUE (
        readBytes (kvtest::sealWithPresetKey (kvtest::gzip (text.toRawUTF8(), text.getNumBytesAsUTF8())), read));
    EXPECT_TRUE (read.isEquivalentTo (tree));
}

TEST (PresetCodec, RejectsDamagedForeignAndMalformedFiles)
{
    const auto good = kv::encodePresetTree (sampleTree());
    // The file must be long enough that every offset the cases flip exists and that tagStart - 1
    // still lies in the ciphertext.
    ASSERT_GT (good.size(), 60u);
    const size_t tagStart = good.size() - 16;

    auto flipped = [&] (size_t byte, int bit = 0) {
        auto b = good;
        b[byte] ^= (std::uint8_t) (1 << bit);
        return b;
    };
    // Keeps the first size bytes of the good file.
    auto truncated = [&] (size_t size) { return Bytes (good.begin(), good.begin() + (std::ptrdiff_t) size); };

    const auto xmlText = sampleTree().createXml()->toString();
    const juce::String xmlWithZero = xmlText + juce::String::charToString (0);

    constexpr int kNotOpened = -1; // the container opens; a later step must fail
    struct Case
    {
        const char* what;
        Bytes file;
        int openResult;
    };
    const Case cases[] = {
        { "empty file", {}, kv::presetOpenNotAContainer },
        { "49 bytes", truncated (49), kv::presetOpenNotAContainer },
        { "magic bit flipped", flipped (0, 3), kv::presetOpenNotAContainer },
        { "magic last byte", flipped (3, 7), kv::presetOpenNotAContainer },
        { "version low byte", flipped (4, 1), kv::presetOpenWrongVersion },
        { "version high byte", flipped (5, 0), kv::presetOpenWrongVersion },
        { "format tag", flipped (6, 2), kv::presetOpenWrongFormat },
        { "format tag last byte", flipped (9, 5), kv::presetOpenWrongFormat },
        { "nonce", flipped (10, 0), kv::presetOpenAuthFailed },
        { "nonce last byte", flipped (33, 6), kv::presetOpenAuthFailed },
        { "ciphertext", flipped (34, 4), kv::presetOpenAuthFailed },
        { "ciphertext last byte", flipped (tagStart - 1, 1), kv::presetOpenAuthFailed },
        { "authentication tag", flipped (tagStart, 0), kv::presetOpenAuthFailed },
        { "authentication tag last byte", flipped (good.size() - 1, 7), kv::presetOpenAuthFailed },
        { "truncated by one byte", truncated (good.size() - 1), kv::presetOpenAuthFailed },
        { "truncated to the header and tag", truncated (50), kv::presetOpenAuthFailed },
        { "one byte appended",
          [&] {
              auto b = good;
              b.push_back (0);
              return b;
          }(),
          kv::presetOpenAuthFailed },
        { "sealed with another key",
          [&] {
              Bytes payload;
              // The open result is ignored; only the good file's payload is wanted so it can be
              // resealed under the foreign key.
              kv::openPresetData (kv::kPresetFormatTag, presetKey(), good, payload);
              return kv::sealPresetData (kv::kPresetFormatTag, otherKey(), payload);
          }(),
          kv::presetOpenAuthFailed },
        { "another format's tag", kv::sealPresetData ({ 'X', 'X', 'X', 'X' }, presetKey(), fromText ("x")),
          kv::presetOpenWrongFormat },
        { "empty payload", kvtest::sealWithPresetKey ({}), kNotOpened },
        { "not gzip (plain XML)", kvtest::sealWithPresetKey (fromText (xmlWithZero.toRawUTF8())), kNotOpened },
        { "zlib wrapper instead of gzip",
          kvtest::sealWithPresetKey (kvtest::gzip (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8(), 0)), kNotOpened },
        { "not XML", kvtest::sealedText ("snare drum, not a document"), kNotOpened },
        { "XML that does not close", kvtest::sealedText ("<?xml version=\"1.0\"?><Parameters><PARAM"), kNotOpened },
        { "root other than Parameters", kvtest::sealedText ("<Parameter><PARAM id=\"drive\" value=\"1\"/></Parameter>"),
          kNotOpened },
        { "root in another case", kvtest::sealedText ("<parameters/>"), kNotOpened },
        { "invalid UTF-8 in an attribute", kvtest::sealedText ("<Parameters name=\"\xff\"/>"), kNotOpened },
        { "UTF-8 sequence cut off at the end", kvtest::sealedText ("<Parameters/>\xe2\x82"), kNotOpened },
        { "stray lead bytes where text is read", kvtest::sealedText ("<Parameters><PARAM id=\"drive\"/>\xff\xff"),
          kNotOpened },
    };

    const auto key = presetKey();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The prefilled output shows whether a failing open wrote to it.
        Bytes output { 1, 2, 3 };
        const int result = kv::openPresetData (kv::kPresetFormatTag, key, c.file, output);
        // For these cases the container opens, and refusal must come from decompression or XML
        // parsing in readPresetFile.
        if (c.openResult == kNotOpened)
        {
            EXPECT_EQ (result, kv::presetOpenOk);
        }
        else
        {
            EXPECT_EQ (result, c.openResult);
            EXPECT_EQ (output, (Bytes { 1, 2, 3 })); // untouched on failure
        }

        juce::ValueTree untouched ("Untouched");
        // Every case, whichever layer rejects it, must make the whole file read fail and keep the
        // caller's tree.
        EXPECT_FALSE (readBytes (c.file, untouched));
        EXPECT_TRUE (untouched.hasType ("Untouched"));
    }
}

TEST (PresetCodec, EverySingleBitFlipIsRejected)
{
    const auto good = kv::encodePresetTree (sampleTree());
    const auto key = presetKey();

    for (size_t byte = 0; byte < good.size(); ++byte)
        for (int bit = 0; bit < 8; ++bit)
        {
            auto damaged = good;
            damaged[byte] ^= (std::uint8_t) (1 << bit);

            // Worked example: a flip in byte 5 gives WrongVersion, byte 9 gives WrongFormat, and
            // any byte from 10 onward (nonce, ciphertext or tag) gives AuthFailed.
            const int expected = byte < 4    ? kv::presetOpenNotAContainer
                                 : byte < 6  ? kv::presetOpenWrongVersion
                                 : byte < 10 ? kv::presetOpenWrongFormat
                                             : kv::presetOpenAuthFailed;
            Bytes output;
            // ASSERT stops at the first wrong case, which avoids thousands of repeated messages
            // from one fault.
            ASSERT_EQ (kv::openPresetData (kv::kPresetFormatTag, key, damaged, output), expected)
                << "byte " << byte << " bit " << bit;
            ASSERT_TRUE (output.empty());
        }
}

TEST (PresetCodec, ReadingFailsForMissingFilesAndFolders)
{
    juce::ValueTree untouched ("Untouched");
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);

    // A default File with no path, a missing file and a directory must all fail.
    EXPECT_FALSE (kv::readPresetFile (juce::File(), "Parameters", untouched));
    EXPECT_FALSE (
        kv::readPresetFile (temp.getNonexistentChildFile ("missing", ".kestrivane"), "Parameters", untouched));
    EXPECT_FALSE (kv::readPresetFile (temp, "Parameters", untouched));

    // The expected type is compared exactly.
    const auto file = writeTemp (kv::encodePresetTree (sampleTree()));
    // "PARAMETERS" differs from the stored root only in case and must be refused with the tree
    // kept.
    EXPECT_FALSE (kv::readPresetFile (file, "PARAMETERS", untouched));
    EXPECT_TRUE (untouched.hasType ("Untouched"));
    // This successful read replaces the tree, so it comes after the unchanged checks.
    EXPECT_TRUE (kv::readPresetFile (file, "Parameters", untouched));
    file.deleteFile();
}
} // namespace
