#pragma once

#include <cstddef>
#include <cstdint>

// What a standard MIDI file holds, counted from its bytes before
// juce::MidiFile reads it.
//
// MidiFile keeps every event as a MidiMessage in a holder of its own, about
// 60 bytes each with the allocator's overhead, and the song built from it
// adds about as much again: a 60 MB file of ten million notes and their
// note-offs took 2.5 GB. The count needs no memory beyond the file's bytes
// and tells beforehand whether reading a file is affordable.
namespace kv::render
{
struct MidiEventCount
{
    std::int64_t events = 0;  // of every kind, meta events included
    std::int64_t noteOns = 0; // with a velocity above 0: the hits
};

// Walks the file as juce::MidiFile::readFrom does (the header, then one chunk
// a track, each track's events up to its end or to the first that does not
// parse), so the counts are those of the events it would keep.
MidiEventCount countMidiEvents (const void* data, std::size_t size);
} // namespace kv::render
