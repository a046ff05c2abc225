#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The size the user gives the plug-in window, as a percentage of its
// 1200 x 750 canvas. It belongs to the user, not to a project or a preset:
// one small file in the user's application-data folder, shared by every
// instance and kept across restarts.
namespace WindowScale
{
// The sizes offered, smallest first; 100 is the default.
constexpr std::array<int, 5> kChoices { 75, 100, 125, 150, 200 };
constexpr int kDefaultPercent = 100;

bool isChoice (int percent) noexcept;

// <application data>/Kestrivane/window.settings; its whole content is one
// line such as "scale=150".
juce::File settingsFile();

// The stored size, or 100 when the file is missing, too large, damaged or
// names a size that is not offered.
int loadPercent();

// Stores a size that is offered (anything else is refused): written to a
// temporary file beside the settings file, which then replaces it, so a
// crash or a second instance never sees half a file.
bool savePercent (int percent);
} // namespace WindowScale
