#pragma once

#include <array>

#include "engine/Layers.h"
#include "engine/SampleData.h"

namespace kv
{
// What a hit hands its voice's sample player.
struct SampleItem
{
    const SampleData* data = nullptr; // the slot's payload when the hit started
    float startMs = 0.0f;
    float pitch = 0.0f; // semitones
    float cents = 0.0f; // master pitch, key track and pitch variation
    float tone = 0.5f;
    float attackMs = 0.0f;
    float decayMs = 3000.0f;
    bool reverse = false;
    float levelDb = 0.0f;
    bool enabled = false; // the hit's sample layer is on
};

SampleItem makeSampleItem (const VoiceParams& params, const SampleData* data) noexcept;

// Plays the user's sample from an offset, either way, at a pitch, through a
// high-pass/low-pass tone pair and an attack/decay envelope.
struct SamplePlayer
{
    const SampleData* data = nullptr;
    double position = 0.0; // frames
    double rate = 1.0;     // frames per output sample
    bool reverse = false;
    bool playing = false;
    bool highPassOn = false;
    bool lowPassOn = false;
    float levelGain = 0.0f;
    std::array<OnePoleTpt, 4> highPass {}; // left 1, left 2, right 1, right 2
    std::array<OnePoleTpt, 4> lowPass {};
    AdEnvelope envelope;

    // data is null for a hit whose sample layer is off.
    void start (const SampleItem& item, const SampleData* sample, double engineSampleRate) noexcept;

    bool isPlaying() const noexcept { return playing && data != nullptr && data->playable(); }

    void next (float& left, float& right) noexcept;
};
} // namespace kv
