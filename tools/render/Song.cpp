#include "tools/render/Song.h"

#include "tools/render/MidiScan.h"
#include "tools/render/UserText.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kv::render
{
namespace
{
constexpr double kDefaultBpm = 120.0;

// juce::MidiFile::readFrom reads no more of a stream than this.
constexpr ssize_t kMidiFileReadLimit = 200 * 1024 * 1024;

double barLength (const TempoMap::Meter& m) noexcept
{
    return m.numerator * 4.0 / m.denominator;
}

template <typename Points, typename Key>
auto& lastPointAtOrBefore (const Points& points, double value, Key key) noexcept
{
    // The first point always starts the song, so a position before it still
    // uses it.
    auto it =
        std::upper_bound (points.begin(), points.end(), value, [&] (double v, const auto& p) { return v < key (p); });
    return it == points.begin() ? points.front() : *(it - 1);
}
} // namespace

//==============================================================================
TempoMap::TempoMap()
{
    tempos.push_back ({ 0.0, 0.0, kDefaultBpm });
    meters.push_back ({ 0.0, Meter {}, 0.0 });
}

void TempoMap::addTempo (double ppq, double bpm)
{
    if (!(bpm > 0.0) || !std::isfinite (bpm))
        return;

    auto& last = tempos.back();
    ppq = std::max (ppq, last.ppq);
    if (ppq == last.ppq)
    {
        last.bpm = bpm;
        return;
    }
    tempos.push_back ({ ppq, last.seconds + (ppq - last.ppq) * 60.0 / last.bpm, bpm });
}

void TempoMap::addMeter (double ppq, int numerator, int denominator)
{
    if (numerator < 1 || denominator < 1)
        return;

    auto& last = meters.back();
    ppq = std::max (ppq, last.ppq);
    const Meter meter { numerator, denominator };
    if (ppq == last.ppq)
    {
        last.meter = meter;
        return;
    }
    meters.push_back ({ ppq, meter, last.bar + (ppq - last.ppq) / barLength (last.meter) });
}

const TempoMap::TempoPoint& TempoMap::tempoPointAtPpq (double ppq) const noexcept
{
    return lastPointAtOrBefore (tempos, ppq, [] (const TempoPoint& p) { return p.ppq; });
}

const TempoMap::MeterPoint& TempoMap::meterPointAt (double ppq) const noexcept
{
    return lastPointAtOrBefore (meters, ppq, [] (const MeterPoint& p) { return p.ppq; });
}

double TempoMap::secondsAt (double ppq) const noexcept
{
    const auto& p = tempoPointAtPpq (ppq);
    return p.seconds + (ppq - p.ppq) * 60.0 / p.bpm;
}

double TempoMap::ppqAt (double seconds) const noexcept
{
    const auto& p = lastPointAtOrBefore (tempos, seconds, [] (const TempoPoint& t) { return t.seconds; });
    return p.ppq + (seconds - p.seconds) * p.bpm / 60.0;
}

double TempoMap::bpmAt (double ppq) const noexcept
{
    return tempoPointAtPpq (ppq).bpm;
}

TempoMap::Meter TempoMap::meterAt (double ppq) const noexcept
{
    return meterPointAt (ppq).meter;
}

double TempoMap::barStartAt (double ppq) const noexcept
{
    const auto& m = meterPointAt (ppq);
    const double length = barLength (m.meter);
    // A hair of tolerance so a position computed onto a bar line lands in
    // the bar it starts, not the one before.
    return m.ppq + std::floor ((ppq - m.ppq) / length + 1.0e-9) * length;
}

std::int64_t TempoMap::barIndexAt (double ppq) const noexcept
{
    const auto& m = meterPointAt (ppq);
    const double bars = (ppq - m.ppq) / barLength (m.meter) + m.bar;
    return (std::int64_t) std::floor (bars + 1.0e-9);
}

std::vector<double> TempoMap::changePositions() const
{
    std::vector<double> result;
    for (const auto& t : tempos)
        if (t.ppq > 0.0)
            result.push_back (t.ppq);
    for (const auto& m : meters)
        if (m.ppq > 0.0)
            result.push_back (m.ppq);
    std::sort (result.begin(), result.end());
    result.erase (std::unique (result.begin(), result.end()), result.end());
    return result;
}

//==============================================================================
namespace
{
// A meta event's payload, or nothing when the message is not that meta event.
struct MetaData
{
    const juce::uint8* data = nullptr;
    int length = 0;
};

std::optional<MetaData> metaEvent (const juce::MidiMessage& m, int type)
{
    if (m.getMetaEventType() != type)
        return std::nullopt;
    return MetaData { m.getMetaEventData(), m.getMetaEventLength() };
}

// Tempo meta events carry microseconds per quarter note in three bytes.
std::optional<double> tempoBpm (const juce::MidiMessage& m)
{
    const auto meta = metaEvent (m, 0x51);
    if (!meta || meta->length < 3)
        return std::nullopt;
    const auto micros = ((unsigned) meta->data[0] << 16) | ((unsigned) meta->data[1] << 8) | meta->data[2];
    if (micros == 0)
        return std::nullopt;
    return 60.0e6 / micros;
}

// Time signatures carry the numerator and the denominator as a power of two.
std::optional<TempoMap::Meter> timeSignature (const juce::MidiMessage& m)
{
    const auto meta = metaEvent (m, 0x58);
    if (!meta || meta->length < 2)
        return std::nullopt;
    const int numerator = meta->data[0];
    const int power = meta->data[1];
    if (numerator < 1 || power > 6) // nothing finer than 64ths
        return std::nullopt;
    return TempoMap::Meter { numerator, 1 << power };
}

struct TimedEvent
{
    double tick;
    int track;
    int index;
    const juce::MidiMessage* message;
};

std::vector<TimedEvent> allEvents (const juce::MidiFile& file)
{
    std::vector<TimedEvent> events;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto* track = file.getTrack (t);
        for (int i = 0; i < track->getNumEvents(); ++i)
        {
            const auto& message = track->getEventPointer (i)->message;
            events.push_back ({ message.getTimeStamp(), t, i, &message });
        }
    }
    // Song order; simultaneous events keep track order, then file order.
    std::stable_sort (events.begin(), events.end(),
                      [] (const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });
    return events;
}
} // namespace

std::optional<Song> songFromMidiFile (const juce::MidiFile& file, juce::String& error)
{
    const short timeFormat = file.getTimeFormat();
    const auto events = allEvents (file);
    Song song;

    // Tick to seconds: musical ticks follow the tempo map; SMPTE ticks are
    // fixed fractions of a second, and the tempo only places the beats.
    std::function<double (double)> tickToSeconds;
    if (timeFormat > 0)
    {
        const double ticksPerQuarter = timeFormat;
        for (const auto& e : events)
        {
            if (const auto bpm = tempoBpm (*e.message))
                song.tempo.addTempo (e.tick / ticksPerQuarter, *bpm);
            if (const auto meter = timeSignature (*e.message))
                song.tempo.addMeter (e.tick / ticksPerQuarter, meter->numerator, meter->denominator);
        }
        const auto& tempo = song.tempo;
        tickToSeconds = [&tempo, ticksPerQuarter] (double tick) { return tempo.secondsAt (tick / ticksPerQuarter); };
    }
    else
    {
        const int frames = -(timeFormat >> 8);
        const int ticksPerFrame = timeFormat & 0xff;
        if (frames <= 0 || ticksPerFrame <= 0)
        {
            error = "has no valid time division";
            return std::nullopt;
        }
        const double ticksPerSecond = (frames == 29 ? 29.97 : (double) frames) * ticksPerFrame;
        tickToSeconds = [ticksPerSecond] (double tick) { return tick / ticksPerSecond; };

        for (const auto& e : events)
            if (const auto bpm = tempoBpm (*e.message))
            {
                song.tempo.addTempo (0.0, *bpm);
                break;
            }
        for (const auto& e : events)
            if (const auto meter = timeSignature (*e.message))
                song.tempo.addMeter (song.tempo.ppqAt (tickToSeconds (e.tick)), meter->numerator, meter->denominator);
    }

    for (const auto& e : events)
    {
        const auto& m = *e.message;
        const double seconds = tickToSeconds (e.tick);
        song.lengthSeconds = std::max (song.lengthSeconds, seconds);
        if (m.getRawDataSize() == 3 && m.isNoteOn())
            song.notes.push_back ({ seconds, m.getChannel(), m.getNoteNumber(), (int) m.getVelocity() });
    }

    if (song.notes.empty())
    {
        error = "holds no note-on events";
        return std::nullopt;
    }
    return song;
}

std::optional<Song> loadMidiSong (const juce::File& file, juce::String& error)
{
    const auto fail = [&] (const juce::String& problem) {
        error = "MIDI file \"" + file.getFullPathName() + "\" " + problem;
        return std::nullopt;
    };

    if (file.isDirectory())
        return fail ("is a folder");
    if (!file.existsAsFile())
        return fail ("does not exist");

    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        return fail ("cannot be opened: " + stream.getStatus().getErrorMessage());

    // Counted before juce::MidiFile spends its memory on the events. The
    // bytes are read as MidiFile reads them, up to the same size, so it
    // sees the bytes that were counted.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, kMidiFileReadLimit);
    const auto count = countMidiEvents (bytes.getData(), bytes.getSize());
    if (count.noteOns > kMaxSongNotes)
        return fail ("holds " + formatCount (count.noteOns) + " note-ons; kestrivane-render plays at most "
                     + formatCount (kMaxSongNotes) + " (a snare part has at most a few hundred thousand hits)");
    if (count.events > kMaxMidiEvents)
        return fail ("holds " + formatCount (count.events) + " MIDI events; kestrivane-render reads at most "
                     + formatCount (kMaxMidiEvents) + ", room for " + formatCount (kMaxSongNotes)
                     + " hits with their note-offs and as many other events again");

    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile midi;
    if (!midi.readFrom (in, false))
        return fail ("is not a valid standard MIDI file");

    juce::String problem;
    auto song = songFromMidiFile (midi, problem);
    if (!song)
        return fail (problem);
    return song;
}

//==============================================================================
juce::MidiFile demoGrooveMidiFile()
{
    constexpr int kTicksPerQuarter = 480;
    constexpr int kSnare = 38;
    constexpr int kChannel = 10;
    constexpr double kBpm = 96.0;
    constexpr double kFlamLead = 20.0 / kTicksPerQuarter; // a grace note about 26 ms ahead
    constexpr int kBars = 4;

    struct Hit
    {
        double ppq;
        int velocity;
    };

    std::vector<Hit> hits = {
        // Bar 1: backbeats on 2 and 4 with ghost notes around them.
        { 0.75, 34 },
        { 1.0, 112 },
        { 1.75, 28 },
        { 2.5, 38 },
        { 3.0, 118 },
        { 3.25, 30 },
        { 3.75, 36 },
        // Bar 2: the ghost notes move.
        { 4.5, 30 },
        { 4.75, 40 },
        { 5.0, 108 },
        { 6.25, 32 },
        { 6.75, 44 },
        { 7.0, 120 },
        { 7.5, 26 },
        // Bar 3: flammed backbeats.
        { 8.75, 32 },
        { 9.0 - kFlamLead, 52 },
        { 9.0, 116 },
        { 9.75, 30 },
        { 10.5, 36 },
        { 11.0 - kFlamLead, 56 },
        { 11.0, 122 },
        { 11.75, 34 },
        // Bar 4: a backbeat, then a 32nd-note roll swelling into a flam.
        { 12.75, 30 },
        { 13.0, 114 },
        { 13.75, 34 },
    };
    // The roll's hits overlap, so it swells from a whisper and leaves the
    // accent to the closing flam.
    for (int i = 0; i < 8; ++i)
        hits.push_back ({ 14.0 + i * 0.125, 28 + i * 48 / 7 });
    hits.push_back ({ 15.0 - kFlamLead, 48 });
    hits.push_back ({ 15.0, 118 });
    hits.push_back ({ 15.5, 40 });
    hits.push_back ({ 15.75, 48 });

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60.0e6 / kBpm)), 0.0);
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    for (const auto& h : hits)
    {
        const double tick = std::round (h.ppq * kTicksPerQuarter);
        track.addEvent (juce::MidiMessage::noteOn (kChannel, kSnare, (juce::uint8) h.velocity), tick);
        track.addEvent (juce::MidiMessage::noteOff (kChannel, kSnare), tick + 10.0);
    }
    track.addEvent (juce::MidiMessage::endOfTrack(), (double) kBars * 4 * kTicksPerQuarter);
    track.sort();
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (kTicksPerQuarter);
    file.addTrack (track);
    return file;
}

Song demoGroove()
{
    juce::String error;
    auto song = songFromMidiFile (demoGrooveMidiFile(), error);
    jassert (song.has_value());
    return std::move (*song);
}

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> SongPlayHead::getPosition() const
{
    const double seconds = (double) position / rate;
    const double ppq = tempo.ppqAt (seconds);
    // Blocks start on the sample nearest a tempo or metre change, which may
    // lie a fraction of a sample before it: look the song's settings up half
    // a sample later so such a block already plays under the change.
    const double settingsPpq = tempo.ppqAt (seconds + 0.5 / rate);
    const auto meter = tempo.meterAt (settingsPpq);

    PositionInfo info;
    info.setTimeInSamples (position);
    info.setTimeInSeconds (seconds);
    info.setBpm (tempo.bpmAt (settingsPpq));
    info.setTimeSignature (TimeSignature { meter.numerator, meter.denominator });
    info.setPpqPosition (ppq);
    info.setPpqPositionOfLastBarStart (tempo.barStartAt (settingsPpq));
    info.setBarCount (tempo.barIndexAt (settingsPpq));
    info.setIsPlaying (true);
    return info;
}
} // namespace kv::render
