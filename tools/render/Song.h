#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kv::render
{
// Tempo and metre of a song, as a host knows them: converts between song
// position in quarter notes (ppq) and seconds, and tells which tempo and time
// signature are in force at any position. Starts at 120 BPM in 4/4 until the
// song says otherwise.
class TempoMap
{
public:
    struct Meter
    {
        int numerator = 4;
        int denominator = 4;
    };

    TempoMap();

    // Changes must be added in song order; a change at the position of the
    // previous one replaces it.
    void addTempo (double ppq, double bpm);
    void addMeter (double ppq, int numerator, int denominator);

    double secondsAt (double ppq) const noexcept;
    double ppqAt (double seconds) const noexcept;
    double bpmAt (double ppq) const noexcept;
    Meter meterAt (double ppq) const noexcept;

    // Start of the bar that contains ppq, and that bar's index from 0, counted
    // through every change of metre (each change is taken to start a bar).
    double barStartAt (double ppq) const noexcept;
    std::int64_t barIndexAt (double ppq) const noexcept;

    // Song positions, in ppq, where the tempo or the metre changes after the
    // start (in order, without repeats).
    std::vector<double> changePositions() const;

private:
    struct TempoPoint
    {
        double ppq, seconds, bpm;
    };

    struct MeterPoint
    {
        double ppq;
        Meter meter;
        double bar; // bars since the song start at this point
    };

    const TempoPoint& tempoPointAtPpq (double ppq) const noexcept;
    const MeterPoint& meterPointAt (double ppq) const noexcept;

    std::vector<TempoPoint> tempos;
    std::vector<MeterPoint> meters;
};

struct SongNote
{
    double seconds;
    int channel; // 1..16
    int note;
    int velocity; // 1..127
};

struct Song
{
    TempoMap tempo;
    std::vector<SongNote> notes; // by time; simultaneous notes keep file order
    double lengthSeconds = 0.0;  // the song's end (its last event), before any tail
};

// Reads every track of a standard MIDI file. Note-ons with a velocity above
// 0 become the song's notes; tempo and time-signature events from any track
// make its tempo map. Fails, with a message naming the problem, when the file
// cannot be read, is not a well-formed MIDI file or holds no note-on at all.
std::optional<Song> songFromMidiFile (const juce::MidiFile& file, juce::String& error);

// The most a MIDI file given to loadMidiSong may hold. Reading and playing
// one costs about 125 bytes of memory an event: a file at both limits peaks
// near 400 MB, where one of ten million notes with their note-offs took
// 2.5 GB. A real snare part has at most a few hundred thousand hits.
constexpr std::int64_t kMaxSongNotes = 1000000;
constexpr std::int64_t kMaxMidiEvents = 3000000; // the hits, their note-offs and as many others again

// As songFromMidiFile, from a file on disk; also fails, before reading the
// events, when the file holds more than the notes or events above.
std::optional<Song> loadMidiSong (const juce::File& file, juce::String& error);

// The groove played when no MIDI file is given: four bars of 4/4 on the
// snare (note 38) with backbeats, ghost notes, flams and a 32nd-note roll at
// varied velocities.
juce::MidiFile demoGrooveMidiFile();
Song demoGroove();

// A host transport that plays the song from its start: playing, with the
// tempo, time signature and position in force at the current block start.
class SongPlayHead : public juce::AudioPlayHead
{
public:
    SongPlayHead (const TempoMap& tempoMap, double sampleRate) noexcept : tempo (tempoMap), rate (sampleRate) {}

    // Where the next block starts, in samples from the song start.
    void setPosition (std::int64_t sample) noexcept { position = sample; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    const TempoMap& tempo;
    double rate;
    std::int64_t position = 0;
};
} // namespace kv::render
