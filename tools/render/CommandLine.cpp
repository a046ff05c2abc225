#include "tools/render/CommandLine.h"

#include "tools/render/UserText.h"

namespace kv::render
{
namespace
{
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 384000.0;
constexpr int kMaxBlock = 16384;
constexpr double kMaxTailSeconds = 60.0;

// "5400", "5400s", "90m", "1.5h": a length in seconds, or with a unit.
bool parseLength (const juce::String& text, double& seconds)
{
    struct Unit
    {
        juce::juce_wchar suffix;
        double seconds;
    };
    static constexpr Unit units[] = { { 's', 1.0 }, { 'm', 60.0 }, { 'h', 3600.0 } };

    auto number = text;
    double scale = 1.0;
    for (const auto& unit : units)
        if (text.endsWithChar (unit.suffix))
        {
            number = text.dropLastCharacters (1);
            scale = unit.seconds;
        }
    double value = 0.0;
    if (!parseNumber (number, value))
        return false;
    seconds = value * scale;
    return true;
}
} // namespace

juce::String usageText()
{
    return R"(Usage: kestrivane-render [MIDI-FILE] -o OUT.wav [options]
       kestrivane-render --list-presets

Plays a MIDI file through KESTRIVANE as a DAW would and writes a stereo WAV
file. Every note-on with a velocity above 0, on any track and channel, is a
hit. The transport plays from the song's start and follows the file's tempo
map and time signatures, so the repeat modes, head wear and key tracking
behave as they do in a DAW. The render runs to the file's last event plus the
tail. Without a MIDI file it plays a built-in groove: four bars of backbeats,
ghost notes, flams and a roll.

Options:
  -o, --output FILE          WAV file to write (an existing file is replaced)
  --preset NAME|INDEX|FILE   a factory or user preset by name ("DNB / AMEN",
                             or just "AMEN" when that is unique), by its index
                             in --list-presets, or a .kestrivane preset file
  --list-presets             print every preset with its index, then stop
  --sample FILE              load an audio file (WAV, AIFF, FLAC, MP3) as the
                             sample layer, as if dropped on the editor; with
                             sample_autotune on, body_tune follows its pitch
  --state FILE               restore a saved state (the instrument's data in a
                             host project)
  --set ID=VALUE             set a parameter in its own units, e.g.
                             --set body_tune=200 --set timing_mode=LIVE
                             (choices by name or index, switches on/off);
                             may be repeated
  --seed N                   global seed, 0 to 9999
  --mode locked|evolve|free  repeat mode
  --rate HZ                  sample rate (default 48000)
  --block FRAMES             host block size (default 512)
  --tail SECONDS             time rendered after the last event (default: the
                             instrument's tail of 3 s)
  --max-length TIME          the longest render made, tail included, in
                             seconds or with a unit: 90s, 45m, 2h (default
                             1h); a longer one is refused
  --format float32|pcm24     WAV sample format (default float32: 32-bit
                             float, which every DAW reads and which keeps
                             peaks above full scale; 24-bit PCM clips them)
  -h, --help                 show this text

Settings apply in this order: --state, --preset, --seed, --mode, each --set,
then --sample (so --set sample_autotune=off counts); --seed, --mode and --set
then apply once more, so they also win over the body_tune a sample's pitch
sets.

Latency: in the STUDIO timing mode (the default) the instrument delays its
output by 12 ms so that its timing variation can move hits earlier as well as
later. A DAW compensates for that delay, and so does this tool: it drops the
first 12 ms of the render, so the file starts at the song's start and every
hit sits on its note. LIVE has no latency and nothing is dropped.

Limits: a MIDI file may hold up to 1,000,000 note-ons and 3,000,000 events in
all. A render longer than --max-length is refused, and so is one whose file
would pass 4.29 GB (2^32 bytes), where WAV's sizes overflow: at 48 kHz about
3 hours of 32-bit float or 4 hours of 24-bit PCM; a lower --rate makes it
smaller. Each is checked before anything is rendered or written.

When done it prints one line: the file, its length, the number of hits, peak
and RMS level, and how long the render took; with --format pcm24 it says so
when the peak is above full scale and the file clipped. Renders that take
longer than a second show a progress bar when standard error is a terminal.

Exit codes: 0 done; 1 the render failed; 2 bad command line (unknown option,
bad value, unknown parameter or preset); 3 an input file (MIDI, state, sample
or preset) cannot be used, or the song is longer than --max-length allows; 4
the output file cannot be written, or would be too large for a WAV file; 5 the
render came out as NaN or infinity (nothing is written).
)";
}

MaybeFailure parseCommandLine (const juce::StringArray& args, Options& options)
{
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto arg = args[i];

        if (optionsEnded || !arg.startsWith ("-") || arg == "-")
        {
            if (options.midiPath.isNotEmpty())
                return usageError ("only one MIDI file can be rendered at a time (got " + quoted (options.midiPath)
                                   + " and " + quoted (arg) + ")");
            options.midiPath = arg;
            continue;
        }
        if (arg == "--")
        {
            optionsEnded = true;
            continue;
        }

        // "--name=value" and "--name value" are the same.
        auto name = arg;
        std::optional<juce::String> inlineValue;
        if (arg.startsWith ("--") && arg.containsChar ('='))
        {
            name = arg.upToFirstOccurrenceOf ("=", false, false);
            inlineValue = arg.fromFirstOccurrenceOf ("=", false, false);
        }

        const auto takesNoValue = [&] (bool& flag) -> MaybeFailure {
            if (inlineValue)
                return usageError (name + " takes no value");
            flag = true;
            return std::nullopt;
        };
        juce::String value;
        const auto needValue = [&]() -> bool {
            if (inlineValue)
            {
                value = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        const auto missing = [&] { return usageError (name + " needs a value"); };

        if (name == "-h" || name == "--help")
        {
            if (auto f = takesNoValue (options.help))
                return f;
        }
        else if (name == "--list-presets")
        {
            if (auto f = takesNoValue (options.listPresets))
                return f;
        }
        else if (name == "-o" || name == "--output")
        {
            if (!needValue() || value.isEmpty())
                return missing();
            options.outputPath = value;
        }
        else if (name == "--preset")
        {
            if (!needValue() || value.isEmpty())
                return missing();
            options.preset = value;
        }
        else if (name == "--sample")
        {
            if (!needValue() || value.isEmpty())
                return missing();
            options.samplePath = value;
        }
        else if (name == "--state")
        {
            if (!needValue() || value.isEmpty())
                return missing();
            options.statePath = value;
        }
        else if (name == "--set")
        {
            if (!needValue())
                return missing();
            if (!value.containsChar ('='))
                return usageError ("--set " + value + ": expected ID=VALUE");
            options.settings.add (value);
        }
        else if (name == "--rate")
        {
            double rate = 0.0;
            if (!needValue())
                return missing();
            if (!parseNumber (value, rate) || rate < kMinRate || rate > kMaxRate)
                return usageError ("--rate " + value + ": the sample rate must be a number from "
                                   + formatNumber (kMinRate) + " to " + formatNumber (kMaxRate) + " Hz");
            options.sampleRate = rate;
        }
        else if (name == "--block")
        {
            double block = 0.0;
            if (!needValue())
                return missing();
            if (!parseWholeNumber (value, block) || block < 1 || block > kMaxBlock)
                return usageError ("--block " + value + ": the block size must be a whole number from 1 to "
                                   + juce::String (kMaxBlock));
            options.blockSize = (int) block;
        }
        else if (name == "--tail")
        {
            double tail = 0.0;
            if (!needValue())
                return missing();
            if (!parseNumber (value, tail) || tail < 0.0 || tail > kMaxTailSeconds)
                return usageError ("--tail " + value + ": the tail must be a number of seconds from 0 to "
                                   + formatNumber (kMaxTailSeconds));
            options.tailSeconds = tail;
        }
        else if (name == "--max-length")
        {
            double seconds = 0.0;
            if (!needValue())
                return missing();
            // No upper bound of its own: the WAV file's size limit is one
            // (at 8 kHz in 24-bit PCM, 24.8 hours).
            if (!parseLength (value, seconds) || seconds <= 0.0)
                return usageError ("--max-length " + value
                                   + ": expected a length above 0, in seconds or with a unit: 90s, 45m, 2h");
            options.maxLengthSeconds = seconds;
        }
        else if (name == "--format")
        {
            if (!needValue())
                return missing();
            if (value.equalsIgnoreCase ("pcm24"))
                options.format = SampleFormat::pcm24;
            else if (value.equalsIgnoreCase ("float32"))
                options.format = SampleFormat::float32;
            else
                return usageError ("--format " + value + ": expected pcm24 or float32");
        }
        else if (name == "--seed")
        {
            double seed = 0.0;
            if (!needValue())
                return missing();
            if (!parseWholeNumber (value, seed) || seed < 0 || seed > 9999)
                return usageError ("--seed " + value + ": the seed must be a whole number from 0 to 9999");
            options.seed = (int) seed;
        }
        else if (name == "--mode")
        {
            if (!needValue())
                return missing();
            if (!(value.equalsIgnoreCase ("locked") || value.equalsIgnoreCase ("evolve")
                  || value.equalsIgnoreCase ("free")))
                return usageError ("--mode " + value + ": expected locked, evolve or free");
            options.mode = value.toUpperCase();
        }
        else
        {
            return usageError ("unknown option " + quoted (name) + " (--help lists the options)");
        }
    }

    if (!options.help && !options.listPresets && options.outputPath.isEmpty())
        return usageError ("no output file given: use -o OUT.wav (--help shows the usage)");

    return std::nullopt;
}
} // namespace kv::render
