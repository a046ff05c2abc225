#include "core/Parameters.h"

#include <atomic>
#include <cmath>

namespace kv
{
namespace
{
enum class Kind
{
    floating,
    choice,
    integer,
    boolean
};

// How a float prints: two decimals, or "-inf" at the bottom of a level range.
enum class Text
{
    decimals,
    level
};

constexpr float kNoCentre = 0.0f;
constexpr float kLevelCentreDb = -7.5f; // the level knobs put -7.5 dB mid-travel

struct ParamRow
{
    RawParam param; // the id, and the engine's cell, of this parameter
    const char* name;
    Kind kind;
    float minimum;
    float maximum;
    float defaultValue;
    const char* label;
    float centre; // kNoCentre: linear mapping
    Text text;
    const char* choices; // '|'-separated entries for choice parameters
};

constexpr auto F = Kind::floating;
constexpr auto C = Kind::choice;
constexpr auto I = Kind::integer;
constexpr auto B = Kind::boolean;
constexpr auto D = Text::decimals;
constexpr auto L = Text::level;
using P = RawParam;

// Layout order is the order hosts show, so it never changes.
constexpr ParamRow kRows[] = {
    { P::repeatMode, "Repeat Mode", C, 0, 2, 1, "", kNoCentre, D, "LOCKED|EVOLVE|FREE" },
    { P::globalSeed, "Global Seed", I, 0, 9999, 0, "", kNoCentre, D, nullptr },
    { P::flux, "Flux", F, 0, 100, 25, "%", kNoCentre, D, nullptr },
    { P::fluxPitch, "Flux Pitch", F, 0, 100, 13.75f, "%", kNoCentre, D, nullptr },
    { P::fluxDecay, "Flux Decay", F, 0, 100, 10, "%", kNoCentre, D, nullptr },
    { P::fluxTone, "Flux Tone", F, 0, 100, 13.75f, "%", kNoCentre, D, nullptr },
    { P::fluxLevel, "Flux Level", F, 0, 100, 22.5f, "%", kNoCentre, D, nullptr },
    { P::fluxAttack, "Flux Attack", F, 0, 100, 8.75f, "%", kNoCentre, D, nullptr },
    { P::fluxPan, "Flux Pan", F, 0, 100, 7.5f, "%", kNoCentre, D, nullptr },
    { P::fluxTiming, "Flux Timing", F, 0, 100, 25, "%", kNoCentre, D, nullptr },
    { P::fluxWires, "Flux Wires", F, 0, 100, 21.25f, "%", kNoCentre, D, nullptr },
    { P::fluxPitchManual, "Flux Pitch Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { P::fluxDecayManual, "Flux Decay Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { P::fluxToneManual, "Flux Tone Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { P::fluxLevelManual, "Flux Level Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { P::fluxAttackManual, "Flux Attack Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { P::fluxPanManual, "Flux Pan Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { P::fluxTimingManual, "Flux Timing Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { P::fluxWiresManual, "Flux Wires Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { P::timingMode, "Timing Mode", C, 0, 1, 0, "", kNoCentre, D, "STUDIO|LIVE" },
    { P::wear, "Wear", F, 0, 100, 0, "%", kNoCentre, D, nullptr },
    { P::wearSpan, "Wear Span", I, 4, 128, 32, "bars", kNoCentre, D, nullptr },
    { P::wearResetOnStop, "Wear Reset On Stop", B, 0, 1, 1, "", kNoCentre, D, nullptr },
    { P::bodyTune, "Body Tune", F, 100, 500, 185, "Hz", 223.6f, D, nullptr },
    { P::bodyDetune, "Body Detune", F, 0, 12, 7, "st", kNoCentre, D, nullptr },
    { P::bodyShape, "Body Shape", F, 0, 1, 0.25f, "", kNoCentre, D, nullptr },
    { P::bodyPitchEnv, "Body Pitch Env", F, 0, 36, 14, "st", kNoCentre, D, nullptr },
    { P::bodyPitchTime, "Body Pitch Time", F, 1, 60, 12, "ms", kNoCentre, D, nullptr },
    { P::bodyAttack, "Body Attack", F, 0, 20, 0, "ms", kNoCentre, D, nullptr },
    { P::bodyDecay, "Body Decay", F, 20, 800, 130, "ms", kNoCentre, D, nullptr },
    { P::bodyLevel, "Body Level", F, -60, 6, 0, "dB", kLevelCentreDb, L, nullptr },
    { P::wiresTone, "Wires Tone", F, 0, 1, 0.55f, "", kNoCentre, D, nullptr },
    { P::wiresAttack, "Wires Attack", F, 0, 30, 0.5f, "ms", kNoCentre, D, nullptr },
    { P::wiresDecay, "Wires Decay", F, 30, 1200, 200, "ms", kNoCentre, D, nullptr },
    { P::wiresLevel, "Wires Level", F, -60, 6, -3, "dB", kLevelCentreDb, L, nullptr },
    { P::stickSnap, "Stick Snap", F, 0, 1, 0.6f, "", kNoCentre, D, nullptr },
    { P::stickDecay, "Stick Decay", F, 0.5f, 20, 3, "ms", kNoCentre, D, nullptr },
    { P::stickLevel, "Stick Level", F, -60, 6, -6, "dB", kLevelCentreDb, L, nullptr },
    { P::sampleStart, "Sample Start", F, 0, 500, 0, "ms", kNoCentre, D, nullptr },
    { P::samplePitch, "Sample Pitch", F, -24, 24, 0, "st", kNoCentre, D, nullptr },
    { P::sampleTone, "Sample Tone", F, 0, 1, 0.5f, "", kNoCentre, D, nullptr },
    { P::sampleAttack, "Sample Attack", F, 0, 30, 0, "ms", kNoCentre, D, nullptr },
    { P::sampleDecay, "Sample Decay", F, 10, 3000, 3000, "ms", kNoCentre, D, nullptr },
    { P::sampleReverse, "Sample Reverse", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { P::sampleLevel, "Sample Level", F, -60, 6, 0, "dB", kLevelCentreDb, L, nullptr },
    { P::sampleAutotune, "Sample Auto-Tune", B, 0, 1, 1, "", kNoCentre, D, nullptr },
    { P::sampleEmbed, "Sample Embed", B, 0, 1, 1, "", kNoCentre, D, nullptr },
    { P::buzzAmount, "Buzz Amount", F, 0, 100, 35, "%", kNoCentre, D, nullptr },
    { P::buzzSens, "Buzz Threshold", F, -40, 0, -26, "dB", kNoCentre, D, nullptr },
    { P::buzzTension, "Buzz Tension", F, 0, 1, 0.55f, "", kNoCentre, D, nullptr },
    { P::buzzDecay, "Buzz Decay", F, 0, 600, 180, "ms", kNoCentre, D, nullptr },
    { P::pitch, "Pitch", F, -24, 24, 0, "st", kNoCentre, D, nullptr },
    { P::drive, "Drive", F, 0, 100, 15, "%", kNoCentre, D, nullptr },
    { P::transAttack, "Transient Attack", F, -100, 100, 0, "%", kNoCentre, D, nullptr },
    { P::transSustain, "Transient Sustain", F, -100, 100, 0, "%", kNoCentre, D, nullptr },
    { P::eqTilt, "EQ Tilt", F, -12, 12, 0, "dB", kNoCentre, D, nullptr },
    { P::eqPresenceFreq, "EQ Presence Freq", F, 1500, 8000, 3500, "Hz", 3464.0f, D, nullptr },
    { P::eqPresenceGain, "EQ Presence Gain", F, -12, 12, 0, "dB", kNoCentre, D, nullptr },
    { P::roomSize, "Room Size", F, 0, 1, 0.35f, "", kNoCentre, D, nullptr },
    { P::roomPredelay, "Room Pre-Delay", F, 0, 80, 8, "ms", kNoCentre, D, nullptr },
    { P::roomMix, "Room Mix", F, 0, 100, 12, "%", kNoCentre, D, nullptr },
    { P::outLevel, "Output Level", F, -24, 12, 0, "dB", kNoCentre, D, nullptr },
    { P::velocityCurve, "Velocity Curve", F, 0, 1, 0.5f, "", kNoCentre, D, nullptr },
    { P::velToTone, "Velocity To Tone", F, 0, 100, 60, "%", kNoCentre, D, nullptr },
    { P::velToWires, "Velocity To Wires", F, 0, 100, 70, "%", kNoCentre, D, nullptr },
    { P::keyTrack, "Key Track", B, 0, 1, 0, "", kNoCentre, D, nullptr },
};

constexpr float kStep = 0.01f;
constexpr int kVersionHint = 1;

// The ids in the engine's cell order, as the engine's list gives them.
constexpr const char* kRawOrder[] = {
#define KV_RAW_PARAM_ID(name, id) id,
    KV_RAW_PARAMS (KV_RAW_PARAM_ID)
#undef KV_RAW_PARAM_ID
};

// Whether `snake` is `camel` in lower snake case: "fluxPitch", "flux_pitch".
constexpr bool isSnakeCaseOf (const char* camel, const char* snake)
{
    for (; *camel != '\0'; ++camel, ++snake)
    {
        if (*camel >= 'A' && *camel <= 'Z')
        {
            if (*snake != '_')
                return false;
            ++snake;
            if (*snake != *camel - 'A' + 'a')
                return false;
        }
        else if (*snake != *camel)
        {
            return false;
        }
    }
    return *snake == '\0';
}

// An enumerator paired with another parameter's id would make the engine
// read the wrong knob; the naming rule makes such a pair stand out.
#define KV_CHECK_RAW_PARAM_ID(name, id) \
    static_assert (isSnakeCaseOf (#name, id), "RawParam::" #name " must have the id of the same name");
KV_RAW_PARAMS (KV_CHECK_RAW_PARAM_ID)
#undef KV_CHECK_RAW_PARAM_ID

// Every engine parameter has exactly one row, so the layout and the engine's
// cells hold the same parameters, each once.
constexpr bool everyRawParamHasOneRow()
{
    for (int i = 0; i < kNumRawParams; ++i)
    {
        int rows = 0;
        for (const auto& row : kRows)
            rows += row.param == static_cast<RawParam> (i) ? 1 : 0;
        if (rows != 1)
            return false;
    }
    return true;
}

static_assert (std::size (kRows) == static_cast<std::size_t> (kNumRawParams));
static_assert (everyRawParamHasOneRow());

juce::String formatFloat (float value, Text text)
{
    if (text == Text::level && value <= kLevelOffDb)
        return "-inf";
    return juce::String (value, 2);
}

// A framework parameter that holds its normalised value itself, so that
// whatever a host sends lands where the parameter can be: NaN on its default,
// anything else within 0..1 and then on the parameter's steps, exactly where
// the framework's own storage puts an in-range value. The framework's
// parameters store what they are given (a NaN from a host's automation
// becomes the value the host reads back and the project saves), and their
// setValue cannot be extended. Everything the host, the wrappers and the
// parameter state read goes through getValue; the framework classes' own
// non-virtual accessors (get(), getIndex()) are not used on these.
template <typename FrameworkParameter>
class FiniteParameter final : public FrameworkParameter
{
public:
    using FrameworkParameter::FrameworkParameter;

    float getValue() const override { return normalised.load (std::memory_order_relaxed); }

    void setValue (float newValue) override
    {
        const auto& self = asRanged();
        float held = std::isnan (newValue) ? self.getDefaultValue() : juce::jlimit (0.0f, 1.0f, newValue);
        // A boolean keeps the value as given, as the framework's does.
        if (!self.isBoolean())
            held = self.convertTo0to1 (self.convertFrom0to1 (held));
        normalised.store (held, std::memory_order_relaxed);
    }

private:
    // The framework classes make their overrides private; the public
    // interface reaches them.
    const juce::RangedAudioParameter& asRanged() const noexcept { return *this; }

    std::atomic<float> normalised { asRanged().getDefaultValue() };
};

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParamRow& s)
{
    const juce::ParameterID pid { rawParamId (s.param), kVersionHint };

    switch (s.kind)
    {
        case Kind::choice:
            return std::make_unique<FiniteParameter<juce::AudioParameterChoice>> (
                pid, s.name, juce::StringArray::fromTokens (s.choices, "|", ""), (int) s.defaultValue);

        case Kind::integer:
            return std::make_unique<FiniteParameter<juce::AudioParameterInt>> (
                pid, s.name, (int) s.minimum, (int) s.maximum, (int) s.defaultValue,
                juce::AudioParameterIntAttributes().withLabel (s.label));

        case Kind::boolean:
            return std::make_unique<FiniteParameter<juce::AudioParameterBool>> (pid, s.name, s.defaultValue > 0.5f);

        case Kind::floating:
            break;
    }

    juce::NormalisableRange<float> range (s.minimum, s.maximum, kStep);
    if (s.centre != kNoCentre)
        range.setSkewForCentre (s.centre); // skew = ln 0.5 / ln ((centre - min) / (max - min))

    const auto text = s.text;
    return std::make_unique<FiniteParameter<juce::AudioParameterFloat>> (
        pid, s.name, range, s.defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (s.label).withStringFromValueFunction (
            [text] (float v, int) { return formatFloat (v, text); }));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : kRows)
        layout.add (makeParameter (row));
    return layout;
}

const char* rawParamId (RawParam p) noexcept
{
    return kRawOrder[static_cast<int> (p)];
}

const juce::StringArray& parameterIds()
{
    static const juce::StringArray ids = [] {
        juce::StringArray a;
        for (const auto& row : kRows)
            a.add (rawParamId (row.param));
        return a;
    }();
    return ids;
}

RawParams makeRawParams (juce::AudioProcessorValueTreeState& state)
{
    RawParams raw;
    for (int i = 0; i < kNumRawParams; ++i)
    {
        const juce::String id (kRawOrder[i]);
        raw.cells[(size_t) i] = state.getRawParameterValue (id);
        if (auto* param = state.getParameter (id))
        {
            const auto& range = param->getNormalisableRange();
            raw.defaults[(size_t) i] = param->convertFrom0to1 (param->getDefaultValue());
            raw.minimum[(size_t) i] = range.start;
            raw.maximum[(size_t) i] = range.end;
        }
    }
    return raw;
}
} // namespace kv
