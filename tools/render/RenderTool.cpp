#include "tools/render/RenderTool.h"

#include "core/Parameters.h"
#include "core/PluginProcessor.h"
#include "presets/KvPresetSource.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

namespace kv::render
{
namespace
{
const char* const kToolName = "kestrivane-render";

constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 384000.0;
constexpr int kMaxBlock = 16384;
constexpr double kMaxTailSeconds = 60.0;
// Keeps a runaway MIDI file (a stray event hours in) from filling the disk.
constexpr double kMaxRenderSeconds = 3600.0;
constexpr double kProgressDelaySeconds = 1.0;

const juce::String kPresetExtension { ".kestrivane" };

Failure usageError (const juce::String& message) { return { kExitUsage, message }; }
Failure inputError (const juce::String& message) { return { kExitBadInput, message }; }
Failure outputError (const juce::String& message) { return { kExitCannotWrite, message }; }

juce::String quoted (const juce::String& s) { return "\"" + s + "\""; }

// Strict decimal parsing: the whole text must be one finite number.
bool parseNumber (const juce::String& text, double& value)
{
    const auto s = text.toStdString();
    if (s.empty() || std::isspace ((unsigned char) s.front()))
        return false;
    char* end = nullptr;
    const double v = std::strtod (s.c_str(), &end);
    if (end != s.c_str() + s.size() || ! std::isfinite (v))
        return false;
    value = v;
    return true;
}

bool parseWholeNumber (const juce::String& text, double& value)
{
    return parseNumber (text, value) && value == std::floor (value);
}

// "0.5", "100", "-7.25": no trailing zeros.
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

juce::String parameterIdList()
{
    juce::String text = "  ";
    int column = 2;
    const auto& ids = kv::parameterIds();
    for (int i = 0; i < ids.size(); ++i)
    {
        const auto item = ids[i] + (i + 1 < ids.size() ? ", " : "");
        if (column + item.length() > 78)
        {
            text = text.trimEnd() + "\n  ";
            column = 2;
        }
        text += item;
        column += item.length();
    }
    return text;
}

juce::String describeRange (juce::RangedAudioParameter& p)
{
    const auto& range = p.getNormalisableRange();
    auto text = p.getName (64) + " takes " + formatNumber (range.start) + " to " + formatNumber (range.end);
    if (p.getLabel().isNotEmpty())
        text += " " + p.getLabel();
    return text;
}
} // namespace

//==============================================================================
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
  --format pcm24|float32     WAV sample format (default pcm24)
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

When done it prints one line: the file, its length, the number of hits, peak
and RMS level, and how long the render took. Renders that take longer than a
second show a progress bar when standard error is a terminal.

Exit codes: 0 done; 1 the render failed; 2 bad command line (unknown option,
bad value, unknown parameter or preset); 3 an input file (MIDI, state, sample
or preset) cannot be used; 4 the output file cannot be written.
)";
}

MaybeFailure parseCommandLine (const juce::StringArray& args, Options& options)
{
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto arg = args[i];

        if (optionsEnded || ! arg.startsWith ("-") || arg == "-")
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
            if (! needValue() || value.isEmpty())
                return missing();
            options.outputPath = value;
        }
        else if (name == "--preset")
        {
            if (! needValue() || value.isEmpty())
                return missing();
            options.preset = value;
        }
        else if (name == "--sample")
        {
            if (! needValue() || value.isEmpty())
                return missing();
            options.samplePath = value;
        }
        else if (name == "--state")
        {
            if (! needValue() || value.isEmpty())
                return missing();
            options.statePath = value;
        }
        else if (name == "--set")
        {
            if (! needValue())
                return missing();
            if (! value.containsChar ('='))
                return usageError ("--set " + value + ": expected ID=VALUE");
            options.settings.add (value);
        }
        else if (name == "--rate")
        {
            double rate = 0.0;
            if (! needValue())
                return missing();
            if (! parseNumber (value, rate) || rate < kMinRate || rate > kMaxRate)
                return usageError ("--rate " + value + ": the sample rate must be a number from "
                                   + formatNumber (kMinRate) + " to " + formatNumber (kMaxRate) + " Hz");
            options.sampleRate = rate;
        }
        else if (name == "--block")
        {
            double block = 0.0;
            if (! needValue())
                return missing();
            if (! parseWholeNumber (value, block) || block < 1 || block > kMaxBlock)
                return usageError ("--block " + value + ": the block size must be a whole number from 1 to "
                                   + juce::String (kMaxBlock));
            options.blockSize = (int) block;
        }
        else if (name == "--tail")
        {
            double tail = 0.0;
            if (! needValue())
                return missing();
            if (! parseNumber (value, tail) || tail < 0.0 || tail > kMaxTailSeconds)
                return usageError ("--tail " + value + ": the tail must be a number of seconds from 0 to "
                                   + formatNumber (kMaxTailSeconds));
            options.tailSeconds = tail;
        }
        else if (name == "--format")
        {
            if (! needValue())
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
            if (! needValue())
                return missing();
            if (! parseWholeNumber (value, seed) || seed < 0 || seed > 9999)
                return usageError ("--seed " + value + ": the seed must be a whole number from 0 to 9999");
            options.seed = (int) seed;
        }
        else if (name == "--mode")
        {
            if (! needValue())
                return missing();
            if (! (value.equalsIgnoreCase ("locked") || value.equalsIgnoreCase ("evolve")
                   || value.equalsIgnoreCase ("free")))
                return usageError ("--mode " + value + ": expected locked, evolve or free");
            options.mode = value.toUpperCase();
        }
        else
        {
            return usageError ("unknown option " + quoted (name) + " (--help lists the options)");
        }
    }

    if (! options.help && ! options.listPresets && options.outputPath.isEmpty())
        return usageError ("no output file given: use -o OUT.wav (--help shows the usage)");

    return std::nullopt;
}

//==============================================================================
MaybeFailure applySetting (juce::AudioProcessorValueTreeState& state, const juce::String& assignment)
{
    const auto fail = [&] (const juce::String& problem) { return usageError ("--set " + assignment + ": " + problem); };

    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
    if (! assignment.containsChar ('=') || id.isEmpty())
        return fail ("expected ID=VALUE");

    auto* param = state.getParameter (id);
    if (param == nullptr)
        return fail ("unknown parameter " + quoted (id) + "; the parameters are:\n" + parameterIdList());
    if (text.isEmpty())
        return fail ("no value given");

    float value = 0.0f;
    double number = 0.0;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param))
    {
        const int byName = choice->choices.indexOf (text, true);
        if (byName >= 0)
            value = (float) byName;
        else if (parseWholeNumber (text, number) && number >= 0 && number < choice->choices.size())
            value = (float) number;
        else
            return fail (id + " takes " + choice->choices.joinIntoString (", ") + " (or 0 to "
                         + juce::String (choice->choices.size() - 1) + ")");
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr)
    {
        if (text.equalsIgnoreCase ("on") || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes") || text == "1")
            value = 1.0f;
        else if (text.equalsIgnoreCase ("off") || text.equalsIgnoreCase ("false") || text.equalsIgnoreCase ("no") || text == "0")
            value = 0.0f;
        else
            return fail (id + " takes on or off");
    }
    else
    {
        if (! parseNumber (text, number))
            return fail (quoted (text) + " is not a number");
        const auto& range = param->getNormalisableRange();
        // Compared as the parameter stores it, so "0.1"-style bounds match.
        if ((float) number < range.start || (float) number > range.end)
            return fail ("out of range: " + describeRange (*param));
        if (dynamic_cast<juce::AudioParameterInt*> (param) != nullptr && number != std::floor (number))
            return fail (id + " takes whole numbers");
        value = (float) number;
    }

    param->setValueNotifyingHost (param->convertTo0to1 (value));
    return std::nullopt;
}

MaybeFailure applyStateFile (KestrivaneAudioProcessor& processor, const juce::File& file, juce::String& warning)
{
    const auto fail = [&] (const juce::String& problem) {
        return inputError ("state file " + quoted (file.getFullPathName()) + " " + problem);
    };

    if (file.isDirectory())
        return fail ("is a folder");
    if (! file.existsAsFile())
        return fail ("does not exist");
    if (file.getSize() > std::numeric_limits<int>::max())
        return fail ("is too large to be a saved state");

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return fail ("cannot be read");

    // The processor ignores a blob it does not understand, as hosts expect;
    // here the user asked for this file, so say so instead.
    const auto xml = kv::parseStateBlob (data.getData(), (int) data.getSize());
    if (xml == nullptr || ! xml->hasTagName (processor.getParameterState().state.getType()))
        return fail ("is not a saved KESTRIVANE state");

    processor.setStateInformation (data.getData(), (int) data.getSize());

    const auto& slot = processor.getSampleSlot();
    if (slot.numSamples == 0 && slot.path.isNotEmpty())
        warning = "the state's sample file " + quoted (slot.path) + " was not found; rendering without the sample";
    return std::nullopt;
}

MaybeFailure loadSample (KestrivaneAudioProcessor& processor, const juce::File& file, juce::String& note)
{
    const auto fail = [&] (const juce::String& problem) {
        return inputError ("sample file " + quoted (file.getFullPathName()) + " " + problem);
    };

    if (file.isDirectory())
        return fail ("is a folder");
    if (! file.existsAsFile())
        return fail ("does not exist");

    const auto result = processor.loadSampleFile (file);
    if (! result.ok)
        return fail ("cannot be loaded: " + result.message);

    note = "sample " + quoted (file.getFileName());
    if (const auto* data = processor.getSampleSlot().current(); data != nullptr && data->playable())
    {
        note += ": " + juce::String (data->numChannels) + (data->numChannels == 1 ? " channel, " : " channels, ")
              + juce::String (data->numSamples / data->sampleRate, 2) + " s";
        if (result.truncated)
            note += " (cut to 3 s)";
        if (result.pitchFound)
        {
            note += ", pitch " + juce::String (result.pitchHz, 1) + " Hz";
            if (processor.getRawParams().isOn (kv::RawParam::sampleAutotune))
                note += " (body_tune follows it)";
        }
        else
        {
            note += ", no pitch found";
        }
    }
    else
    {
        note += " holds no audio";
    }
    return std::nullopt;
}

//==============================================================================
namespace
{
bool looksLikePresetFile (const juce::String& wanted)
{
    return wanted.endsWithIgnoreCase (kPresetExtension);
}

MaybeFailure importPresetFile (KvPresetSource& presets, const juce::File& file)
{
    const auto fail = [&] (const juce::String& problem) {
        return inputError ("preset file " + quoted (file.getFullPathName()) + " " + problem);
    };
    if (file.isDirectory())
        return fail ("is a folder");
    if (! file.existsAsFile())
        return fail ("does not exist");
    if (! presets.importFromFile (file))
        return fail ("cannot be read: it is not a KESTRIVANE preset, or it is damaged");
    return std::nullopt;
}

MaybeFailure applyPreset (KvPresetSource& presets, const juce::String& wanted, juce::String& loadedName)
{
    const int count = presets.getNumPresets();

    if (wanted.containsOnly ("0123456789"))
    {
        double index = 0.0;
        if (! parseWholeNumber (wanted, index) || index >= count)
            return usageError ("--preset " + wanted + ": there is no preset with that index (0 to "
                               + juce::String (count - 1) + "; --list-presets shows them)");
        presets.loadPreset ((int) index);
        loadedName = presets.getPresetName ((int) index);
        return std::nullopt;
    }

    if (looksLikePresetFile (wanted))
    {
        const auto file = fileFromArgument (wanted);
        if (auto failure = importPresetFile (presets, file))
            return failure;
        loadedName = file.getFileNameWithoutExtension();
        return std::nullopt;
    }

    // A full name first ("DNB / AMEN"), then the name without its genre
    // ("AMEN") when only one preset has it.
    juce::Array<int> matches;
    for (int i = 0; i < count; ++i)
        if (presets.getPresetName (i).equalsIgnoreCase (wanted.trim()))
            matches.add (i);
    if (matches.isEmpty())
        for (int i = 0; i < count; ++i)
            if (presets.getPresetName (i).fromLastOccurrenceOf (" / ", false, false).equalsIgnoreCase (wanted.trim()))
                matches.add (i);

    if (matches.size() == 1)
    {
        presets.loadPreset (matches[0]);
        loadedName = presets.getPresetName (matches[0]);
        return std::nullopt;
    }
    if (matches.size() > 1)
    {
        juce::StringArray names;
        for (int i : matches)
            names.add (quoted (presets.getPresetName (i)));
        return usageError ("--preset " + wanted + ": several presets have that name: " + names.joinIntoString (", "));
    }

    // Not a preset name; perhaps a preset file without the usual extension.
    if (const auto file = fileFromArgument (wanted); file.existsAsFile())
    {
        if (auto failure = importPresetFile (presets, file))
            return failure;
        loadedName = file.getFileNameWithoutExtension();
        return std::nullopt;
    }

    return usageError ("unknown preset " + quoted (wanted) + " (--list-presets shows the names)");
}

void listPresets (KvPresetSource& presets, std::ostream& out)
{
    const int count = presets.getNumPresets();
    for (int i = 0; i < count; ++i)
    {
        out << juce::String (i).paddedLeft (' ', 3) << "  " << presets.getPresetName (i);
        if (! presets.isFactoryPreset (i))
            out << "  (user)";
        out << '\n';
    }
}

//==============================================================================
// The output goes to a hidden file beside the target first and replaces the
// target only when complete, so a failed render never leaves half a file.
struct WavOutput
{
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;

    MaybeFailure open (const juce::File& file, double rate, SampleFormat format)
    {
        target = file;
        const auto fail = [&] (const juce::String& problem) {
            return outputError ("cannot write " + quoted (file.getFullPathName()) + ": " + problem);
        };

        if (file.isDirectory())
            return fail ("it is a folder");
        if (! file.getParentDirectory().isDirectory())
            return fail ("the folder " + quoted (file.getParentDirectory().getFullPathName()) + " does not exist");
        if (file.exists() && ! file.hasWriteAccess())
            return fail ("the file is read-only");

        temporary = std::make_unique<juce::TemporaryFile> (file, juce::TemporaryFile::useHiddenFile);
        auto stream = std::make_unique<juce::FileOutputStream> (temporary->getFile());
        if (! stream->openedOk())
            return fail (stream->getStatus().getErrorMessage().isNotEmpty() ? stream->getStatus().getErrorMessage()
                                                                            : juce::String ("the folder is not writable"));

        const int bits = format == SampleFormat::float32 ? 32 : 24;
        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), rate, 2, bits, {}, 0));
        if (writer == nullptr)
            return fail ("no WAV writer for this format");
        stream.release(); // the writer owns it now
        return std::nullopt;
    }

    bool write (const float* left, const float* right, int n)
    {
        const float* channels[] = { left, right };
        return writer->writeFromFloatArrays (channels, 2, n);
    }

    MaybeFailure finish()
    {
        writer.reset(); // completes the header and closes the stream
        if (! temporary->overwriteTargetFileWithTemporary())
            return outputError ("cannot write " + quoted (target.getFullPathName()) + ": replacing the file failed");
        return std::nullopt;
    }
};

class ProgressBar
{
public:
    explicit ProgressBar (Console& c) : console (c), start (Clock::now()), lastDraw (start) {}

    void update (double fraction)
    {
        if (! console.errIsTerminal)
            return;
        const auto now = Clock::now();
        if (seconds (now - start) < kProgressDelaySeconds || (shown && seconds (now - lastDraw) < 0.1))
            return;

        constexpr int kWidth = 40;
        const int filled = juce::jlimit (0, kWidth, (int) (fraction * kWidth));
        console.err << "\rrendering [" << std::string ((size_t) filled, '#') << std::string ((size_t) (kWidth - filled), '.')
                    << "] " << juce::String ((int) (fraction * 100.0)).paddedLeft (' ', 3) << "%" << std::flush;
        shown = true;
        lastDraw = now;
    }

    void clear()
    {
        if (shown)
            console.err << '\r' << std::string (60, ' ') << '\r' << std::flush;
        shown = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    static double seconds (Clock::duration d) { return std::chrono::duration<double> (d).count(); }

    Console& console;
    Clock::time_point start, lastDraw;
    bool shown = false;
};

void report (Console& console, const juce::String& message)
{
    console.err << kToolName << ": " << message << '\n';
}

int fail (Console& console, const Failure& failure)
{
    console.err << kToolName << ": error: " << failure.message << '\n';
    return failure.exitCode;
}

MaybeFailure applyQuickSettings (juce::AudioProcessorValueTreeState& state, const Options& options)
{
    if (options.seed)
        if (auto f = applySetting (state, "global_seed=" + juce::String (*options.seed)))
            return f;
    if (options.mode.isNotEmpty())
        if (auto f = applySetting (state, "repeat_mode=" + options.mode))
            return f;
    for (const auto& s : options.settings)
        if (auto f = applySetting (state, s))
            return f;
    return std::nullopt;
}

int runTool (const juce::StringArray& args, Console& console)
{
    Options options;
    if (auto failure = parseCommandLine (args, options))
        return fail (console, *failure);

    if (options.help)
    {
        console.out << usageText();
        return kExitOk;
    }

    KestrivaneAudioProcessor processor;
    auto& state = processor.getParameterState();
    KvPresetSource presets (state);

    if (options.listPresets)
    {
        listPresets (presets, console.out);
        return kExitOk;
    }

    // Inputs first: nothing is written before they are known to be usable.
    Song song;
    if (options.midiPath.isNotEmpty())
    {
        juce::String error;
        auto loaded = loadMidiSong (fileFromArgument (options.midiPath), error);
        if (! loaded)
            return fail (console, inputError (error));
        song = std::move (*loaded);
    }
    else
    {
        song = demoGroove();
    }

    RenderSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    settings.tailSeconds = options.tailSeconds.value_or (processor.getTailLengthSeconds());

    if (song.lengthSeconds + settings.tailSeconds > kMaxRenderSeconds)
        return fail (console, inputError ("the song runs for " + juce::String (song.lengthSeconds / 60.0, 1)
                                          + " minutes; renders are limited to "
                                          + juce::String ((int) (kMaxRenderSeconds / 60.0)) + " minutes"));

    // Loads happen at the render rate, as in a host that prepared first.
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    if (options.statePath.isNotEmpty())
    {
        juce::String warning;
        if (auto failure = applyStateFile (processor, fileFromArgument (options.statePath), warning))
            return fail (console, *failure);
        if (warning.isNotEmpty())
            report (console, "warning: " + warning);
    }

    if (options.preset.isNotEmpty())
    {
        juce::String name;
        if (auto failure = applyPreset (presets, options.preset, name))
            return fail (console, *failure);
        report (console, "preset " + quoted (name));
    }

    if (auto failure = applyQuickSettings (state, options))
        return fail (console, *failure);

    if (options.samplePath.isNotEmpty())
    {
        juce::String note;
        if (auto failure = loadSample (processor, fileFromArgument (options.samplePath), note))
            return fail (console, *failure);
        report (console, note);
        applyQuickSettings (state, options); // validated above
    }

    WavOutput output;
    const auto target = fileFromArgument (options.outputPath);
    if (auto failure = output.open (target, settings.sampleRate, options.format))
        return fail (console, *failure);

    ProgressBar bar (console);
    const auto stats = renderSong (
        processor, song, settings,
        [&] (const float* l, const float* r, int n) { return output.write (l, r, n); },
        [&] (double fraction) { bar.update (fraction); });
    bar.clear();

    if (stats.sinkFailed)
        return fail (console, outputError ("cannot write " + quoted (target.getFullPathName())
                                           + ": writing failed (is the disk full?)"));
    if (auto failure = output.finish())
        return fail (console, *failure);

    auto summary = target.getFullPathName() + ": " + summaryText (stats);
    if (options.format == SampleFormat::pcm24 && stats.peak > 1.0f)
        summary += " - clipped; try --format float32 or a lower out_level";
    console.out << summary << std::endl;
    return kExitOk;
}
} // namespace

//==============================================================================
double RenderStats::peakDbfs() const noexcept
{
    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -std::numeric_limits<double>::infinity();
}

double RenderStats::rmsDbfs() const noexcept
{
    if (frames <= 0 || sumOfSquares <= 0.0)
        return -std::numeric_limits<double>::infinity();
    return 10.0 * std::log10 (sumOfSquares / (2.0 * (double) frames));
}

double RenderStats::realTimeFactor() const noexcept
{
    return wallSeconds > 0.0 ? lengthSeconds() / wallSeconds : 0.0;
}

juce::String summaryText (const RenderStats& stats)
{
    const auto db = [] (double v) { return std::isfinite (v) ? juce::String (v, 1) : juce::String ("-inf"); };
    const auto factor = stats.realTimeFactor();
    return "length " + juce::String (stats.lengthSeconds(), 2) + " s, " + juce::String (stats.hits)
         + (stats.hits == 1 ? " hit" : " hits") + ", peak " + db (stats.peakDbfs()) + " dBFS, RMS "
         + db (stats.rmsDbfs()) + " dBFS, rendered in " + juce::String (stats.wallSeconds, 2) + " s ("
         + (factor > 0.0 ? juce::String (juce::roundToInt (factor)) + "x" : juce::String ("-")) + " real time)";
}

RenderStats renderSong (KestrivaneAudioProcessor& processor, const Song& song, const RenderSettings& settings,
                        const AudioSink& sink, const ProgressCallback& progress)
{
    const double rate = settings.sampleRate;
    const int blockSize = std::max (1, settings.blockSize);

    SongPlayHead playHead (song.tempo, rate);
    processor.setPlayHead (&playHead);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    RenderStats stats;
    stats.sampleRate = rate;
    stats.latencySamples = processor.getLatencySamples();

    const auto toSample = [rate] (double seconds) { return (std::int64_t) std::llround (seconds * rate); };
    const std::int64_t contentFrames = (std::int64_t) std::ceil ((song.lengthSeconds + settings.tailSeconds) * rate - 1.0e-6);
    const std::int64_t totalFrames = std::max<std::int64_t> (0, contentFrames) + stats.latencySamples;

    std::vector<std::int64_t> noteSamples;
    noteSamples.reserve (song.notes.size());
    for (const auto& n : song.notes)
        noteSamples.push_back (toSample (n.seconds));

    // Blocks end where the tempo or metre changes, so each block's transport
    // holds for all of it.
    std::vector<std::int64_t> splits;
    for (const double ppq : song.tempo.changePositions())
        splits.push_back (toSample (song.tempo.secondsAt (ppq)));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    const auto hitsBefore = processor.getEngine().hitSequence.load();
    const auto started = std::chrono::steady_clock::now();

    std::size_t nextNote = 0, nextSplit = 0;
    for (std::int64_t pos = 0; pos < totalFrames;)
    {
        int n = (int) std::min<std::int64_t> (blockSize, totalFrames - pos);
        while (nextSplit < splits.size() && splits[nextSplit] <= pos)
            ++nextSplit;
        if (nextSplit < splits.size() && splits[nextSplit] < pos + n)
            n = (int) (splits[nextSplit] - pos);

        midi.clear();
        for (; nextNote < song.notes.size() && noteSamples[nextNote] < pos + n; ++nextNote)
        {
            const auto& note = song.notes[nextNote];
            midi.addEvent (juce::MidiMessage::noteOn (note.channel, note.note, (juce::uint8) note.velocity),
                           (int) (std::max (noteSamples[nextNote], pos) - pos));
        }

        playHead.setPosition (pos);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
        processor.processBlock (view, midi);

        // The first latencySamples frames are the instrument's delay: drop them.
        const int skip = (int) juce::jlimit<std::int64_t> (0, n, stats.latencySamples - pos);
        const int keep = n - skip;
        if (keep > 0)
        {
            const float* left = view.getReadPointer (0, skip);
            const float* right = view.getReadPointer (1, skip);
            for (int i = 0; i < keep; ++i)
            {
                stats.peak = std::max ({ stats.peak, std::abs (left[i]), std::abs (right[i]) });
                stats.sumOfSquares += (double) left[i] * left[i] + (double) right[i] * right[i];
            }
            stats.frames += keep;
            if (sink && ! sink (left, right, keep))
            {
                stats.sinkFailed = true;
                break;
            }
        }

        pos += n;
        if (progress)
            progress ((double) pos / (double) totalFrames);
    }

    stats.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    stats.hits = (int) (processor.getEngine().hitSequence.load() - hitsBefore);

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return stats;
}

int runRenderTool (const juce::StringArray& args, Console& console)
{
    // Nothing the user types may end in a crash: anything unexpected still
    // becomes a message and an exit code.
    try
    {
        return runTool (args, console);
    }
    catch (const std::exception& e)
    {
        return fail (console, { kExitFailed, juce::String ("unexpected failure: ") + e.what() });
    }
}
} // namespace kv::render
