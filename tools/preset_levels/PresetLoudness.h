#pragma once

#include <vector>

// Measures factory presets the way the table's out_level values were matched.
//
// The reference is the level of the hits themselves: the standard pattern is
// played at full velocity (so each preset's velocity curve does not enter),
// every hit's peak is taken, and the mean of those peaks in dB is the preset's
// hit level. Presets auditioned one after another then strike equally hard.
// Integrated loudness (ITU-R BS.1770-4) is reported beside it but not matched:
// it counts a cathedral's reverb tail as level, and the two hand-set rows of
// the table (TECHNO / CLICKER and CINEMATIC / CATHEDRAL) agree on hit level
// within a decibel while lying some 15 LU apart in integrated loudness.
namespace kvtools
{
constexpr double kMeasureRate = 48000.0;
constexpr int kMeasureBlockSize = 512;

// The standard pattern: this many hits, one every half second (a snare on
// every beat at 120 BPM), then a tail long enough for the longest rooms.
constexpr int kPatternHits = 8;
constexpr double kPatternSpacingSeconds = 0.5;
constexpr double kPatternTailSeconds = 1.5;
constexpr int kPatternVelocity = 127;
constexpr int kPatternNote = 38; // acoustic snare in General MIDI; any note plays the same hit

// The hit level every factory preset is matched to, in dBFS: between the two
// hand-set rows (-0.34 and +0.59 dBFS when this was chosen).
constexpr double kTargetHitLevel = 0.1;

struct Measurement
{
    double hitLevel = 0.0; // mean of the hits' peaks, dBFS
    double loudness = 0.0; // integrated loudness of the whole render, LUFS
    float peak = 0.0f;     // largest absolute sample of either channel
    bool finite = true;    // no NaN or infinity anywhere in the render
};

// Loads factory preset `index` into a fresh processor, renders the standard
// pattern at `velocity` and measures it.
Measurement measureFactoryPreset (int index, int velocity = kPatternVelocity);

// Integrated loudness of a stereo signal at 48 kHz, in LUFS; -200 when every
// block is gated away (silence).
double integratedLoudness (const std::vector<float>& left, const std::vector<float>& right);
} // namespace kvtools
