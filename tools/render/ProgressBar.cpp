#include "tools/render/ProgressBar.h"

#include <juce_core/juce_core.h>

#include <string>

namespace kv::render
{
namespace
{
constexpr double kProgressDelaySeconds = 1.0;
} // namespace

ProgressBar::ProgressBar (std::ostream& stream, bool streamIsTerminal)
    : out (stream), isTerminal (streamIsTerminal), start (Clock::now()), lastDraw (start)
{
}

void ProgressBar::update (double fraction)
{
    if (!isTerminal)
        return;
    const auto now = Clock::now();
    if (seconds (now - start) < kProgressDelaySeconds || (shown && seconds (now - lastDraw) < 0.1))
        return;

    constexpr int kWidth = 40;
    const int filled = juce::jlimit (0, kWidth, (int) (fraction * kWidth));
    out << "\rrendering [" << std::string ((size_t) filled, '#') << std::string ((size_t) (kWidth - filled), '.')
        << "] " << juce::String ((int) (fraction * 100.0)).paddedLeft (' ', 3) << "%" << std::flush;
    shown = true;
    lastDraw = now;
}

void ProgressBar::clear()
{
    if (shown)
        out << '\r' << std::string (60, ' ') << '\r' << std::flush;
    shown = false;
}
} // namespace kv::render
