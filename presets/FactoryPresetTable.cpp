// The factory presets: ten genres of ten, in the order the preset bar lists
// them. Each row sets the 25 core parameters plus a few of body_attack,
// eq_presence_freq, eq_presence_gain, eq_tilt, room_predelay, trans_sustain,
// vel_to_wires, wear and wear_span, sorted by id, in each parameter's own
// units. Loading a row returns every parameter it leaves out to its default,
// except the sample layer's, which keep their settings.
//
// out_level is the level match: each row's value puts the hits of the
// standard pattern in tools/preset_levels at one common level, so stepping
// through the presets never jumps in volume. Run that tool (kv_preset_levels)
// after any change to the engine's sound and copy its suggested levels back.
#include "presets/FactoryPresets.h"

#include <cstddef>

namespace kv
{
namespace
{
// 00 TECHNO / CLICKER
const FactoryPresetValue kRow00[] {
    { "body_decay", 48.4f },      { "body_detune", 4.0f },   { "body_level", 0.0f },     { "body_pitch_env", 17.0f },
    { "body_pitch_time", 8.0f },  { "body_shape", 0.35f },   { "body_tune", 237.1f },    { "buzz_amount", 13.75f },
    { "buzz_decay", 37.5f },      { "buzz_sens", -21.0f },   { "buzz_tension", 0.78f },  { "drive", 8.0f },
    { "eq_presence_gain", 0.0f }, { "eq_tilt", 0.2f },       { "flux", 11.0f },          { "out_level", -4.935f },
    { "room_mix", 1.0f },         { "room_size", 0.2f },     { "stick_decay", 1.6f },    { "stick_level", -5.5f },
    { "stick_snap", 0.87f },      { "trans_attack", 55.0f }, { "velocity_curve", 0.4f }, { "wires_attack", 0.2f },
    { "wires_decay", 55.0f },     { "wires_level", -5.0f },  { "wires_tone", 0.6f },
};

// 01 TECHNO / BUNKER
const FactoryPresetValue kRow01[] {
    { "body_decay", 210.0f },    { "body_detune", 5.0f },   { "body_level", 0.0f },      { "body_pitch_env", 12.0f },
    { "body_pitch_time", 9.0f }, { "body_shape", 0.5f },    { "body_tune", 172.0f },     { "buzz_amount", 20.0f },
    { "buzz_decay", 60.0f },     { "buzz_sens", -22.0f },   { "buzz_tension", 0.4f },    { "drive", 34.0f },
    { "eq_tilt", 4.0f },         { "flux", 12.0f },         { "out_level", -5.17f },     { "room_mix", 24.0f },
    { "room_predelay", 6.0f },   { "room_size", 0.58f },    { "stick_decay", 1.8f },     { "stick_level", -6.0f },
    { "stick_snap", 0.45f },     { "trans_attack", 40.0f }, { "trans_sustain", -10.0f }, { "velocity_curve", 0.4f },
    { "wires_attack", 0.3f },    { "wires_decay", 170.0f }, { "wires_level", -5.0f },    { "wires_tone", 0.34f },
};

// 02 TECHNO / CONCRETE
const FactoryPresetValue kRow02[] {
    { "body_decay", 96.0f },
    { "body_detune", 5.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 16.0f },
    { "body_pitch_time", 9.0f },
    { "body_shape", 0.35f },
    { "body_tune", 214.0f },
    { "buzz_amount", 20.0f },
    { "buzz_decay", 60.0f },
    { "buzz_sens", -22.0f },
    { "buzz_tension", 0.7f },
    { "drive", 46.0f },
    { "eq_presence_freq", 3000.0f },
    { "eq_presence_gain", 3.5f },
    { "eq_tilt", -1.0f },
    { "flux", 12.0f },
    { "out_level", -4.97f },
    { "room_mix", 6.0f },
    { "room_size", 0.28f },
    { "stick_decay", 1.8f },
    { "stick_level", -4.0f },
    { "stick_snap", 0.72f },
    { "trans_attack", 48.0f },
    { "trans_sustain", -10.0f },
    { "velocity_curve", 0.4f },
    { "wires_attack", 0.3f },
    { "wires_decay", 125.0f },
    { "wires_level", -5.0f },
    { "wires_tone", 0.5f },
};

// 03 TECHNO / STATIC
const FactoryPresetValue kRow03[] {
    { "body_decay", 70.0f },     { "body_detune", 5.0f },     { "body_level", -7.0f },    { "body_pitch_env", 16.0f },
    { "body_pitch_time", 9.0f }, { "body_shape", 0.35f },     { "body_tune", 225.0f },    { "buzz_amount", 62.0f },
    { "buzz_decay", 210.0f },    { "buzz_sens", -30.0f },     { "buzz_tension", 0.92f },  { "drive", 18.0f },
    { "eq_tilt", -4.0f },        { "flux", 20.0f },           { "out_level", -7.46f },    { "room_mix", 8.0f },
    { "room_size", 0.3f },       { "stick_decay", 1.0f },     { "stick_level", -6.0f },   { "stick_snap", 0.95f },
    { "trans_attack", 40.0f },   { "trans_sustain", -10.0f }, { "velocity_curve", 0.4f }, { "wires_attack", 0.3f },
    { "wires_decay", 280.0f },   { "wires_level", 0.0f },     { "wires_tone", 0.88f },
};

// 04 TECHNO / GHOST CELL
const FactoryPresetValue kRow04[] {
    { "body_decay", 75.0f },     { "body_detune", 5.0f },    { "body_level", -3.0f },     { "body_pitch_env", 16.0f },
    { "body_pitch_time", 9.0f }, { "body_shape", 0.35f },    { "body_tune", 225.0f },     { "buzz_amount", 20.0f },
    { "buzz_decay", 60.0f },     { "buzz_sens", -22.0f },    { "buzz_tension", 0.7f },    { "drive", 6.0f },
    { "eq_tilt", -1.0f },        { "flux", 34.0f },          { "out_level", 8.43f },      { "room_mix", 20.0f },
    { "room_predelay", 22.0f },  { "room_size", 0.48f },     { "stick_decay", 1.8f },     { "stick_level", -15.0f },
    { "stick_snap", 0.8f },      { "trans_attack", -18.0f }, { "trans_sustain", -10.0f }, { "velocity_curve", 0.8f },
    { "wires_attack", 0.3f },    { "wires_decay", 95.0f },   { "wires_level", -7.0f },    { "wires_tone", 0.72f },
};

// 05 TECHNO / PISTON
const FactoryPresetValue kRow05[] {
    { "body_decay", 58.0f },     { "body_detune", 5.0f },
    { "body_level", 0.0f },      { "body_pitch_env", 25.0f },
    { "body_pitch_time", 5.0f }, { "body_shape", 0.35f },
    { "body_tune", 252.0f },     { "buzz_amount", 20.0f },
    { "buzz_decay", 60.0f },     { "buzz_sens", -22.0f },
    { "buzz_tension", 0.7f },    { "drive", 36.0f },
    { "eq_tilt", -1.0f },        { "flux", 3.0f },
    { "out_level", -5.76f },     { "room_mix", 3.0f },
    { "room_size", 0.3f },       { "stick_decay", 1.1f },
    { "stick_level", -6.0f },    { "stick_snap", 0.8f },
    { "trans_attack", 72.0f },   { "trans_sustain", -42.0f },
    { "velocity_curve", 0.4f },  { "wires_attack", 0.3f },
    { "wires_decay", 70.0f },    { "wires_level", -6.0f },
    { "wires_tone", 0.62f },
};

// 06 TECHNO / LOOP HALL
const FactoryPresetValue kRow06[] {
    { "body_decay", 135.0f },    { "body_detune", 5.0f },   { "body_level", 0.0f },    { "body_pitch_env", 16.0f },
    { "body_pitch_time", 9.0f }, { "body_shape", 0.35f },   { "body_tune", 225.0f },   { "buzz_amount", 28.0f },
    { "buzz_decay", 160.0f },    { "buzz_sens", -22.0f },   { "buzz_tension", 0.7f },  { "drive", 18.0f },
    { "eq_tilt", -1.0f },        { "flux", 12.0f },         { "out_level", -2.51f },   { "room_mix", 42.0f },
    { "room_predelay", 32.0f },  { "room_size", 0.82f },    { "stick_decay", 1.8f },   { "stick_level", -6.0f },
    { "stick_snap", 0.8f },      { "trans_attack", 25.0f }, { "trans_sustain", 0.0f }, { "velocity_curve", 0.4f },
    { "wires_attack", 0.3f },    { "wires_decay", 240.0f }, { "wires_level", -5.0f },  { "wires_tone", 0.62f },
};

// 07 TECHNO / MODULAR
const FactoryPresetValue kRow07[] {
    { "body_decay", 150.0f },     { "body_detune", 12.0f },    { "body_level", 0.0f },     { "body_pitch_env", 30.0f },
    { "body_pitch_time", 21.0f }, { "body_shape", 0.04f },     { "body_tune", 283.0f },    { "buzz_amount", 8.0f },
    { "buzz_decay", 60.0f },      { "buzz_sens", -22.0f },     { "buzz_tension", 0.7f },   { "drive", 12.0f },
    { "eq_tilt", 0.0f },          { "flux", 40.0f },           { "out_level", 0.64f },     { "room_mix", 8.0f },
    { "room_size", 0.3f },        { "stick_decay", 1.8f },     { "stick_level", -20.0f },  { "stick_snap", 0.8f },
    { "trans_attack", 20.0f },    { "trans_sustain", -10.0f }, { "velocity_curve", 0.4f }, { "wires_attack", 0.3f },
    { "wires_decay", 110.0f },    { "wires_level", -15.0f },   { "wires_tone", 0.62f },
};

// 08 TECHNO / GATE 909
const FactoryPresetValue kRow08[] {
    { "body_decay", 68.0f },
    { "body_detune", 8.5f },
    { "body_level", 0.0f },
    { "body_pitch_env", 16.0f },
    { "body_pitch_time", 9.0f },
    { "body_shape", 0.1f },
    { "body_tune", 243.0f },
    { "buzz_amount", 20.0f },
    { "buzz_decay", 60.0f },
    { "buzz_sens", -22.0f },
    { "buzz_tension", 0.7f },
    { "drive", 12.0f },
    { "eq_presence_freq", 5200.0f },
    { "eq_presence_gain", 4.0f },
    { "eq_tilt", -1.0f },
    { "flux", 12.0f },
    { "out_level", -5.2f },
    { "room_mix", 10.0f },
    { "room_size", 0.22f },
    { "stick_decay", 1.8f },
    { "stick_level", -6.0f },
    { "stick_snap", 0.92f },
    { "trans_attack", 40.0f },
    { "trans_sustain", -62.0f },
    { "velocity_curve", 0.4f },
    { "wires_attack", 0.3f },
    { "wires_decay", 145.0f },
    { "wires_level", -3.0f },
    { "wires_tone", 0.82f },
};

// 09 TECHNO / STEEL PLATE
const FactoryPresetValue kRow09[] {
    { "body_decay", 310.0f },
    { "body_detune", 11.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 16.0f },
    { "body_pitch_time", 9.0f },
    { "body_shape", 0.86f },
    { "body_tune", 322.0f },
    { "buzz_amount", 55.0f },
    { "buzz_decay", 240.0f },
    { "buzz_sens", -22.0f },
    { "buzz_tension", 1.0f },
    { "drive", 18.0f },
    { "eq_presence_freq", 6500.0f },
    { "eq_presence_gain", 5.0f },
    { "eq_tilt", -1.0f },
    { "flux", 12.0f },
    { "out_level", -8.01f },
    { "room_mix", 14.0f },
    { "room_size", 0.5f },
    { "stick_decay", 1.8f },
    { "stick_level", -6.0f },
    { "stick_snap", 0.8f },
    { "trans_attack", 40.0f },
    { "trans_sustain", 10.0f },
    { "velocity_curve", 0.4f },
    { "wires_attack", 0.3f },
    { "wires_decay", 200.0f },
    { "wires_level", -5.0f },
    { "wires_tone", 0.9f },
};

// 10 HOUSE / PAPER
const FactoryPresetValue kRow10[] {
    { "body_decay", 72.0f },      { "body_detune", 7.0f },   { "body_level", -6.0f },   { "body_pitch_env", 12.0f },
    { "body_pitch_time", 12.0f }, { "body_shape", 0.3f },    { "body_tune", 292.0f },   { "buzz_amount", 15.0f },
    { "buzz_decay", 140.0f },     { "buzz_sens", -25.0f },   { "buzz_tension", 0.55f }, { "drive", 0.0f },
    { "eq_tilt", -3.0f },         { "flux", 22.0f },         { "out_level", 2.19f },    { "room_mix", 14.0f },
    { "room_predelay", 10.0f },   { "room_size", 0.4f },     { "stick_decay", 2.5f },   { "stick_level", -9.0f },
    { "stick_snap", 0.82f },      { "trans_attack", 20.0f }, { "vel_to_wires", 60.0f }, { "velocity_curve", 0.5f },
    { "wires_attack", 0.6f },     { "wires_decay", 150.0f }, { "wires_level", -4.0f },  { "wires_tone", 0.76f },
};

// 11 HOUSE / DEEP DECK
const FactoryPresetValue kRow11[] {
    { "body_decay", 230.0f },     { "body_detune", 7.0f },   { "body_level", 0.0f },    { "body_pitch_env", 10.0f },
    { "body_pitch_time", 12.0f }, { "body_shape", 0.3f },    { "body_tune", 152.0f },   { "buzz_amount", 30.0f },
    { "buzz_decay", 140.0f },     { "buzz_sens", -25.0f },   { "buzz_tension", 0.35f }, { "drive", 10.0f },
    { "eq_tilt", 4.0f },          { "flux", 22.0f },         { "out_level", -2.62f },   { "room_mix", 16.0f },
    { "room_predelay", 10.0f },   { "room_size", 0.46f },    { "stick_decay", 2.5f },   { "stick_level", -7.0f },
    { "stick_snap", 0.5f },       { "trans_attack", 20.0f }, { "vel_to_wires", 60.0f }, { "velocity_curve", 0.5f },
    { "wires_attack", 0.6f },     { "wires_decay", 260.0f }, { "wires_level", -4.0f },  { "wires_tone", 0.36f },
};

// 12 HOUSE / JACK
const FactoryPresetValue kRow12[] {
    { "body_decay", 130.0f },     { "body_detune", 7.0f },   { "body_level", 0.0f },    { "body_pitch_env", 12.0f },
    { "body_pitch_time", 12.0f }, { "body_shape", 0.3f },    { "body_tune", 195.0f },   { "buzz_amount", 30.0f },
    { "buzz_decay", 140.0f },     { "buzz_sens", -25.0f },   { "buzz_tension", 0.55f }, { "drive", 16.0f },
    { "eq_tilt", 2.0f },          { "flux", 22.0f },         { "out_level", -3.51f },   { "room_mix", 10.0f },
    { "room_predelay", 10.0f },   { "room_size", 0.3f },     { "stick_decay", 2.5f },   { "stick_level", -7.0f },
    { "stick_snap", 0.7f },       { "trans_attack", 32.0f }, { "vel_to_wires", 60.0f }, { "velocity_curve", 0.5f },
    { "wires_attack", 0.6f },     { "wires_decay", 190.0f }, { "wires_level", -4.0f },  { "wires_tone", 0.55f },
};

// 13 HOUSE / BRUSH
const FactoryPresetValue kRow13[] {
    { "body_decay", 90.0f },     { "body_detune", 7.0f },      { "body_level", -5.0f },
    { "body_pitch_env", 12.0f }, { "body_pitch_time", 12.0f }, { "body_shape", 0.3f },
    { "body_tune", 205.0f },     { "buzz_amount", 10.0f },     { "buzz_decay", 140.0f },
    { "buzz_sens", -25.0f },     { "buzz_tension", 0.55f },    { "drive", 3.0f },
    { "flux", 22.0f },           { "out_level", 8.37f },       { "room_mix", 14.0f },
    { "room_predelay", 10.0f },  { "room_size", 0.4f },        { "stick_decay", 2.5f },
    { "stick_level", -21.0f },   { "stick_snap", 0.2f },       { "trans_attack", -40.0f },
    { "vel_to_wires", 60.0f },   { "velocity_curve", 0.75f },  { "wires_attack", 12.0f },
    { "wires_decay", 430.0f },   { "wires_level", 3.0f },      { "wires_tone", 0.42f },
};

// 14 HOUSE / SHUFFLE
const FactoryPresetValue kRow14[] {
    { "body_decay", 98.0f },     { "body_detune", 7.0f },      { "body_level", 0.0f },
    { "body_pitch_env", 12.0f }, { "body_pitch_time", 12.0f }, { "body_shape", 0.3f },
    { "body_tune", 226.0f },     { "buzz_amount", 30.0f },     { "buzz_decay", 140.0f },
    { "buzz_sens", -25.0f },     { "buzz_tension", 0.55f },    { "drive", 10.0f },
    { "flux", 46.0f },           { "out_level", -1.53f },      { "room_mix", 14.0f },
    { "room_predelay", 10.0f },  { "room_size", 0.4f },        { "stick_decay", 2.5f },
    { "stick_level", -7.0f },    { "stick_snap", 0.7f },       { "trans_attack", 20.0f },
    { "vel_to_wires", 60.0f },   { "velocity_curve", 0.32f },  { "wear", 20.0f },
    { "wear_span", 16.0f },      { "wires_attack", 0.6f },     { "wires_decay", 170.0f },
    { "wires_level", -4.0f },    { "wires_tone", 0.6f },
};

// 15 HOUSE / GARAGE
const FactoryPresetValue kRow15[] {
    { "body_decay", 80.0f },         { "body_detune", 7.0f },      { "body_level", 0.0f },
    { "body_pitch_env", 12.0f },     { "body_pitch_time", 12.0f }, { "body_shape", 0.3f },
    { "body_tune", 262.0f },         { "buzz_amount", 30.0f },     { "buzz_decay", 140.0f },
    { "buzz_sens", -25.0f },         { "buzz_tension", 0.55f },    { "drive", 10.0f },
    { "eq_presence_freq", 7000.0f }, { "eq_presence_gain", 4.0f }, { "flux", 22.0f },
    { "out_level", -4.65f },         { "room_mix", 10.0f },        { "room_predelay", 10.0f },
    { "room_size", 0.25f },          { "stick_decay", 1.0f },      { "stick_level", -7.0f },
    { "stick_snap", 0.96f },         { "trans_attack", 35.0f },    { "vel_to_wires", 60.0f },
    { "velocity_curve", 0.5f },      { "wires_attack", 0.6f },     { "wires_decay", 112.0f },
    { "wires_level", -4.0f },        { "wires_tone", 0.86f },
};

// 16 HOUSE / LOFT
const FactoryPresetValue kRow16[] {
    { "body_decay", 165.0f },    { "body_detune", 7.0f },      { "body_level", 0.0f },
    { "body_pitch_env", 12.0f }, { "body_pitch_time", 12.0f }, { "body_shape", 0.3f },
    { "body_tune", 198.0f },     { "buzz_amount", 30.0f },     { "buzz_decay", 140.0f },
    { "buzz_sens", -25.0f },     { "buzz_tension", 0.55f },    { "drive", 10.0f },
    { "flux", 22.0f },           { "out_level", 0.16f },       { "room_mix", 34.0f },
    { "room_predelay", 18.0f },  { "room_size", 0.66f },       { "stick_decay", 2.5f },
    { "stick_level", -7.0f },    { "stick_snap", 0.7f },       { "trans_attack", 5.0f },
    { "vel_to_wires", 60.0f },   { "velocity_curve", 0.5f },   { "wires_attack", 0.6f },
    { "wires_decay", 265.0f },   { "wires_level", -4.0f },     { "wires_tone", 0.6f },
};

// 17 HOUSE / DISCO RIM
const FactoryPresetValue kRow17[] {
    { "body_decay", 62.0f },     { "body_detune", 5.0f },      { "body_level", 0.0f },
    { "body_pitch_env", 12.0f }, { "body_pitch_time", 12.0f }, { "body_shape", 0.6f },
    { "body_tune", 382.0f },     { "buzz_amount", 12.0f },     { "buzz_decay", 140.0f },
    { "buzz_sens", -25.0f },     { "buzz_tension", 0.55f },    { "drive", 10.0f },
    { "flux", 22.0f },           { "out_level", 0.14f },       { "room_mix", 15.0f },
    { "room_predelay", 10.0f },  { "room_size", 0.36f },       { "stick_decay", 4.0f },
    { "stick_level", 0.0f },     { "stick_snap", 0.8f },       { "trans_attack", 20.0f },
    { "vel_to_wires", 60.0f },   { "velocity_curve", 0.5f },   { "wires_attack", 0.6f },
    { "wires_decay", 210.0f },   { "wires_level", -16.0f },    { "wires_tone", 0.6f },
};

// 18 HOUSE / GATED CLAP
const FactoryPresetValue kRow18[] {
    { "body_decay", 80.0f },     { "body_detune", 7.0f },      { "body_level", -12.0f },
    { "body_pitch_env", 12.0f }, { "body_pitch_time", 12.0f }, { "body_shape", 0.3f },
    { "body_tune", 205.0f },     { "buzz_amount", 30.0f },     { "buzz_decay", 140.0f },
    { "buzz_sens", -25.0f },     { "buzz_tension", 0.55f },    { "drive", 10.0f },
    { "flux", 22.0f },           { "out_level", 2.45f },       { "room_mix", 30.0f },
    { "room_predelay", 10.0f },  { "room_size", 0.52f },       { "stick_decay", 2.5f },
    { "stick_level", -10.0f },   { "stick_snap", 0.6f },       { "trans_attack", 20.0f },
    { "trans_sustain", -70.0f }, { "vel_to_wires", 60.0f },    { "velocity_curve", 0.5f },
    { "wires_attack", 3.0f },    { "wires_decay", 200.0f },    { "wires_level", -1.0f },
    { "wires_tone", 0.66f },
};

// 19 HOUSE / SUNSET
const FactoryPresetValue kRow19[] {
    { "body_decay", 265.0f },     { "body_detune", 7.0f },   { "body_level", 0.0f },    { "body_pitch_env", 12.0f },
    { "body_pitch_time", 12.0f }, { "body_shape", 0.3f },    { "body_tune", 176.0f },   { "buzz_amount", 30.0f },
    { "buzz_decay", 140.0f },     { "buzz_sens", -25.0f },   { "buzz_tension", 0.55f }, { "drive", 5.0f },
    { "eq_tilt", 3.0f },          { "flux", 22.0f },         { "out_level", 1.1f },     { "room_mix", 28.0f },
    { "room_predelay", 10.0f },   { "room_size", 0.62f },    { "stick_decay", 2.5f },   { "stick_level", -7.0f },
    { "stick_snap", 0.7f },       { "trans_attack", -5.0f }, { "vel_to_wires", 60.0f }, { "velocity_curve", 0.7f },
    { "wires_attack", 0.6f },     { "wires_decay", 330.0f }, { "wires_level", -4.0f },  { "wires_tone", 0.46f },
};

// 20 POP / CLEAN CUT
const FactoryPresetValue kRow20[] {
    { "body_decay", 140.0f },        { "body_detune", 7.0f },      { "body_level", 0.0f },
    { "body_pitch_env", 12.0f },     { "body_pitch_time", 12.0f }, { "body_shape", 0.25f },
    { "body_tune", 216.0f },         { "buzz_amount", 35.0f },     { "buzz_decay", 180.0f },
    { "buzz_sens", -26.0f },         { "buzz_tension", 0.55f },    { "drive", 0.0f },
    { "eq_presence_freq", 4000.0f }, { "eq_presence_gain", 2.0f }, { "flux", 14.0f },
    { "out_level", -3.23f },         { "room_mix", 12.0f },        { "room_size", 0.36f },
    { "stick_decay", 3.0f },         { "stick_level", -6.0f },     { "stick_snap", 0.65f },
    { "trans_attack", 20.0f },       { "velocity_curve", 0.5f },   { "wires_attack", 0.5f },
    { "wires_decay", 200.0f },       { "wires_level", -3.0f },     { "wires_tone", 0.6f },
};

// 21 POP / BALLAD
const FactoryPresetValue kRow21[] {
    { "body_decay", 330.0f },        { "body_detune", 7.0f },      { "body_level", 0.0f },
    { "body_pitch_env", 12.0f },     { "body_pitch_time", 12.0f }, { "body_shape", 0.25f },
    { "body_tune", 180.0f },         { "buzz_amount", 35.0f },     { "buzz_decay", 300.0f },
    { "buzz_sens", -26.0f },         { "buzz_tension", 0.55f },    { "drive", 8.0f },
    { "eq_presence_freq", 4000.0f }, { "eq_presence_gain", 0.0f }, { "flux", 20.0f },
    { "out_level", 2.9f },           { "room_mix", 38.0f },        { "room_predelay", 25.0f },
    { "room_size", 0.72f },          { "stick_decay", 3.0f },      { "stick_level", -6.0f },
    { "stick_snap", 0.65f },         { "trans_attack", -20.0f },   { "velocity_curve", 0.75f },
    { "wires_attack", 0.5f },        { "wires_decay", 400.0f },    { "wires_level", -3.0f },
    { "wires_tone", 0.5f },
};

// 22 POP / TOP LINE
const FactoryPresetValue kRow22[] {
    { "body_decay", 150.0f },
    { "body_detune", 7.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 12.0f },
    { "body_pitch_time", 12.0f },
    { "body_shape", 0.25f },
    { "body_tune", 250.0f },
    { "buzz_amount", 35.0f },
    { "buzz_decay", 180.0f },
    { "buzz_sens", -26.0f },
    { "buzz_tension", 0.55f },
    { "drive", 8.0f },
    { "eq_presence_freq", 4500.0f },
    { "eq_presence_gain", 6.0f },
    { "eq_tilt", -4.0f },
    { "flux", 20.0f },
    { "out_level", -6.27f },
    { "room_mix", 16.0f },
    { "room_size", 0.45f },
    { "stick_decay", 3.0f },
    { "stick_level", -6.0f },
    { "stick_snap", 0.9f },
    { "trans_attack", 28.0f },
    { "velocity_curve", 0.5f },
    { "wires_attack", 0.5f },
    { "wires_decay", 200.0f },
    { "wires_level", -3.0f },
    { "wires_tone", 0.8f },
};

// 23 POP / TAPE HISS
const FactoryPresetValue kRow23[] {
    { "body_decay", 120.0f },
    { "body_detune", 7.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 12.0f },
    { "body_pitch_time", 12.0f },
    { "body_shape", 0.25f },
    { "body_tune", 210.0f },
    { "buzz_amount", 32.0f },
    { "buzz_decay", 180.0f },
    { "buzz_sens", -26.0f },
    { "buzz_tension", 0.55f },
    { "drive", 34.0f },
    { "eq_presence_freq", 4000.0f },
    { "eq_presence_gain", 2.0f },
    { "eq_tilt", 3.0f },
    { "flux", 30.0f },
    { "out_level", -3.72f },
    { "room_mix", 10.0f },
    { "room_size", 0.45f },
    { "stick_decay", 3.0f },
    { "stick_level", -6.0f },
    { "stick_snap", 0.65f },
    { "trans_attack", 15.0f },
    { "velocity_curve", 0.5f },
    { "wear", 30.0f },
    { "wear_span", 32.0f },
    { "wires_attack", 0.5f },
    { "wires_decay", 420.0f },
    { "wires_level", -1.0f },
    { "wires_tone", 0.95f },
};

// 24 POP / SOFT ROLL
const FactoryPresetValue kRow24[] {
    { "body_decay", 80.0f },
    { "body_detune", 7.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 12.0f },
    { "body_pitch_time", 12.0f },
    { "body_shape", 0.25f },
    { "body_tune", 210.0f },
    { "buzz_amount", 35.0f },
    { "buzz_decay", 180.0f },
    { "buzz_sens", -26.0f },
    { "buzz_tension", 0.55f },
    { "drive", 8.0f },
    { "eq_presence_freq", 4000.0f },
    { "eq_presence_gain", 0.0f },
    { "eq_tilt", 2.0f },
    { "flux", 40.0f },
    { "out_level", 5.52f },
    { "room_mix", 8.0f },
    { "room_size", 0.3f },
    { "stick_decay", 3.0f },
    { "stick_level", -16.0f },
    { "stick_snap", 0.65f },
    { "trans_attack", -20.0f },
    { "vel_to_wires", 40.0f },
    { "velocity_curve", 0.85f },
    { "wires_attack", 0.5f },
    { "wires_decay", 120.0f },
    { "wires_level", -3.0f },
    { "wires_tone", 0.5f },
};

// 25 POP / GLOSS
const FactoryPresetValue kRow25[] {
    { "body_decay", 150.0f },
    { "body_detune", 7.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 12.0f },
    { "body_pitch_time", 12.0f },
    { "body_shape", 0.25f },
    { "body_tune", 236.0f },
    { "buzz_amount", 35.0f },
    { "buzz_decay", 180.0f },
    { "buzz_sens", -26.0f },
    { "buzz_tension", 0.55f },
    { "drive", 4.0f },
    { "eq_presence_freq", 6000.0f },
    { "eq_presence_gain", 6.0f },
    { "eq_tilt", -3.0f },
    { "flux", 20.0f },
    { "out_level", -5.1f },
    { "room_mix", 26.0f },
    { "room_predelay", 30.0f },
    { "room_size", 0.62f },
    { "stick_decay", 3.0f },
    { "stick_level", -6.0f },
    { "stick_snap", 0.9f },
    { "trans_attack", 15.0f },
    { "velocity_curve", 0.5f },
    { "wires_attack", 0.5f },
    { "wires_decay", 230.0f },
    { "wires_level", -3.0f },
    { "wires_tone", 0.88f },
};

// 26 POP / STUDIO A
const FactoryPresetValue kRow26[] {
    { "body_decay", 190.0f },
    { "body_detune", 7.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 12.0f },
    { "body_pitch_time", 12.0f },
    { "body_shape", 0.25f },
    { "body_tune", 192.0f },
    { "buzz_amount", 42.0f },
    { "buzz_decay", 180.0f },
    { "buzz_sens", -26.0f },
    { "buzz_tension", 0.55f },
    { "drive", 8.0f },
    { "eq_presence_freq", 4000.0f },
    { "eq_presence_gain", 2.0f },
    { "eq_tilt", 1.0f },
    { "flux", 24.0f },
    { "out_level", -2.71f },
    { "room_mix", 14.0f },
    { "room_predelay", 12.0f },
    { "room_size", 0.4f },
    { "stick_decay", 3.0f },
    { "stick_level", -6.0f },
    { "stick_snap", 0.65f },
    { "trans_attack", 15.0f },
    { "velocity_curve", 0.5f },
    { "wires_attack", 0.5f },
    { "wires_decay", 260.0f },
    { "wires_level", -3.0f },
    { "wires_tone", 0.55f },
};

// 27 POP / CHORUS LIFT
const FactoryPresetValue kRow27[] {
    { "body_decay", 190.0f },        { "body_detune", 7.0f },      { "body_level", 2.0f },
    { "body_pitch_env", 12.0f },     { "body_pitch_time", 12.0f }, { "body_shape", 0.25f },
    { "body_tune", 225.0f },         { "buzz_amount", 35.0f },     { "buzz_decay", 180.0f },
    { "buzz_sens", -26.0f },         { "buzz_tension", 0.55f },    { "drive", 28.0f },
    { "eq_presence_freq", 5000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 20.0f },
    { "out_level", -7.12f },         { "room_mix", 24.0f },        { "room_predelay", 25.0f },
    { "room_size", 0.55f },          { "stick_decay", 3.0f },      { "stick_level", -6.0f },
    { "stick_snap", 0.65f },         { "trans_attack", 45.0f },    { "velocity_curve", 0.5f },
    { "wires_attack", 0.5f },        { "wires_decay", 230.0f },    { "wires_level", -1.0f },
    { "wires_tone", 0.6f },
};

// 28 POP / BIG GATE
const FactoryPresetValue kRow28[] {
    { "body_decay", 240.0f },        { "body_detune", 7.0f },      { "body_level", 1.0f },
    { "body_pitch_env", 12.0f },     { "body_pitch_time", 12.0f }, { "body_shape", 0.25f },
    { "body_tune", 190.0f },         { "buzz_amount", 35.0f },     { "buzz_decay", 180.0f },
    { "buzz_sens", -26.0f },         { "buzz_tension", 0.55f },    { "drive", 8.0f },
    { "eq_presence_freq", 4000.0f }, { "eq_presence_gain", 2.0f }, { "flux", 20.0f },
    { "out_level", -3.23f },         { "room_mix", 65.0f },        { "room_predelay", 5.0f },
    { "room_size", 0.7f },           { "stick_decay", 3.0f },      { "stick_level", -6.0f },
    { "stick_snap", 0.65f },         { "trans_attack", 15.0f },    { "trans_sustain", -80.0f },
    { "velocity_curve", 0.5f },      { "wires_attack", 0.5f },     { "wires_decay", 300.0f },
    { "wires_level", -3.0f },        { "wires_tone", 0.6f },
};

// 29 POP / RADIO
const FactoryPresetValue kRow29[] {
    { "body_decay", 150.0f },
    { "body_detune", 7.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 12.0f },
    { "body_pitch_time", 12.0f },
    { "body_shape", 0.25f },
    { "body_tune", 262.0f },
    { "buzz_amount", 35.0f },
    { "buzz_decay", 180.0f },
    { "buzz_sens", -26.0f },
    { "buzz_tension", 0.55f },
    { "drive", 36.0f },
    { "eq_presence_freq", 2500.0f },
    { "eq_presence_gain", 8.0f },
    { "eq_tilt", -6.0f },
    { "flux", 12.0f },
    { "out_level", -6.58f },
    { "room_mix", 8.0f },
    { "room_size", 0.45f },
    { "stick_decay", 3.0f },
    { "stick_level", -6.0f },
    { "stick_snap", 0.65f },
    { "trans_attack", 15.0f },
    { "velocity_curve", 0.5f },
    { "wires_attack", 0.5f },
    { "wires_decay", 230.0f },
    { "wires_level", -3.0f },
    { "wires_tone", 0.5f },
};

// 30 FUTURE BASS / PRISM
const FactoryPresetValue kRow30[] {
    { "body_decay", 200.0f },
    { "body_detune", 9.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 20.0f },
    { "body_pitch_time", 18.0f },
    { "body_shape", 0.3f },
    { "body_tune", 272.0f },
    { "buzz_amount", 25.0f },
    { "buzz_decay", 200.0f },
    { "buzz_sens", -24.0f },
    { "buzz_tension", 0.8f },
    { "drive", 15.0f },
    { "eq_presence_freq", 7000.0f },
    { "eq_presence_gain", 3.0f },
    { "eq_tilt", -2.0f },
    { "flux", 18.0f },
    { "out_level", -5.33f },
    { "room_mix", 30.0f },
    { "room_predelay", 20.0f },
    { "room_size", 0.7f },
    { "stick_decay", 2.0f },
    { "stick_level", -8.0f },
    { "stick_snap", 0.85f },
    { "trans_attack", 30.0f },
    { "velocity_curve", 0.45f },
    { "wires_attack", 0.5f },
    { "wires_decay", 300.0f },
    { "wires_level", -3.0f },
    { "wires_tone", 0.9f },
};

// 31 FUTURE BASS / SUB SNARE
const FactoryPresetValue kRow31[] {
    { "body_decay", 360.0f },     { "body_detune", 9.0f },   { "body_level", 3.0f },      { "body_pitch_env", 24.0f },
    { "body_pitch_time", 30.0f }, { "body_shape", 0.0f },    { "body_tune", 112.0f },     { "buzz_amount", 25.0f },
    { "buzz_decay", 200.0f },     { "buzz_sens", -24.0f },   { "buzz_tension", 0.8f },    { "drive", 15.0f },
    { "eq_tilt", 5.0f },          { "flux", 18.0f },         { "out_level", -6.02f },     { "room_mix", 16.0f },
    { "room_predelay", 20.0f },   { "room_size", 0.45f },    { "stick_decay", 2.0f },     { "stick_level", -8.0f },
    { "stick_snap", 0.85f },      { "trans_attack", 30.0f }, { "velocity_curve", 0.45f }, { "wires_attack", 0.5f },
    { "wires_decay", 300.0f },    { "wires_level", -10.0f }, { "wires_tone", 0.78f },
};

// 32 FUTURE BASS / SNAP EDGE
const FactoryPresetValue kRow32[] {
    { "body_decay", 55.0f },      { "body_detune", 9.0f },   { "body_level", 0.0f },      { "body_pitch_env", 20.0f },
    { "body_pitch_time", 18.0f }, { "body_shape", 0.2f },    { "body_tune", 262.0f },     { "buzz_amount", 25.0f },
    { "buzz_decay", 200.0f },     { "buzz_sens", -24.0f },   { "buzz_tension", 0.8f },    { "drive", 15.0f },
    { "eq_tilt", -3.0f },         { "flux", 18.0f },         { "out_level", -6.9f },      { "room_mix", 8.0f },
    { "room_predelay", 20.0f },   { "room_size", 0.25f },    { "stick_decay", 0.8f },     { "stick_level", 0.0f },
    { "stick_snap", 1.0f },       { "trans_attack", 80.0f }, { "velocity_curve", 0.45f }, { "wires_attack", 0.5f },
    { "wires_decay", 110.0f },    { "wires_level", -3.0f },  { "wires_tone", 0.78f },
};

// 33 FUTURE BASS / VAPOR
const FactoryPresetValue kRow33[] {
    { "body_decay", 200.0f },     { "body_detune", 9.0f },    { "body_level", 0.0f },      { "body_pitch_env", 20.0f },
    { "body_pitch_time", 18.0f }, { "body_shape", 0.2f },     { "body_tune", 250.0f },     { "buzz_amount", 25.0f },
    { "buzz_decay", 200.0f },     { "buzz_sens", -24.0f },    { "buzz_tension", 0.8f },    { "drive", 4.0f },
    { "eq_tilt", 5.0f },          { "flux", 18.0f },          { "out_level", 7.68f },      { "room_mix", 62.0f },
    { "room_predelay", 40.0f },   { "room_size", 0.92f },     { "stick_decay", 2.0f },     { "stick_level", -18.0f },
    { "stick_snap", 0.85f },      { "trans_attack", -50.0f }, { "velocity_curve", 0.45f }, { "wires_attack", 8.0f },
    { "wires_decay", 300.0f },    { "wires_level", -3.0f },   { "wires_tone", 0.36f },
};

// 34 FUTURE BASS / CANDY ROLL
const FactoryPresetValue kRow34[] {
    { "body_decay", 95.0f },      { "body_detune", 12.0f },  { "body_level", 0.0f },      { "body_pitch_env", 12.0f },
    { "body_pitch_time", 18.0f }, { "body_shape", 0.2f },    { "body_tune", 420.0f },     { "buzz_amount", 25.0f },
    { "buzz_decay", 200.0f },     { "buzz_sens", -24.0f },   { "buzz_tension", 0.8f },    { "drive", 15.0f },
    { "eq_tilt", -2.0f },         { "flux", 36.0f },         { "out_level", -3.95f },     { "room_mix", 18.0f },
    { "room_predelay", 20.0f },   { "room_size", 0.65f },    { "stick_decay", 2.0f },     { "stick_level", -8.0f },
    { "stick_snap", 0.85f },      { "trans_attack", 30.0f }, { "trans_sustain", -20.0f }, { "velocity_curve", 0.3f },
    { "wires_attack", 0.5f },     { "wires_decay", 120.0f }, { "wires_level", -3.0f },    { "wires_tone", 0.78f },
};

// 35 FUTURE BASS / SUPERSAW
const FactoryPresetValue kRow35[] {
    { "body_decay", 200.0f },     { "body_detune", 9.0f },   { "body_level", 0.0f },      { "body_pitch_env", 20.0f },
    { "body_pitch_time", 18.0f }, { "body_shape", 0.55f },   { "body_tune", 250.0f },     { "buzz_amount", 70.0f },
    { "buzz_decay", 200.0f },     { "buzz_sens", -24.0f },   { "buzz_tension", 0.82f },   { "drive", 40.0f },
    { "eq_tilt", -2.0f },         { "flux", 18.0f },         { "out_level", -5.75f },     { "room_mix", 30.0f },
    { "room_predelay", 20.0f },   { "room_size", 0.6f },     { "stick_decay", 2.0f },     { "stick_level", -8.0f },
    { "stick_snap", 0.85f },      { "trans_attack", 30.0f }, { "velocity_curve", 0.45f }, { "wires_attack", 0.5f },
    { "wires_decay", 380.0f },    { "wires_level", 0.0f },   { "wires_tone", 0.74f },
};

// 36 FUTURE BASS / SKYLINE
const FactoryPresetValue kRow36[] {
    { "body_decay", 240.0f },
    { "body_detune", 9.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 20.0f },
    { "body_pitch_time", 18.0f },
    { "body_shape", 0.2f },
    { "body_tune", 232.0f },
    { "buzz_amount", 25.0f },
    { "buzz_decay", 200.0f },
    { "buzz_sens", -24.0f },
    { "buzz_tension", 0.8f },
    { "drive", 15.0f },
    { "eq_presence_freq", 7500.0f },
    { "eq_presence_gain", 4.0f },
    { "eq_tilt", -2.0f },
    { "flux", 18.0f },
    { "out_level", -6.01f },
    { "room_mix", 40.0f },
    { "room_predelay", 35.0f },
    { "room_size", 1.0f },
    { "stick_decay", 2.0f },
    { "stick_level", -8.0f },
    { "stick_snap", 0.85f },
    { "trans_attack", 30.0f },
    { "velocity_curve", 0.45f },
    { "wires_attack", 0.5f },
    { "wires_decay", 300.0f },
    { "wires_level", -3.0f },
    { "wires_tone", 0.78f },
};

// 37 FUTURE BASS / PITCH RISER
const FactoryPresetValue kRow37[] {
    { "body_decay", 420.0f },     { "body_detune", 9.0f },   { "body_level", 0.0f },      { "body_pitch_env", 36.0f },
    { "body_pitch_time", 50.0f }, { "body_shape", 0.2f },    { "body_tune", 180.0f },     { "buzz_amount", 25.0f },
    { "buzz_decay", 200.0f },     { "buzz_sens", -24.0f },   { "buzz_tension", 0.8f },    { "drive", 15.0f },
    { "eq_tilt", -2.0f },         { "flux", 18.0f },         { "out_level", -3.69f },     { "room_mix", 28.0f },
    { "room_predelay", 20.0f },   { "room_size", 0.65f },    { "stick_decay", 2.0f },     { "stick_level", -14.0f },
    { "stick_snap", 0.85f },      { "trans_attack", 30.0f }, { "velocity_curve", 0.45f }, { "wires_attack", 0.5f },
    { "wires_decay", 300.0f },    { "wires_level", -8.0f },  { "wires_tone", 0.78f },
};

// 38 FUTURE BASS / GLASS GATE
const FactoryPresetValue kRow38[] {
    { "body_decay", 200.0f },
    { "body_detune", 9.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 20.0f },
    { "body_pitch_time", 18.0f },
    { "body_shape", 0.2f },
    { "body_tune", 300.0f },
    { "buzz_amount", 25.0f },
    { "buzz_decay", 200.0f },
    { "buzz_sens", -24.0f },
    { "buzz_tension", 1.0f },
    { "drive", 15.0f },
    { "eq_presence_freq", 8000.0f },
    { "eq_presence_gain", 7.0f },
    { "eq_tilt", -2.0f },
    { "flux", 18.0f },
    { "out_level", -6.95f },
    { "room_mix", 34.0f },
    { "room_predelay", 20.0f },
    { "room_size", 0.62f },
    { "stick_decay", 2.0f },
    { "stick_level", -8.0f },
    { "stick_snap", 0.85f },
    { "trans_attack", 30.0f },
    { "trans_sustain", -75.0f },
    { "velocity_curve", 0.45f },
    { "wires_attack", 0.5f },
    { "wires_decay", 300.0f },
    { "wires_level", -3.0f },
    { "wires_tone", 1.0f },
};

// 39 FUTURE BASS / CHIME
const FactoryPresetValue kRow39[] {
    { "body_decay", 520.0f },     { "body_detune", 12.0f },  { "body_level", 0.0f },      { "body_pitch_env", 2.0f },
    { "body_pitch_time", 18.0f }, { "body_shape", 0.08f },   { "body_tune", 400.0f },     { "buzz_amount", 14.0f },
    { "buzz_decay", 200.0f },     { "buzz_sens", -24.0f },   { "buzz_tension", 0.8f },    { "drive", 15.0f },
    { "eq_tilt", -2.0f },         { "flux", 18.0f },         { "out_level", -1.38f },     { "room_mix", 32.0f },
    { "room_predelay", 20.0f },   { "room_size", 0.65f },    { "stick_decay", 2.0f },     { "stick_level", -12.0f },
    { "stick_snap", 0.85f },      { "trans_attack", 30.0f }, { "velocity_curve", 0.45f }, { "wires_attack", 0.5f },
    { "wires_decay", 300.0f },    { "wires_level", -18.0f }, { "wires_tone", 0.78f },
};

// 40 TRAP / TIN TOP
const FactoryPresetValue kRow40[] {
    { "body_decay", 60.0f },         { "body_detune", 7.0f },      { "body_level", 0.0f },
    { "body_pitch_env", 18.0f },     { "body_pitch_time", 8.0f },  { "body_shape", 0.8f },
    { "body_tune", 420.0f },         { "buzz_amount", 18.0f },     { "buzz_decay", 90.0f },
    { "buzz_sens", -22.0f },         { "buzz_tension", 0.75f },    { "drive", 20.0f },
    { "eq_presence_freq", 5000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 10.0f },
    { "out_level", -4.38f },         { "room_mix", 10.0f },        { "room_size", 0.3f },
    { "stick_decay", 1.5f },         { "stick_level", -5.0f },     { "stick_snap", 0.95f },
    { "trans_attack", 45.0f },       { "velocity_curve", 0.35f },  { "wires_attack", 0.2f },
    { "wires_decay", 120.0f },       { "wires_level", -4.0f },     { "wires_tone", 0.95f },
};

// 41 TRAP / LOW RIM
const FactoryPresetValue kRow41[] {
    { "body_decay", 92.0f },         { "body_detune", 7.0f },      { "body_level", 0.0f },
    { "body_pitch_env", 18.0f },     { "body_pitch_time", 8.0f },  { "body_shape", 0.7f },
    { "body_tune", 182.0f },         { "buzz_amount", 6.0f },      { "buzz_decay", 90.0f },
    { "buzz_sens", -22.0f },         { "buzz_tension", 0.75f },    { "drive", 20.0f },
    { "eq_presence_freq", 5000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 10.0f },
    { "out_level", -3.1f },          { "room_mix", 10.0f },        { "room_size", 0.3f },
    { "stick_decay", 3.0f },         { "stick_level", 0.0f },      { "stick_snap", 0.7f },
    { "trans_attack", 45.0f },       { "velocity_curve", 0.35f },  { "wires_attack", 0.2f },
    { "wires_decay", 150.0f },       { "wires_level", -20.0f },    { "wires_tone", 0.75f },
};

// 42 TRAP / RIMSHOT
const FactoryPresetValue kRow42[] {
    { "body_decay", 112.0f },        { "body_detune", 9.0f },      { "body_level", 0.0f },
    { "body_pitch_env", 18.0f },     { "body_pitch_time", 8.0f },  { "body_shape", 0.3f },
    { "body_tune", 332.0f },         { "buzz_amount", 18.0f },     { "buzz_decay", 90.0f },
    { "buzz_sens", -22.0f },         { "buzz_tension", 0.75f },    { "drive", 20.0f },
    { "eq_presence_freq", 5000.0f }, { "eq_presence_gain", 4.0f }, { "flux", 10.0f },
    { "out_level", -4.94f },         { "room_mix", 10.0f },        { "room_size", 0.3f },
    { "stick_decay", 1.5f },         { "stick_level", 3.0f },      { "stick_snap", 0.92f },
    { "trans_attack", 45.0f },       { "velocity_curve", 0.35f },  { "wires_attack", 0.2f },
    { "wires_decay", 150.0f },       { "wires_level", -8.0f },     { "wires_tone", 0.75f },
};

// 43 TRAP / SIZZLE
const FactoryPresetValue kRow43[] {
    { "body_decay", 90.0f },         { "body_detune", 7.0f },      { "body_level", 0.0f },
    { "body_pitch_env", 18.0f },     { "body_pitch_time", 8.0f },  { "body_shape", 0.3f },
    { "body_tune", 240.0f },         { "buzz_amount", 75.0f },     { "buzz_decay", 500.0f },
    { "buzz_sens", -22.0f },         { "buzz_tension", 0.88f },    { "drive", 20.0f },
    { "eq_presence_freq", 5000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 10.0f },
    { "out_level", -8.26f },         { "room_mix", 10.0f },        { "room_size", 0.3f },
    { "stick_decay", 1.5f },         { "stick_level", -5.0f },     { "stick_snap", 0.88f },
    { "trans_attack", 45.0f },       { "velocity_curve", 0.35f },  { "wires_attack", 0.2f },
    { "wires_decay", 700.0f },       { "wires_level", -2.0f },     { "wires_tone", 0.9f },
};

// 44 TRAP / ROLL
const FactoryPresetValue kRow44[] {
    { "body_decay", 45.0f },         { "body_detune", 7.0f },      { "body_level", 0.0f },
    { "body_pitch_env", 18.0f },     { "body_pitch_time", 8.0f },  { "body_shape", 0.3f },
    { "body_tune", 240.0f },         { "buzz_amount", 18.0f },     { "buzz_decay", 40.0f },
    { "buzz_sens", -22.0f },         { "buzz_tension", 0.75f },    { "drive", 20.0f },
    { "eq_presence_freq", 5000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 20.0f },
    { "out_level", -4.49f },         { "room_mix", 0.0f },         { "room_size", 0.1f },
    { "stick_decay", 1.2f },         { "stick_level", -5.0f },     { "stick_snap", 0.88f },
    { "trans_attack", 45.0f },       { "trans_sustain", -50.0f },  { "velocity_curve", 0.3f },
    { "wires_attack", 0.2f },        { "wires_decay", 70.0f },     { "wires_level", -4.0f },
    { "wires_tone", 0.75f },
};

// 45 TRAP / SOUTH DRIVE
const FactoryPresetValue kRow45[] {
    { "body_decay", 160.0f },
    { "body_detune", 7.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 18.0f },
    { "body_pitch_time", 8.0f },
    { "body_shape", 0.3f },
    { "body_tune", 202.0f },
    { "buzz_amount", 18.0f },
    { "buzz_decay", 90.0f },
    { "buzz_sens", -22.0f },
    { "buzz_tension", 0.75f },
    { "drive", 76.0f },
    { "eq_presence_freq", 5000.0f },
    { "eq_presence_gain", 3.0f },
    { "eq_tilt", 2.0f },
    { "flux", 10.0f },
    { "out_level", -6.12f },
    { "room_mix", 10.0f },
    { "room_size", 0.3f },
    { "stick_decay", 1.5f },
    { "stick_level", -5.0f },
    { "stick_snap", 0.88f },
    { "trans_attack", 45.0f },
    { "velocity_curve", 0.35f },
    { "wires_attack", 0.2f },
    { "wires_decay", 190.0f },
    { "wires_level", -4.0f },
    { "wires_tone", 0.75f },
};

// 46 TRAP / 808 ROOM
const FactoryPresetValue kRow46[] {
    { "body_decay", 180.0f },        { "body_detune", 8.5f },      { "body_level", 0.0f },
    { "body_pitch_env", 6.0f },      { "body_pitch_time", 8.0f },  { "body_shape", 0.0f },
    { "body_tune", 238.0f },         { "buzz_amount", 18.0f },     { "buzz_decay", 90.0f },
    { "buzz_sens", -22.0f },         { "buzz_tension", 0.75f },    { "drive", 20.0f },
    { "eq_presence_freq", 5000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 10.0f },
    { "out_level", -5.54f },         { "room_mix", 30.0f },        { "room_size", 0.56f },
    { "stick_decay", 1.5f },         { "stick_level", -12.0f },    { "stick_snap", 0.88f },
    { "trans_attack", 45.0f },       { "velocity_curve", 0.35f },  { "wires_attack", 0.2f },
    { "wires_decay", 180.0f },       { "wires_level", -4.0f },     { "wires_tone", 0.7f },
};

// 47 TRAP / TRIPLET
const FactoryPresetValue kRow47[] {
    { "body_decay", 76.0f },         { "body_detune", 7.0f },      { "body_level", 0.0f },
    { "body_pitch_env", 18.0f },     { "body_pitch_time", 8.0f },  { "body_shape", 0.3f },
    { "body_tune", 252.0f },         { "buzz_amount", 18.0f },     { "buzz_decay", 90.0f },
    { "buzz_sens", -22.0f },         { "buzz_tension", 0.75f },    { "drive", 20.0f },
    { "eq_presence_freq", 5000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 15.0f },
    { "out_level", -4.71f },         { "room_mix", 6.0f },         { "room_size", 0.3f },
    { "stick_decay", 1.5f },         { "stick_level", -5.0f },     { "stick_snap", 0.88f },
    { "trans_attack", 46.0f },       { "velocity_curve", 0.35f },  { "wires_attack", 0.2f },
    { "wires_decay", 110.0f },       { "wires_level", -4.0f },     { "wires_tone", 0.75f },
};

// 48 TRAP / CLAP GATE
const FactoryPresetValue kRow48[] {
    { "body_decay", 110.0f },        { "body_detune", 7.0f },      { "body_level", -14.0f },
    { "body_pitch_env", 18.0f },     { "body_pitch_time", 8.0f },  { "body_shape", 0.3f },
    { "body_tune", 240.0f },         { "buzz_amount", 18.0f },     { "buzz_decay", 90.0f },
    { "buzz_sens", -22.0f },         { "buzz_tension", 0.75f },    { "drive", 20.0f },
    { "eq_presence_freq", 5000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 10.0f },
    { "out_level", -3.59f },         { "room_mix", 24.0f },        { "room_size", 0.45f },
    { "stick_decay", 1.5f },         { "stick_level", -5.0f },     { "stick_snap", 0.88f },
    { "trans_attack", 45.0f },       { "trans_sustain", -65.0f },  { "velocity_curve", 0.35f },
    { "wires_attack", 5.0f },        { "wires_decay", 260.0f },    { "wires_level", -1.0f },
    { "wires_tone", 0.7f },
};

// 49 TRAP / GLOCK EDGE
const FactoryPresetValue kRow49[] {
    { "body_decay", 350.0f },        { "body_detune", 12.0f },     { "body_level", 0.0f },
    { "body_pitch_env", 18.0f },     { "body_pitch_time", 8.0f },  { "body_shape", 0.15f },
    { "body_tune", 462.0f },         { "buzz_amount", 10.0f },     { "buzz_decay", 90.0f },
    { "buzz_sens", -22.0f },         { "buzz_tension", 0.75f },    { "drive", 20.0f },
    { "eq_presence_freq", 5000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 10.0f },
    { "out_level", -3.74f },         { "room_mix", 18.0f },        { "room_size", 0.3f },
    { "stick_decay", 1.5f },         { "stick_level", -5.0f },     { "stick_snap", 1.0f },
    { "trans_attack", 45.0f },       { "velocity_curve", 0.35f },  { "wires_attack", 0.2f },
    { "wires_decay", 150.0f },       { "wires_level", -12.0f },    { "wires_tone", 0.75f },
};

// 50 DNB / CHOP
const FactoryPresetValue kRow50[] {
    { "body_decay", 55.0f },      { "body_detune", 7.0f },     { "body_level", 0.0f },    { "body_pitch_env", 18.0f },
    { "body_pitch_time", 10.0f }, { "body_shape", 0.3f },      { "body_tune", 262.0f },   { "buzz_amount", 30.0f },
    { "buzz_decay", 120.0f },     { "buzz_sens", -24.0f },     { "buzz_tension", 0.65f }, { "drive", 25.0f },
    { "eq_tilt", -1.5f },         { "flux", 25.0f },           { "out_level", -3.94f },   { "room_mix", 6.0f },
    { "room_size", 0.35f },       { "stick_decay", 1.8f },     { "stick_level", -5.0f },  { "stick_snap", 0.85f },
    { "trans_attack", 45.0f },    { "trans_sustain", -55.0f }, { "vel_to_wires", 75.0f }, { "velocity_curve", 0.4f },
    { "wires_attack", 0.3f },     { "wires_decay", 80.0f },    { "wires_level", -4.0f },  { "wires_tone", 0.68f },
};

// 51 DNB / DEEP STEP
const FactoryPresetValue kRow51[] {
    { "body_decay", 205.0f },     { "body_detune", 7.0f },   { "body_level", 0.0f },     { "body_pitch_env", 18.0f },
    { "body_pitch_time", 10.0f }, { "body_shape", 0.3f },    { "body_tune", 162.0f },    { "buzz_amount", 30.0f },
    { "buzz_decay", 120.0f },     { "buzz_sens", -24.0f },   { "buzz_tension", 0.65f },  { "drive", 25.0f },
    { "eq_tilt", 3.0f },          { "flux", 25.0f },         { "out_level", -5.09f },    { "room_mix", 20.0f },
    { "room_size", 0.5f },        { "stick_decay", 1.8f },   { "stick_level", -5.0f },   { "stick_snap", 0.85f },
    { "trans_attack", 45.0f },    { "vel_to_wires", 75.0f }, { "velocity_curve", 0.4f }, { "wires_attack", 0.3f },
    { "wires_decay", 170.0f },    { "wires_level", -4.0f },  { "wires_tone", 0.48f },
};

// 52 DNB / BREAKBEAT
const FactoryPresetValue kRow52[] {
    { "body_decay", 120.0f },     { "body_detune", 7.0f },   { "body_level", 0.0f },     { "body_pitch_env", 18.0f },
    { "body_pitch_time", 10.0f }, { "body_shape", 0.45f },   { "body_tune", 210.0f },    { "buzz_amount", 40.0f },
    { "buzz_decay", 120.0f },     { "buzz_sens", -24.0f },   { "buzz_tension", 0.65f },  { "drive", 30.0f },
    { "eq_tilt", 1.0f },          { "flux", 40.0f },         { "out_level", -5.56f },    { "room_mix", 8.0f },
    { "room_size", 0.25f },       { "stick_decay", 1.8f },   { "stick_level", -5.0f },   { "stick_snap", 0.85f },
    { "trans_attack", 55.0f },    { "vel_to_wires", 75.0f }, { "velocity_curve", 0.4f }, { "wear", 30.0f },
    { "wear_span", 16.0f },       { "wires_attack", 0.3f },  { "wires_decay", 180.0f },  { "wires_level", -4.0f },
    { "wires_tone", 0.62f },
};

// 53 DNB / AMEN
const FactoryPresetValue kRow53[] {
    { "body_decay", 180.0f },     { "body_detune", 7.0f },   { "body_level", 0.0f },     { "body_pitch_env", 18.0f },
    { "body_pitch_time", 10.0f }, { "body_shape", 0.3f },    { "body_tune", 246.0f },    { "buzz_amount", 55.0f },
    { "buzz_decay", 120.0f },     { "buzz_sens", -24.0f },   { "buzz_tension", 0.6f },   { "drive", 36.0f },
    { "eq_tilt", -1.5f },         { "flux", 36.0f },         { "out_level", -5.94f },    { "room_mix", 18.0f },
    { "room_size", 0.46f },       { "stick_decay", 1.8f },   { "stick_level", -5.0f },   { "stick_snap", 0.85f },
    { "trans_attack", 45.0f },    { "vel_to_wires", 75.0f }, { "velocity_curve", 0.4f }, { "wear", 25.0f },
    { "wear_span", 8.0f },        { "wires_attack", 0.3f },  { "wires_decay", 260.0f },  { "wires_level", -4.0f },
    { "wires_tone", 0.64f },
};

// 54 DNB / GHOST ROLL
const FactoryPresetValue kRow54[] {
    { "body_decay", 70.0f },      { "body_detune", 7.0f },   { "body_level", -4.0f },     { "body_pitch_env", 18.0f },
    { "body_pitch_time", 10.0f }, { "body_shape", 0.1f },    { "body_tune", 220.0f },     { "buzz_amount", 30.0f },
    { "buzz_decay", 120.0f },     { "buzz_sens", -24.0f },   { "buzz_tension", 0.65f },   { "drive", 25.0f },
    { "eq_tilt", 4.0f },          { "flux", 32.0f },         { "out_level", 9.62f },      { "room_mix", 12.0f },
    { "room_size", 0.35f },       { "stick_decay", 1.8f },   { "stick_level", -20.0f },   { "stick_snap", 0.85f },
    { "trans_attack", -25.0f },   { "vel_to_wires", 75.0f }, { "velocity_curve", 0.15f }, { "wires_attack", 0.3f },
    { "wires_decay", 120.0f },    { "wires_level", -4.0f },  { "wires_tone", 0.3f },
};

// 55 DNB / JUNGLE
const FactoryPresetValue kRow55[] {
    { "body_decay", 100.0f },     { "body_detune", 7.0f },   { "body_level", 0.0f },     { "body_pitch_env", 24.0f },
    { "body_pitch_time", 10.0f }, { "body_shape", 0.3f },    { "body_tune", 360.0f },    { "buzz_amount", 45.0f },
    { "buzz_decay", 120.0f },     { "buzz_sens", -24.0f },   { "buzz_tension", 0.85f },  { "drive", 50.0f },
    { "eq_tilt", -4.0f },         { "flux", 42.0f },         { "out_level", -7.04f },    { "room_mix", 14.0f },
    { "room_size", 0.35f },       { "stick_decay", 1.8f },   { "stick_level", -5.0f },   { "stick_snap", 0.85f },
    { "trans_attack", 45.0f },    { "vel_to_wires", 75.0f }, { "velocity_curve", 0.4f }, { "wires_attack", 0.3f },
    { "wires_decay", 140.0f },    { "wires_level", -4.0f },  { "wires_tone", 0.8f },
};

// 56 DNB / SUB ROOM
const FactoryPresetValue kRow56[] {
    { "body_decay", 300.0f },     { "body_detune", 7.0f },   { "body_level", 0.0f },    { "body_pitch_env", 18.0f },
    { "body_pitch_time", 10.0f }, { "body_shape", 0.1f },    { "body_tune", 136.0f },   { "buzz_amount", 30.0f },
    { "buzz_decay", 120.0f },     { "buzz_sens", -24.0f },   { "buzz_tension", 0.65f }, { "drive", 25.0f },
    { "eq_tilt", 2.0f },          { "flux", 25.0f },         { "out_level", -5.67f },   { "room_mix", 40.0f },
    { "room_predelay", 20.0f },   { "room_size", 0.8f },     { "stick_decay", 1.8f },   { "stick_level", -5.0f },
    { "stick_snap", 0.85f },      { "trans_attack", 45.0f }, { "vel_to_wires", 75.0f }, { "velocity_curve", 0.4f },
    { "wires_attack", 0.3f },     { "wires_decay", 170.0f }, { "wires_level", -7.0f },  { "wires_tone", 0.68f },
};

// 57 DNB / TWO STEP
const FactoryPresetValue kRow57[] {
    { "body_decay", 120.0f },
    { "body_detune", 7.0f },
    { "body_level", -3.0f },
    { "body_pitch_env", 18.0f },
    { "body_pitch_time", 10.0f },
    { "body_shape", 0.3f },
    { "body_tune", 270.0f },
    { "buzz_amount", 30.0f },
    { "buzz_decay", 120.0f },
    { "buzz_sens", -24.0f },
    { "buzz_tension", 0.65f },
    { "drive", 25.0f },
    { "eq_presence_freq", 6500.0f },
    { "eq_presence_gain", 4.0f },
    { "eq_tilt", -1.5f },
    { "flux", 30.0f },
    { "out_level", -6.08f },
    { "room_mix", 18.0f },
    { "room_predelay", 8.0f },
    { "room_size", 0.4f },
    { "stick_decay", 1.8f },
    { "stick_level", -2.0f },
    { "stick_snap", 0.95f },
    { "trans_attack", 55.0f },
    { "vel_to_wires", 75.0f },
    { "velocity_curve", 0.4f },
    { "wires_attack", 0.3f },
    { "wires_decay", 110.0f },
    { "wires_level", -4.0f },
    { "wires_tone", 0.9f },
};

// 58 DNB / STEP GATE
const FactoryPresetValue kRow58[] {
    { "body_decay", 120.0f },     { "body_detune", 7.0f },   { "body_level", 0.0f },      { "body_pitch_env", 18.0f },
    { "body_pitch_time", 10.0f }, { "body_shape", 0.3f },    { "body_tune", 240.0f },     { "buzz_amount", 30.0f },
    { "buzz_decay", 120.0f },     { "buzz_sens", -24.0f },   { "buzz_tension", 0.65f },   { "drive", 25.0f },
    { "eq_tilt", -1.5f },         { "flux", 25.0f },         { "out_level", -4.43f },     { "room_mix", 40.0f },
    { "room_predelay", 10.0f },   { "room_size", 0.62f },    { "stick_decay", 1.8f },     { "stick_level", -5.0f },
    { "stick_snap", 0.85f },      { "trans_attack", 45.0f }, { "trans_sustain", -80.0f }, { "vel_to_wires", 75.0f },
    { "velocity_curve", 0.4f },   { "wires_attack", 0.3f },  { "wires_decay", 170.0f },   { "wires_level", -4.0f },
    { "wires_tone", 0.68f },
};

// 59 DNB / LIQUID
const FactoryPresetValue kRow59[] {
    { "body_decay", 120.0f },     { "body_detune", 7.0f },    { "body_level", 0.0f },    { "body_pitch_env", 18.0f },
    { "body_pitch_time", 10.0f }, { "body_shape", 0.3f },     { "body_tune", 255.0f },   { "buzz_amount", 30.0f },
    { "buzz_decay", 120.0f },     { "buzz_sens", -24.0f },    { "buzz_tension", 0.65f }, { "drive", 8.0f },
    { "eq_tilt", 2.0f },          { "flux", 25.0f },          { "out_level", 7.37f },    { "room_mix", 32.0f },
    { "room_predelay", 24.0f },   { "room_size", 0.7f },      { "stick_decay", 1.8f },   { "stick_level", -5.0f },
    { "stick_snap", 0.85f },      { "trans_attack", -25.0f }, { "vel_to_wires", 75.0f }, { "velocity_curve", 0.7f },
    { "wires_attack", 0.3f },     { "wires_decay", 350.0f },  { "wires_level", -4.0f },  { "wires_tone", 0.5f },
};

// 60 LOFI / MUFFLE
const FactoryPresetValue kRow60[] {
    { "body_decay", 180.0f },     { "body_detune", 6.0f },    { "body_level", 0.0f },    { "body_pitch_env", 8.0f },
    { "body_pitch_time", 14.0f }, { "body_shape", 0.0f },     { "body_tune", 165.0f },   { "buzz_amount", 10.0f },
    { "buzz_decay", 200.0f },     { "buzz_sens", -28.0f },    { "buzz_tension", 0.1f },  { "drive", 10.0f },
    { "eq_tilt", 12.0f },         { "flux", 35.0f },          { "out_level", 10.55f },   { "room_mix", 14.0f },
    { "room_size", 0.35f },       { "stick_decay", 3.5f },    { "stick_level", -30.0f }, { "stick_snap", 0.1f },
    { "trans_attack", -60.0f },   { "velocity_curve", 0.6f }, { "wear", 50.0f },         { "wear_span", 8.0f },
    { "wires_attack", 1.5f },     { "wires_decay", 220.0f },  { "wires_level", -10.0f }, { "wires_tone", 0.05f },
};

// 61 LOFI / OLD SKIN
const FactoryPresetValue kRow61[] {
    { "body_decay", 240.0f },     { "body_detune", 5.0f },    { "body_level", 0.0f },    { "body_pitch_env", 4.0f },
    { "body_pitch_time", 14.0f }, { "body_shape", 0.15f },    { "body_tune", 150.0f },   { "buzz_amount", 50.0f },
    { "buzz_decay", 320.0f },     { "buzz_sens", -28.0f },    { "buzz_tension", 0.25f }, { "drive", 22.0f },
    { "eq_tilt", 5.0f },          { "flux", 35.0f },          { "out_level", 1.98f },    { "room_mix", 14.0f },
    { "room_size", 0.35f },       { "stick_decay", 3.5f },    { "stick_level", -14.0f }, { "stick_snap", 0.3f },
    { "trans_attack", -20.0f },   { "velocity_curve", 0.6f }, { "wear", 100.0f },        { "wear_span", 4.0f },
    { "wires_attack", 1.5f },     { "wires_decay", 220.0f },  { "wires_level", -8.0f },  { "wires_tone", 0.3f },
};

// 62 LOFI / DUSTY
const FactoryPresetValue kRow62[] {
    { "body_decay", 150.0f },     { "body_detune", 6.0f },    { "body_level", -2.0f },   { "body_pitch_env", 8.0f },
    { "body_pitch_time", 14.0f }, { "body_shape", 0.15f },    { "body_tune", 185.0f },   { "buzz_amount", 55.0f },
    { "buzz_decay", 200.0f },     { "buzz_sens", -28.0f },    { "buzz_tension", 0.15f }, { "drive", 18.0f },
    { "eq_tilt", 3.0f },          { "flux", 35.0f },          { "out_level", 3.96f },    { "room_mix", 14.0f },
    { "room_size", 0.35f },       { "stick_decay", 3.5f },    { "stick_level", -14.0f }, { "stick_snap", 0.3f },
    { "trans_attack", -20.0f },   { "velocity_curve", 0.6f }, { "wear", 60.0f },         { "wear_span", 8.0f },
    { "wires_attack", 1.5f },     { "wires_decay", 300.0f },  { "wires_level", -3.0f },  { "wires_tone", 0.55f },
};

// 63 LOFI / RAIN
const FactoryPresetValue kRow63[] {
    { "body_decay", 150.0f },     { "body_detune", 6.0f },    { "body_level", -10.0f },  { "body_pitch_env", 8.0f },
    { "body_pitch_time", 14.0f }, { "body_shape", 0.15f },    { "body_tune", 185.0f },   { "buzz_amount", 30.0f },
    { "buzz_decay", 200.0f },     { "buzz_sens", -28.0f },    { "buzz_tension", 0.35f }, { "drive", 22.0f },
    { "eq_tilt", 5.0f },          { "flux", 35.0f },          { "out_level", 8.64f },    { "room_mix", 20.0f },
    { "room_size", 0.5f },        { "stick_decay", 3.5f },    { "stick_level", -20.0f }, { "stick_snap", 0.3f },
    { "trans_attack", -20.0f },   { "velocity_curve", 0.6f }, { "wear", 50.0f },         { "wear_span", 8.0f },
    { "wires_attack", 10.0f },    { "wires_decay", 650.0f },  { "wires_level", -2.0f },  { "wires_tone", 0.5f },
};

// 64 LOFI / SLEEPY
const FactoryPresetValue kRow64[] {
    { "body_attack", 6.0f },    { "body_decay", 260.0f },     { "body_detune", 6.0f },     { "body_level", 0.0f },
    { "body_pitch_env", 8.0f }, { "body_pitch_time", 14.0f }, { "body_shape", 0.15f },     { "body_tune", 185.0f },
    { "buzz_amount", 30.0f },   { "buzz_decay", 200.0f },     { "buzz_sens", -28.0f },     { "buzz_tension", 0.35f },
    { "drive", 8.0f },          { "eq_tilt", 6.0f },          { "flux", 35.0f },           { "out_level", 8.43f },
    { "room_mix", 14.0f },      { "room_size", 0.35f },       { "stick_decay", 3.5f },     { "stick_level", -14.0f },
    { "stick_snap", 0.3f },     { "trans_attack", -60.0f },   { "velocity_curve", 0.85f }, { "wear", 50.0f },
    { "wear_span", 8.0f },      { "wires_attack", 14.0f },    { "wires_decay", 220.0f },   { "wires_level", -5.0f },
    { "wires_tone", 0.3f },
};

// 65 LOFI / CASSETTE
const FactoryPresetValue kRow65[] {
    { "body_decay", 170.0f },
    { "body_detune", 6.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 8.0f },
    { "body_pitch_time", 14.0f },
    { "body_shape", 0.15f },
    { "body_tune", 200.0f },
    { "buzz_amount", 30.0f },
    { "buzz_decay", 200.0f },
    { "buzz_sens", -28.0f },
    { "buzz_tension", 0.35f },
    { "drive", 40.0f },
    { "eq_presence_freq", 6000.0f },
    { "eq_presence_gain", -6.0f },
    { "eq_tilt", 4.0f },
    { "flux", 40.0f },
    { "out_level", 3.64f },
    { "room_mix", 14.0f },
    { "room_size", 0.35f },
    { "stick_decay", 3.5f },
    { "stick_level", -14.0f },
    { "stick_snap", 0.3f },
    { "trans_attack", -20.0f },
    { "velocity_curve", 0.6f },
    { "wear", 40.0f },
    { "wear_span", 16.0f },
    { "wires_attack", 1.5f },
    { "wires_decay", 260.0f },
    { "wires_level", -5.0f },
    { "wires_tone", 0.42f },
};

// 66 LOFI / ATTIC
const FactoryPresetValue kRow66[] {
    { "body_decay", 150.0f },     { "body_detune", 6.0f },    { "body_level", 0.0f },     { "body_pitch_env", 8.0f },
    { "body_pitch_time", 14.0f }, { "body_shape", 0.15f },    { "body_tune", 210.0f },    { "buzz_amount", 30.0f },
    { "buzz_decay", 200.0f },     { "buzz_sens", -28.0f },    { "buzz_tension", 0.35f },  { "drive", 22.0f },
    { "eq_tilt", 4.0f },          { "flux", 35.0f },          { "out_level", 4.34f },     { "room_mix", 35.0f },
    { "room_predelay", 8.0f },    { "room_size", 0.4f },      { "stick_decay", 3.5f },    { "stick_level", -14.0f },
    { "stick_snap", 0.3f },       { "trans_attack", -20.0f }, { "velocity_curve", 0.6f }, { "wear", 50.0f },
    { "wear_span", 8.0f },        { "wires_attack", 1.5f },   { "wires_decay", 220.0f },  { "wires_level", -5.0f },
    { "wires_tone", 0.38f },
};

// 67 LOFI / BROWN TAPE
const FactoryPresetValue kRow67[] {
    { "body_decay", 200.0f },     { "body_detune", 6.0f },    { "body_level", 0.0f },    { "body_pitch_env", 8.0f },
    { "body_pitch_time", 14.0f }, { "body_shape", 0.15f },    { "body_tune", 168.0f },   { "buzz_amount", 30.0f },
    { "buzz_decay", 200.0f },     { "buzz_sens", -28.0f },    { "buzz_tension", 0.35f }, { "drive", 75.0f },
    { "eq_tilt", 9.0f },          { "flux", 35.0f },          { "out_level", -2.07f },   { "room_mix", 8.0f },
    { "room_size", 0.35f },       { "stick_decay", 3.5f },    { "stick_level", -14.0f }, { "stick_snap", 0.3f },
    { "trans_attack", -20.0f },   { "velocity_curve", 0.6f }, { "wear", 70.0f },         { "wear_span", 8.0f },
    { "wires_attack", 1.5f },     { "wires_decay", 220.0f },  { "wires_level", -5.0f },  { "wires_tone", 0.15f },
};

// 68 LOFI / BEDROOM
const FactoryPresetValue kRow68[] {
    { "body_decay", 110.0f },     { "body_detune", 6.0f },    { "body_level", -2.0f },   { "body_pitch_env", 8.0f },
    { "body_pitch_time", 14.0f }, { "body_shape", 0.15f },    { "body_tune", 215.0f },   { "buzz_amount", 30.0f },
    { "buzz_decay", 200.0f },     { "buzz_sens", -28.0f },    { "buzz_tension", 0.35f }, { "drive", 12.0f },
    { "eq_tilt", 3.0f },          { "flux", 35.0f },          { "out_level", 6.47f },    { "room_mix", 12.0f },
    { "room_size", 0.2f },        { "stick_decay", 3.5f },    { "stick_level", -10.0f }, { "stick_snap", 0.45f },
    { "trans_attack", -20.0f },   { "velocity_curve", 0.6f }, { "wear", 30.0f },         { "wear_span", 8.0f },
    { "wires_attack", 1.5f },     { "wires_decay", 160.0f },  { "wires_level", -5.0f },  { "wires_tone", 0.42f },
};

// 69 LOFI / VINYL
const FactoryPresetValue kRow69[] {
    { "body_decay", 150.0f },     { "body_detune", 6.0f },    { "body_level", 0.0f },    { "body_pitch_env", 8.0f },
    { "body_pitch_time", 14.0f }, { "body_shape", 0.15f },    { "body_tune", 185.0f },   { "buzz_amount", 60.0f },
    { "buzz_decay", 420.0f },     { "buzz_sens", -36.0f },    { "buzz_tension", 0.18f }, { "drive", 22.0f },
    { "eq_tilt", 5.0f },          { "flux", 35.0f },          { "out_level", 2.5f },     { "room_mix", 14.0f },
    { "room_size", 0.35f },       { "stick_decay", 3.5f },    { "stick_level", -14.0f }, { "stick_snap", 0.3f },
    { "trans_attack", -20.0f },   { "velocity_curve", 0.6f }, { "wear", 50.0f },         { "wear_span", 8.0f },
    { "wires_attack", 1.5f },     { "wires_decay", 220.0f },  { "wires_level", -5.0f },  { "wires_tone", 0.26f },
};

// 70 ROCK / CRACK
const FactoryPresetValue kRow70[] {
    { "body_decay", 150.0f },        { "body_detune", 7.5f },      { "body_level", 1.0f },
    { "body_pitch_env", 10.0f },     { "body_pitch_time", 14.0f }, { "body_shape", 0.3f },
    { "body_tune", 265.0f },         { "buzz_amount", 50.0f },     { "buzz_decay", 260.0f },
    { "buzz_sens", -28.0f },         { "buzz_tension", 0.5f },     { "drive", 22.0f },
    { "eq_presence_freq", 4000.0f }, { "eq_presence_gain", 4.0f }, { "flux", 30.0f },
    { "out_level", -8.62f },         { "room_mix", 12.0f },        { "room_predelay", 12.0f },
    { "room_size", 0.4f },           { "stick_decay", 3.5f },      { "stick_level", 0.0f },
    { "stick_snap", 0.95f },         { "trans_attack", 60.0f },    { "vel_to_wires", 65.0f },
    { "velocity_curve", 0.5f },      { "wires_attack", 0.8f },     { "wires_decay", 200.0f },
    { "wires_level", -3.0f },        { "wires_tone", 0.55f },
};

// 71 ROCK / DEEP SHELL
const FactoryPresetValue kRow71[] {
    { "body_decay", 330.0f },     { "body_detune", 7.5f },   { "body_level", 1.0f },    { "body_pitch_env", 10.0f },
    { "body_pitch_time", 14.0f }, { "body_shape", 0.3f },    { "body_tune", 150.0f },   { "buzz_amount", 50.0f },
    { "buzz_decay", 260.0f },     { "buzz_sens", -28.0f },   { "buzz_tension", 0.5f },  { "drive", 22.0f },
    { "eq_tilt", 3.0f },          { "flux", 30.0f },         { "out_level", -5.9f },    { "room_mix", 20.0f },
    { "room_predelay", 12.0f },   { "room_size", 0.5f },     { "stick_decay", 3.5f },   { "stick_level", -4.0f },
    { "stick_snap", 0.75f },      { "trans_attack", 30.0f }, { "vel_to_wires", 65.0f }, { "velocity_curve", 0.5f },
    { "wires_attack", 0.8f },     { "wires_decay", 300.0f }, { "wires_level", -3.0f },  { "wires_tone", 0.45f },
};

// 72 ROCK / BACKBEAT
const FactoryPresetValue kRow72[] {
    { "body_decay", 190.0f },    { "body_detune", 7.5f },      { "body_level", 1.0f },
    { "body_pitch_env", 10.0f }, { "body_pitch_time", 14.0f }, { "body_shape", 0.3f },
    { "body_tune", 205.0f },     { "buzz_amount", 50.0f },     { "buzz_decay", 260.0f },
    { "buzz_sens", -28.0f },     { "buzz_tension", 0.5f },     { "drive", 18.0f },
    { "flux", 30.0f },           { "out_level", -5.09f },      { "room_mix", 20.0f },
    { "room_predelay", 12.0f },  { "room_size", 0.45f },       { "stick_decay", 3.5f },
    { "stick_level", -4.0f },    { "stick_snap", 0.75f },      { "trans_attack", 30.0f },
    { "vel_to_wires", 65.0f },   { "velocity_curve", 0.5f },   { "wires_attack", 0.8f },
    { "wires_decay", 260.0f },   { "wires_level", -3.0f },     { "wires_tone", 0.6f },
};

// 73 ROCK / BRUSHES
const FactoryPresetValue kRow73[] {
    { "body_decay", 230.0f },    { "body_detune", 7.5f },      { "body_level", -6.0f },
    { "body_pitch_env", 10.0f }, { "body_pitch_time", 14.0f }, { "body_shape", 0.3f },
    { "body_tune", 195.0f },     { "buzz_amount", 20.0f },     { "buzz_decay", 260.0f },
    { "buzz_sens", -28.0f },     { "buzz_tension", 0.5f },     { "drive", 4.0f },
    { "flux", 30.0f },           { "out_level", 7.77f },       { "room_mix", 22.0f },
    { "room_predelay", 12.0f },  { "room_size", 0.55f },       { "stick_decay", 3.5f },
    { "stick_level", -24.0f },   { "stick_snap", 0.15f },      { "trans_attack", -50.0f },
    { "vel_to_wires", 65.0f },   { "velocity_curve", 0.7f },   { "wires_attack", 15.0f },
    { "wires_decay", 500.0f },   { "wires_level", 3.0f },      { "wires_tone", 0.45f },
};

// 74 ROCK / TOM SIDE
const FactoryPresetValue kRow74[] {
    { "body_decay", 420.0f },    { "body_detune", 5.0f },      { "body_level", 1.0f },
    { "body_pitch_env", 10.0f }, { "body_pitch_time", 14.0f }, { "body_shape", 0.3f },
    { "body_tune", 140.0f },     { "buzz_amount", 5.0f },      { "buzz_decay", 260.0f },
    { "buzz_sens", -28.0f },     { "buzz_tension", 0.5f },     { "drive", 22.0f },
    { "flux", 30.0f },           { "out_level", -2.17f },      { "room_mix", 22.0f },
    { "room_predelay", 12.0f },  { "room_size", 0.55f },       { "stick_decay", 3.5f },
    { "stick_level", -4.0f },    { "stick_snap", 0.55f },      { "trans_attack", 30.0f },
    { "vel_to_wires", 65.0f },   { "velocity_curve", 0.5f },   { "wires_attack", 0.8f },
    { "wires_decay", 300.0f },   { "wires_level", -26.0f },    { "wires_tone", 0.55f },
};

// 75 ROCK / POWER
const FactoryPresetValue kRow75[] {
    { "body_decay", 300.0f },     { "body_detune", 7.5f },   { "body_level", 2.0f },    { "body_pitch_env", 10.0f },
    { "body_pitch_time", 14.0f }, { "body_shape", 0.3f },    { "body_tune", 180.0f },   { "buzz_amount", 50.0f },
    { "buzz_decay", 260.0f },     { "buzz_sens", -28.0f },   { "buzz_tension", 0.5f },  { "drive", 60.0f },
    { "eq_tilt", 3.0f },          { "flux", 30.0f },         { "out_level", -7.63f },   { "room_mix", 26.0f },
    { "room_predelay", 12.0f },   { "room_size", 0.6f },     { "stick_decay", 3.5f },   { "stick_level", -4.0f },
    { "stick_snap", 0.75f },      { "trans_attack", 50.0f }, { "vel_to_wires", 65.0f }, { "velocity_curve", 0.5f },
    { "wires_attack", 0.8f },     { "wires_decay", 300.0f }, { "wires_level", -3.0f },  { "wires_tone", 0.55f },
};

// 76 ROCK / ARENA
const FactoryPresetValue kRow76[] {
    { "body_decay", 390.0f },    { "body_detune", 7.5f },      { "body_level", 2.0f },
    { "body_pitch_env", 10.0f }, { "body_pitch_time", 14.0f }, { "body_shape", 0.3f },
    { "body_tune", 168.0f },     { "buzz_amount", 55.0f },     { "buzz_decay", 260.0f },
    { "buzz_sens", -28.0f },     { "buzz_tension", 0.5f },     { "drive", 22.0f },
    { "flux", 30.0f },           { "out_level", -6.93f },      { "room_mix", 46.0f },
    { "room_predelay", 40.0f },  { "room_size", 0.96f },       { "stick_decay", 3.5f },
    { "stick_level", -4.0f },    { "stick_snap", 0.75f },      { "trans_attack", 30.0f },
    { "vel_to_wires", 65.0f },   { "velocity_curve", 0.5f },   { "wires_attack", 0.8f },
    { "wires_decay", 420.0f },   { "wires_level", -3.0f },     { "wires_tone", 0.55f },
};

// 77 ROCK / LIVE FLOOR
const FactoryPresetValue kRow77[] {
    { "body_decay", 230.0f },    { "body_detune", 7.5f },      { "body_level", 1.0f },
    { "body_pitch_env", 10.0f }, { "body_pitch_time", 14.0f }, { "body_shape", 0.3f },
    { "body_tune", 215.0f },     { "buzz_amount", 50.0f },     { "buzz_decay", 260.0f },
    { "buzz_sens", -28.0f },     { "buzz_tension", 0.5f },     { "drive", 14.0f },
    { "flux", 42.0f },           { "out_level", -5.31f },      { "room_mix", 32.0f },
    { "room_predelay", 4.0f },   { "room_size", 0.7f },        { "stick_decay", 3.5f },
    { "stick_level", -4.0f },    { "stick_snap", 0.65f },      { "trans_attack", 30.0f },
    { "vel_to_wires", 65.0f },   { "velocity_curve", 0.5f },   { "wear", 40.0f },
    { "wear_span", 32.0f },      { "wires_attack", 0.8f },     { "wires_decay", 300.0f },
    { "wires_level", -3.0f },    { "wires_tone", 0.5f },
};

// 78 ROCK / GATED 80s
const FactoryPresetValue kRow78[] {
    { "body_decay", 230.0f },    { "body_detune", 7.5f },      { "body_level", 1.0f },
    { "body_pitch_env", 10.0f }, { "body_pitch_time", 14.0f }, { "body_shape", 0.3f },
    { "body_tune", 206.0f },     { "buzz_amount", 50.0f },     { "buzz_decay", 260.0f },
    { "buzz_sens", -28.0f },     { "buzz_tension", 0.5f },     { "drive", 20.0f },
    { "flux", 30.0f },           { "out_level", -5.13f },      { "room_mix", 60.0f },
    { "room_predelay", 12.0f },  { "room_size", 0.5f },        { "stick_decay", 3.5f },
    { "stick_level", -4.0f },    { "stick_snap", 0.75f },      { "trans_attack", 30.0f },
    { "trans_sustain", -90.0f }, { "vel_to_wires", 65.0f },    { "velocity_curve", 0.5f },
    { "wires_attack", 0.8f },    { "wires_decay", 300.0f },    { "wires_level", -3.0f },
    { "wires_tone", 0.55f },
};

// 79 ROCK / STADIUM
const FactoryPresetValue kRow79[] {
    { "body_decay", 460.0f },     { "body_detune", 7.5f },   { "body_level", 2.0f },    { "body_pitch_env", 10.0f },
    { "body_pitch_time", 14.0f }, { "body_shape", 0.3f },    { "body_tune", 195.0f },   { "buzz_amount", 50.0f },
    { "buzz_decay", 260.0f },     { "buzz_sens", -28.0f },   { "buzz_tension", 0.5f },  { "drive", 22.0f },
    { "eq_tilt", 2.0f },          { "flux", 30.0f },         { "out_level", -7.83f },   { "room_mix", 55.0f },
    { "room_predelay", 70.0f },   { "room_size", 1.0f },     { "stick_decay", 3.5f },   { "stick_level", -4.0f },
    { "stick_snap", 0.75f },      { "trans_attack", 30.0f }, { "vel_to_wires", 65.0f }, { "velocity_curve", 0.5f },
    { "wires_attack", 0.8f },     { "wires_decay", 300.0f }, { "wires_level", -3.0f },  { "wires_tone", 0.55f },
};

// 80 CINEMATIC / DUSK
const FactoryPresetValue kRow80[] {
    { "body_attack", 4.0f },     { "body_decay", 500.0f },     { "body_detune", 8.0f },    { "body_level", 1.0f },
    { "body_pitch_env", 10.0f }, { "body_pitch_time", 25.0f }, { "body_shape", 0.2f },     { "body_tune", 160.0f },
    { "buzz_amount", 45.0f },    { "buzz_decay", 380.0f },     { "buzz_sens", -30.0f },    { "buzz_tension", 0.45f },
    { "drive", 18.0f },          { "eq_tilt", 6.0f },          { "flux", 25.0f },          { "out_level", -3.45f },
    { "room_mix", 55.0f },       { "room_predelay", 40.0f },   { "room_size", 0.86f },     { "stick_decay", 4.5f },
    { "stick_level", -10.0f },   { "stick_snap", 0.45f },      { "trans_attack", -20.0f }, { "velocity_curve", 0.65f },
    { "wires_attack", 3.0f },    { "wires_decay", 800.0f },    { "wires_level", -2.0f },   { "wires_tone", 0.32f },
};

// 81 CINEMATIC / DEEP FIELD
const FactoryPresetValue kRow81[] {
    { "body_decay", 720.0f },     { "body_detune", 8.0f },    { "body_level", 1.0f },      { "body_pitch_env", 20.0f },
    { "body_pitch_time", 45.0f }, { "body_shape", 0.0f },     { "body_tune", 108.0f },     { "buzz_amount", 45.0f },
    { "buzz_decay", 380.0f },     { "buzz_sens", -30.0f },    { "buzz_tension", 0.45f },   { "drive", 18.0f },
    { "eq_tilt", 2.0f },          { "flux", 25.0f },          { "out_level", -3.77f },     { "room_mix", 50.0f },
    { "room_predelay", 60.0f },   { "room_size", 0.96f },     { "stick_decay", 4.5f },     { "stick_level", -10.0f },
    { "stick_snap", 0.45f },      { "trans_attack", -20.0f }, { "velocity_curve", 0.65f }, { "wires_attack", 3.0f },
    { "wires_decay", 800.0f },    { "wires_level", -9.0f },   { "wires_tone", 0.45f },
};

// 82 CINEMATIC / IMPACT
const FactoryPresetValue kRow82[] {
    { "body_decay", 520.0f },     { "body_detune", 8.0f },   { "body_level", 4.0f },      { "body_pitch_env", 30.0f },
    { "body_pitch_time", 25.0f }, { "body_shape", 0.2f },    { "body_tune", 160.0f },     { "buzz_amount", 45.0f },
    { "buzz_decay", 380.0f },     { "buzz_sens", -30.0f },   { "buzz_tension", 0.45f },   { "drive", 56.0f },
    { "eq_tilt", 2.0f },          { "flux", 25.0f },         { "out_level", -9.44f },     { "room_mix", 40.0f },
    { "room_predelay", 40.0f },   { "room_size", 0.82f },    { "stick_decay", 4.5f },     { "stick_level", -3.0f },
    { "stick_snap", 0.7f },       { "trans_attack", 70.0f }, { "velocity_curve", 0.65f }, { "wires_attack", 3.0f },
    { "wires_decay", 800.0f },    { "wires_level", -2.0f },  { "wires_tone", 0.45f },
};

// 83 CINEMATIC / WIND
const FactoryPresetValue kRow83[] {
    { "body_decay", 520.0f },     { "body_detune", 8.0f },    { "body_level", -20.0f },    { "body_pitch_env", 10.0f },
    { "body_pitch_time", 25.0f }, { "body_shape", 0.2f },     { "body_tune", 160.0f },     { "buzz_amount", 20.0f },
    { "buzz_decay", 380.0f },     { "buzz_sens", -30.0f },    { "buzz_tension", 0.45f },   { "drive", 18.0f },
    { "eq_tilt", 2.0f },          { "flux", 25.0f },          { "out_level", 5.68f },      { "room_mix", 60.0f },
    { "room_predelay", 40.0f },   { "room_size", 0.92f },     { "stick_decay", 4.5f },     { "stick_level", -40.0f },
    { "stick_snap", 0.45f },      { "trans_attack", -80.0f }, { "velocity_curve", 0.65f }, { "wires_attack", 25.0f },
    { "wires_decay", 1200.0f },   { "wires_level", -2.0f },   { "wires_tone", 0.35f },
};

// 84 CINEMATIC / DISTANT
const FactoryPresetValue kRow84[] {
    { "body_decay", 520.0f },     { "body_detune", 8.0f },    { "body_level", -2.0f },     { "body_pitch_env", 10.0f },
    { "body_pitch_time", 25.0f }, { "body_shape", 0.2f },     { "body_tune", 160.0f },     { "buzz_amount", 45.0f },
    { "buzz_decay", 380.0f },     { "buzz_sens", -30.0f },    { "buzz_tension", 0.45f },   { "drive", 18.0f },
    { "eq_tilt", 5.0f },          { "flux", 25.0f },          { "out_level", -2.56f },     { "room_mix", 70.0f },
    { "room_predelay", 80.0f },   { "room_size", 1.0f },      { "stick_decay", 4.5f },     { "stick_level", -24.0f },
    { "stick_snap", 0.45f },      { "trans_attack", -40.0f }, { "velocity_curve", 0.65f }, { "wires_attack", 3.0f },
    { "wires_decay", 800.0f },    { "wires_level", -2.0f },   { "wires_tone", 0.45f },
};

// 85 CINEMATIC / TRAILER HIT
const FactoryPresetValue kRow85[] {
    { "body_decay", 550.0f },     { "body_detune", 8.0f },   { "body_level", 3.0f },      { "body_pitch_env", 30.0f },
    { "body_pitch_time", 25.0f }, { "body_shape", 0.2f },    { "body_tune", 140.0f },     { "buzz_amount", 45.0f },
    { "buzz_decay", 380.0f },     { "buzz_sens", -30.0f },   { "buzz_tension", 0.45f },   { "drive", 60.0f },
    { "eq_tilt", 0.0f },          { "flux", 25.0f },         { "out_level", -9.74f },     { "room_mix", 40.0f },
    { "room_predelay", 10.0f },   { "room_size", 0.95f },    { "stick_decay", 4.5f },     { "stick_level", 3.0f },
    { "stick_snap", 0.75f },      { "trans_attack", 60.0f }, { "velocity_curve", 0.65f }, { "wires_attack", 3.0f },
    { "wires_decay", 800.0f },    { "wires_level", -2.0f },  { "wires_tone", 0.45f },
};

// 86 CINEMATIC / CATHEDRAL
const FactoryPresetValue kRow86[] {
    { "body_attack", 2.5f },    { "body_decay", 675.0f },     { "body_detune", 9.5f },    { "body_level", 1.5f },
    { "body_pitch_env", 8.0f }, { "body_pitch_time", 28.0f }, { "body_shape", 0.2f },     { "body_tune", 154.0f },
    { "buzz_amount", 51.0f },   { "buzz_decay", 450.0f },     { "buzz_sens", -31.0f },    { "buzz_tension", 0.41f },
    { "drive", 17.0f },         { "eq_tilt", 2.8f },          { "flux", 26.0f },          { "out_level", -9.18f },
    { "room_mix", 82.0f },      { "room_predelay", 55.0f },   { "room_size", 1.0f },      { "stick_decay", 5.0f },
    { "stick_level", -12.5f },  { "stick_snap", 0.4f },       { "trans_attack", -47.0f }, { "trans_sustain", 34.0f },
    { "velocity_curve", 0.7f }, { "wires_attack", 4.0f },     { "wires_decay", 1200.0f }, { "wires_level", 0.0f },
    { "wires_tone", 0.45f },
};

// 87 CINEMATIC / SLOW BUILD
const FactoryPresetValue kRow87[] {
    { "body_attack", 15.0f },    { "body_decay", 700.0f },     { "body_detune", 8.0f },    { "body_level", 1.0f },
    { "body_pitch_env", 10.0f }, { "body_pitch_time", 25.0f }, { "body_shape", 0.2f },     { "body_tune", 160.0f },
    { "buzz_amount", 45.0f },    { "buzz_decay", 380.0f },     { "buzz_sens", -30.0f },    { "buzz_tension", 0.45f },
    { "drive", 18.0f },          { "eq_tilt", 2.0f },          { "flux", 25.0f },          { "out_level", -4.81f },
    { "room_mix", 55.0f },       { "room_predelay", 40.0f },   { "room_size", 0.9f },      { "stick_decay", 4.5f },
    { "stick_level", -10.0f },   { "stick_snap", 0.45f },      { "trans_attack", -70.0f }, { "trans_sustain", 40.0f },
    { "velocity_curve", 0.65f }, { "wires_attack", 25.0f },    { "wires_decay", 1000.0f }, { "wires_level", -2.0f },
    { "wires_tone", 0.45f },
};

// 88 CINEMATIC / LONG GATE
const FactoryPresetValue kRow88[] {
    { "body_decay", 300.0f },     { "body_detune", 8.0f },    { "body_level", 1.0f },      { "body_pitch_env", 10.0f },
    { "body_pitch_time", 25.0f }, { "body_shape", 0.2f },     { "body_tune", 160.0f },     { "buzz_amount", 45.0f },
    { "buzz_decay", 380.0f },     { "buzz_sens", -30.0f },    { "buzz_tension", 0.45f },   { "drive", 18.0f },
    { "eq_tilt", 2.0f },          { "flux", 25.0f },          { "out_level", 3.46f },      { "room_mix", 72.0f },
    { "room_predelay", 60.0f },   { "room_size", 0.5f },      { "stick_decay", 4.5f },     { "stick_level", -10.0f },
    { "stick_snap", 0.45f },      { "trans_attack", -20.0f }, { "trans_sustain", -85.0f }, { "velocity_curve", 0.65f },
    { "wires_attack", 3.0f },     { "wires_decay", 420.0f },  { "wires_level", -2.0f },    { "wires_tone", 0.45f },
};

// 89 CINEMATIC / LIGHT FALL
const FactoryPresetValue kRow89[] {
    { "body_decay", 520.0f },
    { "body_detune", 8.0f },
    { "body_level", -6.0f },
    { "body_pitch_env", 10.0f },
    { "body_pitch_time", 25.0f },
    { "body_shape", 0.2f },
    { "body_tune", 300.0f },
    { "buzz_amount", 45.0f },
    { "buzz_decay", 380.0f },
    { "buzz_sens", -30.0f },
    { "buzz_tension", 0.45f },
    { "drive", 18.0f },
    { "eq_presence_freq", 8000.0f },
    { "eq_presence_gain", 3.0f },
    { "eq_tilt", -2.0f },
    { "flux", 25.0f },
    { "out_level", -3.05f },
    { "room_mix", 60.0f },
    { "room_predelay", 40.0f },
    { "room_size", 0.95f },
    { "stick_decay", 4.5f },
    { "stick_level", -10.0f },
    { "stick_snap", 0.45f },
    { "trans_attack", -20.0f },
    { "velocity_curve", 0.65f },
    { "wires_attack", 3.0f },
    { "wires_decay", 800.0f },
    { "wires_level", -2.0f },
    { "wires_tone", 0.85f },
};

// 90 INDUSTRIAL / SPARK
const FactoryPresetValue kRow90[] {
    { "body_decay", 90.0f },         { "body_detune", 10.0f },     { "body_level", 0.0f },
    { "body_pitch_env", 22.0f },     { "body_pitch_time", 10.0f }, { "body_shape", 0.7f },
    { "body_tune", 210.0f },         { "buzz_amount", 80.0f },     { "buzz_decay", 260.0f },
    { "buzz_sens", -32.0f },         { "buzz_tension", 1.0f },     { "drive", 60.0f },
    { "eq_presence_freq", 7000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 30.0f },
    { "out_level", -7.75f },         { "room_mix", 18.0f },        { "room_size", 0.5f },
    { "stick_decay", 0.6f },         { "stick_level", -4.0f },     { "stick_snap", 1.0f },
    { "trans_attack", 40.0f },       { "velocity_curve", 0.35f },  { "wires_attack", 0.2f },
    { "wires_decay", 260.0f },       { "wires_level", -3.0f },     { "wires_tone", 1.0f },
};

// 91 INDUSTRIAL / FURNACE
const FactoryPresetValue kRow91[] {
    { "body_decay", 260.0f },
    { "body_detune", 10.0f },
    { "body_level", 0.0f },
    { "body_pitch_env", 22.0f },
    { "body_pitch_time", 10.0f },
    { "body_shape", 0.7f },
    { "body_tune", 140.0f },
    { "buzz_amount", 65.0f },
    { "buzz_decay", 260.0f },
    { "buzz_sens", -32.0f },
    { "buzz_tension", 0.8f },
    { "drive", 90.0f },
    { "eq_presence_freq", 3000.0f },
    { "eq_presence_gain", 0.0f },
    { "eq_tilt", 6.0f },
    { "flux", 30.0f },
    { "out_level", -7.0f },
    { "room_mix", 18.0f },
    { "room_size", 0.5f },
    { "stick_decay", 2.0f },
    { "stick_level", -4.0f },
    { "stick_snap", 0.9f },
    { "trans_attack", 40.0f },
    { "velocity_curve", 0.35f },
    { "wires_attack", 0.2f },
    { "wires_decay", 260.0f },
    { "wires_level", -3.0f },
    { "wires_tone", 0.5f },
};

// 92 INDUSTRIAL / HAMMER
const FactoryPresetValue kRow92[] {
    { "body_decay", 150.0f },        { "body_detune", 10.0f },     { "body_level", 3.0f },
    { "body_pitch_env", 26.0f },     { "body_pitch_time", 10.0f }, { "body_shape", 0.7f },
    { "body_tune", 180.0f },         { "buzz_amount", 65.0f },     { "buzz_decay", 260.0f },
    { "buzz_sens", -32.0f },         { "buzz_tension", 0.8f },     { "drive", 70.0f },
    { "eq_presence_freq", 3000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 30.0f },
    { "out_level", -10.17f },        { "room_mix", 18.0f },        { "room_size", 0.5f },
    { "stick_decay", 2.0f },         { "stick_level", -4.0f },     { "stick_snap", 0.9f },
    { "trans_attack", 90.0f },       { "velocity_curve", 0.35f },  { "wires_attack", 0.2f },
    { "wires_decay", 260.0f },       { "wires_level", -3.0f },     { "wires_tone", 0.8f },
};

// 93 INDUSTRIAL / SCRAP
const FactoryPresetValue kRow93[] {
    { "body_decay", 180.0f },        { "body_detune", 11.5f },     { "body_level", 0.0f },
    { "body_pitch_env", 22.0f },     { "body_pitch_time", 10.0f }, { "body_shape", 1.0f },
    { "body_tune", 362.0f },         { "buzz_amount", 85.0f },     { "buzz_decay", 260.0f },
    { "buzz_sens", -32.0f },         { "buzz_tension", 0.9f },     { "drive", 50.0f },
    { "eq_presence_freq", 3000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 30.0f },
    { "out_level", -7.63f },         { "room_mix", 18.0f },        { "room_size", 0.5f },
    { "stick_decay", 2.0f },         { "stick_level", -4.0f },     { "stick_snap", 0.9f },
    { "trans_attack", 40.0f },       { "velocity_curve", 0.35f },  { "wires_attack", 0.2f },
    { "wires_decay", 260.0f },       { "wires_level", -3.0f },     { "wires_tone", 0.8f },
};

// 94 INDUSTRIAL / CORROSION
const FactoryPresetValue kRow94[] {
    { "body_decay", 180.0f },        { "body_detune", 10.0f },     { "body_level", 0.0f },
    { "body_pitch_env", 22.0f },     { "body_pitch_time", 10.0f }, { "body_shape", 0.7f },
    { "body_tune", 210.0f },         { "buzz_amount", 70.0f },     { "buzz_decay", 260.0f },
    { "buzz_sens", -38.0f },         { "buzz_tension", 0.2f },     { "drive", 66.0f },
    { "eq_presence_freq", 3000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 30.0f },
    { "out_level", -6.48f },         { "room_mix", 18.0f },        { "room_size", 0.5f },
    { "stick_decay", 2.0f },         { "stick_level", -4.0f },     { "stick_snap", 0.9f },
    { "trans_attack", 40.0f },       { "velocity_curve", 0.35f },  { "wear", 100.0f },
    { "wear_span", 16.0f },          { "wires_attack", 0.2f },     { "wires_decay", 260.0f },
    { "wires_level", 0.0f },         { "wires_tone", 0.35f },
};

// 95 INDUSTRIAL / GRINDER
const FactoryPresetValue kRow95[] {
    { "body_decay", 180.0f },        { "body_detune", 10.0f },     { "body_level", 0.0f },
    { "body_pitch_env", 22.0f },     { "body_pitch_time", 10.0f }, { "body_shape", 0.7f },
    { "body_tune", 210.0f },         { "buzz_amount", 90.0f },     { "buzz_decay", 500.0f },
    { "buzz_sens", -32.0f },         { "buzz_tension", 0.8f },     { "drive", 86.0f },
    { "eq_presence_freq", 3000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 30.0f },
    { "out_level", -6.41f },         { "room_mix", 18.0f },        { "room_size", 0.5f },
    { "stick_decay", 2.0f },         { "stick_level", -4.0f },     { "stick_snap", 0.9f },
    { "trans_attack", 40.0f },       { "velocity_curve", 0.35f },  { "wires_attack", 0.2f },
    { "wires_decay", 500.0f },       { "wires_level", 0.0f },      { "wires_tone", 0.82f },
};

// 96 INDUSTRIAL / PIPE HALL
const FactoryPresetValue kRow96[] {
    { "body_decay", 380.0f },        { "body_detune", 10.0f },     { "body_level", 0.0f },
    { "body_pitch_env", 22.0f },     { "body_pitch_time", 10.0f }, { "body_shape", 0.9f },
    { "body_tune", 262.0f },         { "buzz_amount", 65.0f },     { "buzz_decay", 260.0f },
    { "buzz_sens", -32.0f },         { "buzz_tension", 0.8f },     { "drive", 65.0f },
    { "eq_presence_freq", 3000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 30.0f },
    { "out_level", -9.5f },          { "room_mix", 45.0f },        { "room_predelay", 45.0f },
    { "room_size", 0.9f },           { "stick_decay", 2.0f },      { "stick_level", -4.0f },
    { "stick_snap", 0.9f },          { "trans_attack", 40.0f },    { "velocity_curve", 0.35f },
    { "wires_attack", 0.2f },        { "wires_decay", 260.0f },    { "wires_level", -3.0f },
    { "wires_tone", 0.8f },
};

// 97 INDUSTRIAL / CHAIN
const FactoryPresetValue kRow97[] {
    { "body_decay", 180.0f },        { "body_detune", 10.0f },     { "body_level", 0.0f },
    { "body_pitch_env", 22.0f },     { "body_pitch_time", 10.0f }, { "body_shape", 0.7f },
    { "body_tune", 230.0f },         { "buzz_amount", 95.0f },     { "buzz_decay", 600.0f },
    { "buzz_sens", -32.0f },         { "buzz_tension", 0.35f },    { "drive", 45.0f },
    { "eq_presence_freq", 3000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 30.0f },
    { "out_level", -7.35f },         { "room_mix", 18.0f },        { "room_size", 0.5f },
    { "stick_decay", 2.0f },         { "stick_level", -2.0f },     { "stick_snap", 0.9f },
    { "trans_attack", 40.0f },       { "velocity_curve", 0.35f },  { "wires_attack", 0.2f },
    { "wires_decay", 400.0f },       { "wires_level", -10.0f },    { "wires_tone", 0.8f },
};

// 98 INDUSTRIAL / SHEET GATE
const FactoryPresetValue kRow98[] {
    { "body_decay", 180.0f },        { "body_detune", 11.0f },     { "body_level", 0.0f },
    { "body_pitch_env", 22.0f },     { "body_pitch_time", 10.0f }, { "body_shape", 0.8f },
    { "body_tune", 286.0f },         { "buzz_amount", 65.0f },     { "buzz_decay", 260.0f },
    { "buzz_sens", -32.0f },         { "buzz_tension", 1.0f },     { "drive", 65.0f },
    { "eq_presence_freq", 3000.0f }, { "eq_presence_gain", 3.0f }, { "flux", 30.0f },
    { "out_level", -5.97f },         { "room_mix", 45.0f },        { "room_size", 0.58f },
    { "stick_decay", 2.0f },         { "stick_level", -4.0f },     { "stick_snap", 0.9f },
    { "trans_attack", 40.0f },       { "trans_sustain", -85.0f },  { "velocity_curve", 0.35f },
    { "wires_attack", 0.2f },        { "wires_decay", 260.0f },    { "wires_level", -3.0f },
    { "wires_tone", 0.8f },
};

// 99 INDUSTRIAL / RUST
const FactoryPresetValue kRow99[] {
    { "body_decay", 180.0f },
    { "body_detune", 10.0f },
    { "body_level", -4.0f },
    { "body_pitch_env", 22.0f },
    { "body_pitch_time", 10.0f },
    { "body_shape", 0.5f },
    { "body_tune", 240.0f },
    { "buzz_amount", 75.0f },
    { "buzz_decay", 350.0f },
    { "buzz_sens", -32.0f },
    { "buzz_tension", 0.25f },
    { "drive", 45.0f },
    { "eq_presence_freq", 3000.0f },
    { "eq_presence_gain", 3.0f },
    { "eq_tilt", 3.0f },
    { "flux", 30.0f },
    { "out_level", -5.43f },
    { "room_mix", 12.0f },
    { "room_size", 0.35f },
    { "stick_decay", 2.0f },
    { "stick_level", -4.0f },
    { "stick_snap", 0.9f },
    { "trans_attack", 40.0f },
    { "velocity_curve", 0.35f },
    { "wear", 80.0f },
    { "wear_span", 8.0f },
    { "wires_attack", 0.2f },
    { "wires_decay", 260.0f },
    { "wires_level", -3.0f },
    { "wires_tone", 0.4f },
};

template <std::size_t N>
constexpr FactoryPreset row (const char* name, const FactoryPresetValue (&values)[N])
{
    return { name, values, (int) N };
}

const std::array<FactoryPreset, kNumFactoryPresets> kFactoryPresets {
    row ("TECHNO / CLICKER", kRow00),
    row ("TECHNO / BUNKER", kRow01),
    row ("TECHNO / CONCRETE", kRow02),
    row ("TECHNO / STATIC", kRow03),
    row ("TECHNO / GHOST CELL", kRow04),
    row ("TECHNO / PISTON", kRow05),
    row ("TECHNO / LOOP HALL", kRow06),
    row ("TECHNO / MODULAR", kRow07),
    row ("TECHNO / GATE 909", kRow08),
    row ("TECHNO / STEEL PLATE", kRow09),
    row ("HOUSE / PAPER", kRow10),
    row ("HOUSE / DEEP DECK", kRow11),
    row ("HOUSE / JACK", kRow12),
    row ("HOUSE / BRUSH", kRow13),
    row ("HOUSE / SHUFFLE", kRow14),
    row ("HOUSE / GARAGE", kRow15),
    row ("HOUSE / LOFT", kRow16),
    row ("HOUSE / DISCO RIM", kRow17),
    row ("HOUSE / GATED CLAP", kRow18),
    row ("HOUSE / SUNSET", kRow19),
    row ("POP / CLEAN CUT", kRow20),
    row ("POP / BALLAD", kRow21),
    row ("POP / TOP LINE", kRow22),
    row ("POP / TAPE HISS", kRow23),
    row ("POP / SOFT ROLL", kRow24),
    row ("POP / GLOSS", kRow25),
    row ("POP / STUDIO A", kRow26),
    row ("POP / CHORUS LIFT", kRow27),
    row ("POP / BIG GATE", kRow28),
    row ("POP / RADIO", kRow29),
    row ("FUTURE BASS / PRISM", kRow30),
    row ("FUTURE BASS / SUB SNARE", kRow31),
    row ("FUTURE BASS / SNAP EDGE", kRow32),
    row ("FUTURE BASS / VAPOR", kRow33),
    row ("FUTURE BASS / CANDY ROLL", kRow34),
    row ("FUTURE BASS / SUPERSAW", kRow35),
    row ("FUTURE BASS / SKYLINE", kRow36),
    row ("FUTURE BASS / PITCH RISER", kRow37),
    row ("FUTURE BASS / GLASS GATE", kRow38),
    row ("FUTURE BASS / CHIME", kRow39),
    row ("TRAP / TIN TOP", kRow40),
    row ("TRAP / LOW RIM", kRow41),
    row ("TRAP / RIMSHOT", kRow42),
    row ("TRAP / SIZZLE", kRow43),
    row ("TRAP / ROLL", kRow44),
    row ("TRAP / SOUTH DRIVE", kRow45),
    row ("TRAP / 808 ROOM", kRow46),
    row ("TRAP / TRIPLET", kRow47),
    row ("TRAP / CLAP GATE", kRow48),
    row ("TRAP / GLOCK EDGE", kRow49),
    row ("DNB / CHOP", kRow50),
    row ("DNB / DEEP STEP", kRow51),
    row ("DNB / BREAKBEAT", kRow52),
    row ("DNB / AMEN", kRow53),
    row ("DNB / GHOST ROLL", kRow54),
    row ("DNB / JUNGLE", kRow55),
    row ("DNB / SUB ROOM", kRow56),
    row ("DNB / TWO STEP", kRow57),
    row ("DNB / STEP GATE", kRow58),
    row ("DNB / LIQUID", kRow59),
    row ("LOFI / MUFFLE", kRow60),
    row ("LOFI / OLD SKIN", kRow61),
    row ("LOFI / DUSTY", kRow62),
    row ("LOFI / RAIN", kRow63),
    row ("LOFI / SLEEPY", kRow64),
    row ("LOFI / CASSETTE", kRow65),
    row ("LOFI / ATTIC", kRow66),
    row ("LOFI / BROWN TAPE", kRow67),
    row ("LOFI / BEDROOM", kRow68),
    row ("LOFI / VINYL", kRow69),
    row ("ROCK / CRACK", kRow70),
    row ("ROCK / DEEP SHELL", kRow71),
    row ("ROCK / BACKBEAT", kRow72),
    row ("ROCK / BRUSHES", kRow73),
    row ("ROCK / TOM SIDE", kRow74),
    row ("ROCK / POWER", kRow75),
    row ("ROCK / ARENA", kRow76),
    row ("ROCK / LIVE FLOOR", kRow77),
    row ("ROCK / GATED 80s", kRow78),
    row ("ROCK / STADIUM", kRow79),
    row ("CINEMATIC / DUSK", kRow80),
    row ("CINEMATIC / DEEP FIELD", kRow81),
    row ("CINEMATIC / IMPACT", kRow82),
    row ("CINEMATIC / WIND", kRow83),
    row ("CINEMATIC / DISTANT", kRow84),
    row ("CINEMATIC / TRAILER HIT", kRow85),
    row ("CINEMATIC / CATHEDRAL", kRow86),
    row ("CINEMATIC / SLOW BUILD", kRow87),
    row ("CINEMATIC / LONG GATE", kRow88),
    row ("CINEMATIC / LIGHT FALL", kRow89),
    row ("INDUSTRIAL / SPARK", kRow90),
    row ("INDUSTRIAL / FURNACE", kRow91),
    row ("INDUSTRIAL / HAMMER", kRow92),
    row ("INDUSTRIAL / SCRAP", kRow93),
    row ("INDUSTRIAL / CORROSION", kRow94),
    row ("INDUSTRIAL / GRINDER", kRow95),
    row ("INDUSTRIAL / PIPE HALL", kRow96),
    row ("INDUSTRIAL / CHAIN", kRow97),
    row ("INDUSTRIAL / SHEET GATE", kRow98),
    row ("INDUSTRIAL / RUST", kRow99),
};

} // namespace

const std::array<FactoryPreset, kNumFactoryPresets>& factoryPresets() noexcept
{
    return kFactoryPresets;
}
} // namespace kv
