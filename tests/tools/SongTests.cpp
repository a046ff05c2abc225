#include <gtest/gtest.h>

#include "tools/render/MidiScan.h"
#include "tools/render/Song.h"
#include "tools/ToolTestSupport.h"

#include <cmath>

namespace
{
using namespace kvtest;
using kv::render::TempoMap;

TEST (TempoMap, ConvertsThroughTempoChanges)
{
    TempoMap map;
    map.addTempo (0.0, 120.0);
    map.addTempo (4.0, 90.0);  // 2 s in
    map.addTempo (10.0, 60.0); // 2 + 6 × 2/3 = 6 s in

    struct Case
    {
        double ppq, seconds, bpm;
    };
    const Case cases[] = {
        { 0.0, 0.0, 120.0 }, { 2.0, 1.0, 120.0 }, { 4.0, 2.0, 90.0 },
        { 7.0, 4.0, 90.0 },  { 10.0, 6.0, 60.0 }, { 13.0, 9.0, 60.0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (map.secondsAt (c.ppq), c.seconds, 1e-12) << c.ppq;
        EXPECT_NEAR (map.ppqAt (c.seconds), c.ppq, 1e-12) << c.seconds;
        EXPECT_EQ (map.bpmAt (c.ppq), c.bpm) << c.ppq;
    }
    EXPECT_EQ (map.changePositions(), (std::vector<double> { 4.0, 10.0 }));
}

TEST (TempoMap, CountsBarsThroughMetreChanges)
{
    TempoMap map;
    map.addMeter (8.0, 3, 4);  // after two bars of 4/4
    map.addMeter (14.0, 6, 8); // after two bars of 3/4; 6/8 bars are 3 quarters long

    struct Case
    {
        double ppq;
        std::int64_t bar;
        double barStart;
        int numerator, denominator;
    };
    const Case cases[] = {
        { 0.0, 0, 0.0, 4, 4 },   { 7.9, 1, 4.0, 4, 4 },   { 8.0, 2, 8.0, 3, 4 },
        { 12.5, 3, 11.0, 3, 4 }, { 14.0, 4, 14.0, 6, 8 }, { 20.0, 6, 20.0, 6, 8 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (map.barIndexAt (c.ppq), c.bar) << c.ppq;
        EXPECT_DOUBLE_EQ (map.barStartAt (c.ppq), c.barStart) << c.ppq;
        EXPECT_EQ (map.meterAt (c.ppq).numerator, c.numerator) << c.ppq;
        EXPECT_EQ (map.meterAt (c.ppq).denominator, c.denominator) << c.ppq;
    }
}

TEST (SongFromMidi, TakesNoteOnsFromEveryTrackInSongOrder)
{
    // Two tracks: tempo and metre on the first, notes on both, plus a
    // velocity-0 note-on (a note-off in disguise) that must not play.
    juce::MidiMessageSequence conductor, drums;
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);        // 120 BPM
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 4 * 480); // 60 BPM from beat 4
    conductor.addEvent (juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90), 5 * 480);
    drums.addEvent (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 100), 1 * 480);
    drums.addEvent (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 0), 2 * 480);
    drums.addEvent (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 127), 6 * 480);
    drums.addEvent (juce::MidiMessage::endOfTrack(), 8 * 480);

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (conductor);
    midi.addTrack (drums);

    juce::String error;
    const auto song = kv::render::songFromMidiFile (midi, error);
    ASSERT_TRUE (song.has_value()) << error;

    ASSERT_EQ (song->notes.size(), 3u);
    EXPECT_DOUBLE_EQ (song->notes[0].seconds, 0.5);
    EXPECT_EQ (song->notes[0].velocity, 100);
    EXPECT_DOUBLE_EQ (song->notes[1].seconds, 3.0); // 2 s for four beats at 120, then 1 s at 60
    EXPECT_EQ (song->notes[1].note, 40);
    EXPECT_EQ (song->notes[1].channel, 2);
    EXPECT_DOUBLE_EQ (song->notes[2].seconds, 4.0);
    EXPECT_DOUBLE_EQ (song->lengthSeconds, 6.0); // the end-of-track event, not the last note
}

// Raw bytes of a one-track file with the given track body (after MTrk + length).
juce::MemoryBlock midiBytes (std::vector<juce::uint8> body, bool fixLength = true,
                             std::pair<juce::uint8, juce::uint8> division = { 0x01, 0xE0 })
{
    std::vector<juce::uint8> bytes = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, division.first, division.second,
                                       'M', 'T', 'r', 'k' };
    const auto n = fixLength ? (juce::uint32) body.size() : 0xFFFFu;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back ((juce::uint8) (n >> shift));
    bytes.insert (bytes.end(), body.begin(), body.end());
    return { bytes.data(), bytes.size() };
}

TEST (SongFromMidi, SmpteTimeCountsRealTime)
{
    // 25 frames a second of 40 ticks: a note 1000 ticks in is one second in.
    const auto bytes = midiBytes ({ 0x87, 0x68, 0x90, 38, 100, 0x00, 0xFF, 0x2F, 0x00 }, true, { 0xE7, 0x28 });
    juce::MidiFile midi;
    juce::MemoryInputStream in (bytes, false);
    ASSERT_TRUE (midi.readFrom (in));

    juce::String error;
    const auto song = kv::render::songFromMidiFile (midi, error);
    ASSERT_TRUE (song.has_value()) << error;
    EXPECT_DOUBLE_EQ (song->notes.at (0).seconds, 1.0);
}

TEST (SongFromMidi, DamagedFilesFailWithAMessage)
{
    const std::vector<juce::uint8> noteAndEnd = { 0x00, 0x90, 38, 100, 0x00, 0xFF, 0x2F, 0x00 };
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* message;
    };
    const Case cases[] = {
        { "empty file", {}, "not a valid standard MIDI file" },
        { "text", juce::MemoryBlock ("hello world", 11), "not a valid standard MIDI file" },
        { "track longer than the file", midiBytes (noteAndEnd, false), "not a valid standard MIDI file" },
        { "no notes", midiBytes ({ 0x00, 0xFF, 0x2F, 0x00 }), "holds no note-on events" },
    };

    TempDir temp;
    for (const auto& c : cases)
    {
        const auto file = temp.file ("case.mid");
        file.deleteFile();
        ASSERT_TRUE (file.create()); // replaceWithData would delete an empty file
        file.appendData (c.bytes.getData(), c.bytes.getSize());
        juce::String error;
        EXPECT_FALSE (kv::render::loadMidiSong (file, error).has_value()) << c.what;
        EXPECT_TRUE (error.contains (c.message)) << c.what << ": " << error;
        EXPECT_TRUE (error.contains (file.getFullPathName())) << c.what;
    }

    juce::String error;
    EXPECT_FALSE (kv::render::loadMidiSong (temp.file ("missing.mid"), error).has_value());
    EXPECT_TRUE (error.contains ("does not exist")) << error;
    EXPECT_FALSE (kv::render::loadMidiSong (temp.dir, error).has_value());
    EXPECT_TRUE (error.contains ("is a folder")) << error;
}

TEST (SongFromMidi, MalformedMetaEventsAreSkipped)
{
    // A tempo of 0 µs per quarter, a tempo with one data byte, and a time
    // signature whose denominator would be 2^200: none may change the map.
    const auto bytes =
        midiBytes (
            {
                0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x51, 0x01, 0x07,
                0x00, 0xFF, 0x58, 0x04, 0x03, 0xC8, 0x18, 0x08, 0x00, 0xFF, 0x58, 0x01,
                0x05, 0x00, 0x90, 38,   100,  0x83, 0x60, 0x90, 38,   100, // one quarter later
                0x00, 0xFF, 0x2F, 0x00,
            });

    juce::MidiFile midi;
    juce::MemoryInputStream in (bytes, false);
    ASSERT_TRUE (midi.readFrom (in));

    juce::String error;
    const auto song = kv::render::songFromMidiFile (midi, error);
    ASSERT_TRUE (song.has_value()) << error;
    EXPECT_EQ (song->tempo.bpmAt (0.0), 120.0);
    EXPECT_EQ (song->tempo.meterAt (0.0).denominator, 4);
    EXPECT_DOUBLE_EQ (song->notes.at (1).seconds, 0.5);
}

TEST (SongFromMidi, CorruptedFilesNeverCrash)
{
    // The demo groove's file with bytes overwritten at random: each either
    // reads as some song or fails with a message. Run under the sanitizers,
    // this is where out-of-range reads and undefined shifts would show.
    juce::MemoryOutputStream original;
    ASSERT_TRUE (kv::render::demoGrooveMidiFile().writeTo (original));
    const auto* bytes = static_cast<const juce::uint8*> (original.getData());

    juce::Random random (1234);
    TempDir temp;
    const auto file = temp.file ("corrupt.mid");
    for (int round = 0; round < 300; ++round)
    {
        std::vector<juce::uint8> damaged (bytes, bytes + original.getDataSize());
        for (int n = 1 + random.nextInt (4); n > 0; --n)
            damaged[(size_t) random.nextInt ((int) damaged.size())] = (juce::uint8) random.nextInt (256);
        ASSERT_TRUE (file.replaceWithData (damaged.data(), damaged.size()));

        juce::String error;
        const auto song = kv::render::loadMidiSong (file, error);
        if (song)
            for (const auto& note : song->notes)
                EXPECT_TRUE (std::isfinite (note.seconds) && note.seconds >= 0.0) << round;
        else
            EXPECT_TRUE (error.isNotEmpty()) << round;
    }
}

TEST (MidiScan, CountsWhatMidiFileReads)
{
    // The limits on a file's notes and events are checked on this count
    // before juce::MidiFile reads the file, so the count must never come out
    // below what MidiFile then keeps: running status, system messages,
    // several tracks, a RIFF wrapper, and the corrupted files of the test
    // above, whose tracks end early or read on into the next.
    const auto eventsIn = [] (const juce::MidiFile& midi) {
        std::int64_t events = 0, noteOns = 0;
        for (int t = 0; t < midi.getNumTracks(); ++t)
            for (const auto* holder : *midi.getTrack (t))
            {
                ++events;
                noteOns += holder->message.getRawDataSize() == 3 && holder->message.isNoteOn() ? 1 : 0;
            }
        return std::pair { events, noteOns };
    };
    const auto check = [&] (const void* data, size_t size, const juce::String& what) {
        juce::MidiFile midi;
        juce::MemoryInputStream in (data, size, false);
        midi.readFrom (in, false);
        const auto count = kv::render::countMidiEvents (data, size);
        const auto [events, noteOns] = eventsIn (midi);
        EXPECT_EQ (count.events, events) << what;
        EXPECT_EQ (count.noteOns, noteOns) << what;
    };

    // A note-on, two more under its running status, a system-exclusive
    // message (which does not change the running status), one more note-on.
    const auto runningStatus = midiBytes ({ 0x00, 0x90, 38,   100,  0x10, 40, 90, 0x10, 38,   0,    0x00,
                                            0xF0, 0x02, 0x7E, 0xF7, 0x00, 41, 80, 0x00, 0xFF, 0x2F, 0x00 });
    check (runningStatus.getData(), runningStatus.getSize(), "running status around a system message");

    juce::MemoryBlock riff ("RIFF\0\0\0\0RMIDdata\0\0\0\0", 20);
    riff.append (runningStatus.getData(), runningStatus.getSize());
    check (riff.getData(), riff.getSize(), "RIFF wrapper");

    juce::MemoryOutputStream groove;
    ASSERT_TRUE (kv::render::demoGrooveMidiFile().writeTo (groove));
    const auto* bytes = static_cast<const juce::uint8*> (groove.getData());
    check (bytes, groove.getDataSize(), "demo groove");

    juce::Random random (99);
    for (int round = 0; round < 300; ++round)
    {
        std::vector<juce::uint8> damaged (bytes, bytes + groove.getDataSize());
        for (int n = 1 + random.nextInt (4); n > 0; --n)
            damaged[(size_t) random.nextInt ((int) damaged.size())] = (juce::uint8) random.nextInt (256);
        check (damaged.data(), damaged.size(), "corrupted, round " + juce::String (round));
    }
}

TEST (SongPlayHead, ReportsTheSongPositionAtEachBlockStart)
{
    TempoMap map;
    map.addTempo (4.0, 60.0); // two seconds in
    map.addMeter (4.0, 3, 4);
    kv::render::SongPlayHead head (map, 48000.0);

    head.setPosition (48000 * 3); // one beat after the change
    const auto info = head.getPosition();
    ASSERT_TRUE (info.hasValue());
    EXPECT_TRUE (info->getIsPlaying());
    EXPECT_DOUBLE_EQ (*info->getPpqPosition(), 5.0);
    EXPECT_EQ (*info->getBpm(), 60.0);
    EXPECT_EQ (info->getTimeSignature()->numerator, 3);
    EXPECT_DOUBLE_EQ (*info->getPpqPositionOfLastBarStart(), 4.0);
    EXPECT_EQ (*info->getBarCount(), 1);
    EXPECT_EQ (*info->getTimeInSamples(), 48000 * 3);

    // A block starting on the sample nearest a change already plays under it,
    // even when that sample lies a fraction before the exact change.
    map.addTempo (4.0 + 1.0 / 3.0, 150.0);
    const auto changeSample = (std::int64_t) std::llround (map.secondsAt (4.0 + 1.0 / 3.0) * 44100.0);
    kv::render::SongPlayHead head44 (map, 44100.0);
    head44.setPosition (changeSample);
    EXPECT_EQ (*head44.getPosition()->getBpm(), 150.0);
}
} // namespace
