#include "core/Parameters.h"

#include <cmath>

namespace kv
{
namespace
{
enum class Kind { floating, choice, integer, boolean };

// How a float prints: two decimals, or "-inf" at the bottom of a level range.
enum class Text { decimals, level };

constexpr float kNoCentre = 0.0f;
constexpr float kLevelCentreDb = -7.5f; // the level knobs put -7.5 dB mid-travel

struct ParamRow
{
    const char* id;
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

// Layout order is the order hosts show, so it never changes.
const ParamRow kRows[] = {
    { "repeat_mode", "Repeat Mode", C, 0, 2, 1, "", kNoCentre, D, "LOCKED|EVOLVE|FREE" },
    { "global_seed", "Global Seed", I, 0, 9999, 0, "", kNoCentre, D, nullptr },
    { "flux", "Flux", F, 0, 100, 25, "%", kNoCentre, D, nullptr },
    { "flux_pitch", "Flux Pitch", F, 0, 100, 13.75f, "%", kNoCentre, D, nullptr },
    { "flux_decay", "Flux Decay", F, 0, 100, 10, "%", kNoCentre, D, nullptr },
    { "flux_tone", "Flux Tone", F, 0, 100, 13.75f, "%", kNoCentre, D, nullptr },
    { "flux_level", "Flux Level", F, 0, 100, 22.5f, "%", kNoCentre, D, nullptr },
    { "flux_attack", "Flux Attack", F, 0, 100, 8.75f, "%", kNoCentre, D, nullptr },
    { "flux_pan", "Flux Pan", F, 0, 100, 7.5f, "%", kNoCentre, D, nullptr },
    { "flux_timing", "Flux Timing", F, 0, 100, 25, "%", kNoCentre, D, nullptr },
    { "flux_wires", "Flux Wires", F, 0, 100, 21.25f, "%", kNoCentre, D, nullptr },
    { "flux_pitch_manual", "Flux Pitch Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { "flux_decay_manual", "Flux Decay Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { "flux_tone_manual", "Flux Tone Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { "flux_level_manual", "Flux Level Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { "flux_attack_manual", "Flux Attack Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { "flux_pan_manual", "Flux Pan Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { "flux_timing_manual", "Flux Timing Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { "flux_wires_manual", "Flux Wires Manual", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { "timing_mode", "Timing Mode", C, 0, 1, 0, "", kNoCentre, D, "STUDIO|LIVE" },
    { "wear", "Wear", F, 0, 100, 0, "%", kNoCentre, D, nullptr },
    { "wear_span", "Wear Span", I, 4, 128, 32, "bars", kNoCentre, D, nullptr },
    { "wear_reset_on_stop", "Wear Reset On Stop", B, 0, 1, 1, "", kNoCentre, D, nullptr },
    { "body_tune", "Body Tune", F, 100, 500, 185, "Hz", 223.6f, D, nullptr },
    { "body_detune", "Body Detune", F, 0, 12, 7, "st", kNoCentre, D, nullptr },
    { "body_shape", "Body Shape", F, 0, 1, 0.25f, "", kNoCentre, D, nullptr },
    { "body_pitch_env", "Body Pitch Env", F, 0, 36, 14, "st", kNoCentre, D, nullptr },
    { "body_pitch_time", "Body Pitch Time", F, 1, 60, 12, "ms", kNoCentre, D, nullptr },
    { "body_attack", "Body Attack", F, 0, 20, 0, "ms", kNoCentre, D, nullptr },
    { "body_decay", "Body Decay", F, 20, 800, 130, "ms", kNoCentre, D, nullptr },
    { "body_level", "Body Level", F, -60, 6, 0, "dB", kLevelCentreDb, L, nullptr },
    { "wires_tone", "Wires Tone", F, 0, 1, 0.55f, "", kNoCentre, D, nullptr },
    { "wires_attack", "Wires Attack", F, 0, 30, 0.5f, "ms", kNoCentre, D, nullptr },
    { "wires_decay", "Wires Decay", F, 30, 1200, 200, "ms", kNoCentre, D, nullptr },
    { "wires_level", "Wires Level", F, -60, 6, -3, "dB", kLevelCentreDb, L, nullptr },
    { "stick_snap", "Stick Snap", F, 0, 1, 0.6f, "", kNoCentre, D, nullptr },
    { "stick_decay", "Stick Decay", F, 0.5f, 20, 3, "ms", kNoCentre, D, nullptr },
    { "stick_level", "Stick Level", F, -60, 6, -6, "dB", kLevelCentreDb, L, nullptr },
    { "sample_start", "Sample Start", F, 0, 500, 0, "ms", kNoCentre, D, nullptr },
    { "sample_pitch", "Sample Pitch", F, -24, 24, 0, "st", kNoCentre, D, nullptr },
    { "sample_tone", "Sample Tone", F, 0, 1, 0.5f, "", kNoCentre, D, nullptr },
    { "sample_attack", "Sample Attack", F, 0, 30, 0, "ms", kNoCentre, D, nullptr },
    { "sample_decay", "Sample Decay", F, 10, 3000, 3000, "ms", kNoCentre, D, nullptr },
    { "sample_reverse", "Sample Reverse", B, 0, 1, 0, "", kNoCentre, D, nullptr },
    { "sample_level", "Sample Level", F, -60, 6, 0, "dB", kLevelCentreDb, L, nullptr },
    { "sample_autotune", "Sample Auto-Tune", B, 0, 1, 1, "", kNoCentre, D, nullptr },
    { "sample_embed", "Sample Embed", B, 0, 1, 1, "", kNoCentre, D, nullptr },
    { "buzz_amount", "Buzz Amount", F, 0, 100, 35, "%", kNoCentre, D, nullptr },
    { "buzz_sens", "Buzz Threshold", F, -40, 0, -26, "dB", kNoCentre, D, nullptr },
    { "buzz_tension", "Buzz Tension", F, 0, 1, 0.55f, "", kNoCentre, D, nullptr },
    { "buzz_decay", "Buzz Decay", F, 0, 600, 180, "ms", kNoCentre, D, nullptr },
    { "pitch", "Pitch", F, -24, 24, 0, "st", kNoCentre, D, nullptr },
    { "drive", "Drive", F, 0, 100, 15, "%", kNoCentre, D, nullptr },
    { "trans_attack", "Transient Attack", F, -100, 100, 0, "%", kNoCentre, D, nullptr },
    { "trans_sustain", "Transient Sustain", F, -100, 100, 0, "%", kNoCentre, D, nullptr },
    { "eq_tilt", "EQ Tilt", F, -12, 12, 0, "dB", kNoCentre, D, nullptr },
    { "eq_presence_freq", "EQ Presence Freq", F, 1500, 8000, 3500, "Hz", 3464.0f, D, nullptr },
    { "eq_presence_gain", "EQ Presence Gain", F, -12, 12, 0, "dB", kNoCentre, D, nullptr },
    { "room_size", "Room Size", F, 0, 1, 0.35f, "", kNoCentre, D, nullptr },
    { "room_predelay", "Room Pre-Delay", F, 0, 80, 8, "ms", kNoCentre, D, nullptr },
    { "room_mix", "Room Mix", F, 0, 100, 12, "%", kNoCentre, D, nullptr },
    { "out_level", "Output Level", F, -24, 12, 0, "dB", kNoCentre, D, nullptr },
    { "velocity_curve", "Velocity Curve", F, 0, 1, 0.5f, "", kNoCentre, D, nullptr },
    { "vel_to_tone", "Velocity To Tone", F, 0, 100, 60, "%", kNoCentre, D, nullptr },
    { "vel_to_wires", "Velocity To Wires", F, 0, 100, 70, "%", kNoCentre, D, nullptr },
    { "key_track", "Key Track", B, 0, 1, 0, "", kNoCentre, D, nullptr },
};

static_assert (std::size (kRows) == static_cast<std::size_t> (kNumRawParams));

constexpr float kStep = 0.01f;
constexpr int kVersionHint = 1;

// Ids in the engine's cell order; must match RawParam exactly.
const char* const kRawOrder[] = {
    "flux",
    "flux_pitch", "flux_decay", "flux_tone", "flux_level", "flux_attack", "flux_pan", "flux_timing", "flux_wires",
    "flux_pitch_manual", "flux_decay_manual", "flux_tone_manual", "flux_level_manual",
    "flux_attack_manual", "flux_pan_manual", "flux_timing_manual", "flux_wires_manual",
    "wear", "wear_span", "wear_reset_on_stop", "timing_mode", "repeat_mode", "global_seed",
    "velocity_curve", "vel_to_tone", "vel_to_wires", "out_level",
    "body_tune", "body_detune", "body_shape", "body_pitch_env", "body_pitch_time", "body_attack", "body_decay", "body_level",
    "wires_tone", "wires_attack", "wires_decay", "wires_level",
    "stick_snap", "stick_decay", "stick_level",
    "sample_start", "sample_pitch", "sample_tone", "sample_attack", "sample_decay", "sample_reverse", "sample_level",
    "sample_autotune", "sample_embed",
    "key_track", "pitch",
    "buzz_amount", "buzz_sens", "buzz_tension", "buzz_decay",
    "drive", "trans_attack", "trans_sustain",
    "eq_tilt", "eq_presence_freq", "eq_presence_gain",
    "room_size", "room_predelay", "room_mix",
};

static_assert (std::size (kRawOrder) == static_cast<std::size_t> (kNumRawParams));

juce::String formatFloat (float value, Text text)
{
    if (text == Text::level && value <= kLevelOffDb)
        return "-inf";
    return juce::String (value, 2);
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParamRow& s)
{
    const juce::ParameterID pid { s.id, kVersionHint };

    switch (s.kind)
    {
        case Kind::choice:
            return std::make_unique<juce::AudioParameterChoice> (
                pid, s.name, juce::StringArray::fromTokens (s.choices, "|", ""), (int) s.defaultValue);

        case Kind::integer:
            return std::make_unique<juce::AudioParameterInt> (
                pid, s.name, (int) s.minimum, (int) s.maximum, (int) s.defaultValue,
                juce::AudioParameterIntAttributes().withLabel (s.label));

        case Kind::boolean:
            return std::make_unique<juce::AudioParameterBool> (pid, s.name, s.defaultValue > 0.5f);

        case Kind::floating:
            break;
    }

    juce::NormalisableRange<float> range (s.minimum, s.maximum, kStep);
    if (s.centre != kNoCentre)
        range.setSkewForCentre (s.centre); // skew = ln 0.5 / ln ((centre - min) / (max - min))

    const auto text = s.text;
    return std::make_unique<juce::AudioParameterFloat> (
        pid, s.name, range, s.defaultValue,
        juce::AudioParameterFloatAttributes()
            .withLabel (s.label)
            .withStringFromValueFunction ([text] (float v, int) { return formatFloat (v, text); }));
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
            a.add (row.id);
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
