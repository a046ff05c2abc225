#pragma once

#include <chrono>
#include <ostream>

namespace kv::render
{
// A one-line bar on a terminal for renders that take longer than a second;
// nothing at all when the stream is not a terminal.
class ProgressBar
{
public:
    ProgressBar (std::ostream& stream, bool streamIsTerminal);

    void update (double fraction);
    void clear();

private:
    using Clock = std::chrono::steady_clock;
    static double seconds (Clock::duration d) { return std::chrono::duration<double> (d).count(); }

    std::ostream& out;
    bool isTerminal;
    Clock::time_point start, lastDraw;
    bool shown = false;
};
} // namespace kv::render
