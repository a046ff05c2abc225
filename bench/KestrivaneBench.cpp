// Speed of the instrument as a DAW would drive it, every figure a ratio to
// real time: seconds of audio processed per second of CPU time (the
// "x_realtime" counters). Run all scenarios side by side in one process:
//
//   build/bench/kestrivane_bench
//
// Scenarios (48 kHz, host blocks of 64 and 512 frames):
//   Idle        no hits: what an idle instance costs a session
//   SingleHits  one hit at a time (a hit a second, each dying out first)
//   Dense       32nd notes at 174 BPM with every stage busy: body, wires,
//               stick, a 3-second stereo sample, buzz, drive, EQ and room,
//               so all 8 voices sound at once and every hit steals one
//   RenderTool  kestrivane-render's render of its demo groove
//   WorstBlock  one 60-second dense render in 64-frame blocks: the slowest
//               processBlock as a percentage of its 1.33 ms deadline
//
// "allocations" and "locks" count heap allocations and mutex locks made inside
// processBlock (audio-thread hygiene); they read -1 in builds that cannot
// count them (sanitizer builds, or builds without the test support).

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "core/PluginProcessor.h"
#include "tools/render/RenderLoop.h"

#if KV_BENCH_COUNTS_ALLOCATIONS
#include "support/AllocationDetector.h"
#endif

namespace
{
constexpr double kRate = 48000.0;

// Counts what processBlock does besides audio while the instance lives.
struct HygieneCounter
{
    std::int64_t allocations = 0, locks = 0;
    bool available = false;

    template <typename Fn>
    void run (Fn&& fn)
    {
#if KV_BENCH_COUNTS_ALLOCATIONS
        if (kvtest::AudioThreadGuard::available())
        {
            kvtest::AudioThreadGuard guard;
            fn();
            allocations += (std::int64_t) (guard.allocations() + guard.frees());
            locks += (std::int64_t) guard.locks();
            available = true;
            return;
        }
#endif
        fn();
    }

    void report (benchmark::State& state) const
    {
        state.counters["allocations"] = available ? (double) allocations : -1.0;
        state.counters["locks"] = available ? (double) locks : -1.0;
    }
};

// A playing transport at a fixed tempo, advanced block by block like a host.
struct SteadyTransport : juce::AudioPlayHead
{
    double bpm = 174.0;
    std::int64_t sample = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition ((double) sample / kRate * bpm / 60.0);
        info.setTimeInSamples (sample);
        info.setIsPlaying (true);
        return info;
    }
};

// A 3-second stereo snare-like sample: a decaying tone under noise.
juce::File writeBenchSample()
{
    const auto file =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kestrivane-bench-sample.wav");
    file.deleteFile();
    const int frames = (int) (3.0 * kRate);
    juce::AudioBuffer<float> audio (2, frames);
    juce::Random random (7);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / kRate;
        const auto tone =
            (float) (0.5 * std::exp (-t * 1.5) * std::sin (2.0 * juce::MathConstants<double>::pi * 190.0 * t));
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, tone + (random.nextFloat() - 0.5f) * 0.3f * (float) std::exp (-t));
    }

    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), kRate, 2, 24, {}, 0));
    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
    }
    return file;
}

void setParam (KestrivaneAudioProcessor& p, const char* id, float value)
{
    auto* param = p.getParameterState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

enum class Pattern
{
    idle,
    singleHits,
    dense
};

// One instance and its host: blocks of a fixed size, note-ons on a grid.
class Session
{
public:
    Session (Pattern p, int blockSize) : pattern (p), block (2, blockSize)
    {
        processor.setPlayHead (&transport);
        if (pattern == Pattern::dense)
        {
            // Everything on: the sample layer, buzz, drive, EQ and room.
            static const auto sample = writeBenchSample();
            processor.prepareToPlay (kRate, blockSize);
            processor.loadSampleFile (sample);
            setParam (processor, "buzz_amount", 60.0f);
            setParam (processor, "drive", 40.0f);
            setParam (processor, "eq_tilt", 2.0f);
            setParam (processor, "eq_presence_gain", 4.0f);
            setParam (processor, "room_mix", 25.0f);
            setParam (processor, "trans_attack", 30.0f);
            setParam (processor, "trans_sustain", -20.0f);
        }
        processor.prepareToPlay (kRate, blockSize);
        midi.ensureSize (1024);

        // 32nd notes at 174 BPM, or one hit a second.
        notePeriod = pattern == Pattern::dense ? kRate * 60.0 / 174.0 / 8.0 : kRate;
    }

    // Processes one host block; returns the CPU time it took when asked.
    void processBlock (HygieneCounter& hygiene)
    {
        const int n = block.getNumSamples();
        midi.clear();
        if (pattern != Pattern::idle)
        {
            while (nextNoteTime() < (double) (position + n))
            {
                static constexpr juce::uint8 accents[] = { 120, 40, 70, 45, 100, 38, 80, 52 };
                const int offset = (int) (nextNoteTime() - (double) position);
                midi.addEvent (juce::MidiMessage::noteOn (1, 38, accents[noteIndex % 8]), std::max (0, offset));
                ++noteIndex;
            }
        }
        transport.sample = position;
        hygiene.run ([&] { processor.processBlock (block, midi); });
        position += n;
    }

    std::int64_t hits() { return processor.getEngine().hitSequence.load(); }

private:
    double nextNoteTime() const { return std::floor ((double) noteIndex * notePeriod); }

    Pattern pattern;
    KestrivaneAudioProcessor processor;
    SteadyTransport transport;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    double notePeriod = kRate;
    std::int64_t position = 0, noteIndex = 0;
};

// One iteration processes one second of audio.
void runScenario (benchmark::State& state, Pattern pattern)
{
    const int blockSize = (int) state.range (0);
    Session session (pattern, blockSize);
    HygieneCounter hygiene;
    const int blocksPerSecond = (int) std::ceil (kRate / blockSize);

    double audioSeconds = 0.0;
    for (auto _ : state)
    {
        for (int b = 0; b < blocksPerSecond; ++b)
            session.processBlock (hygiene);
        audioSeconds += blocksPerSecond * blockSize / kRate;
    }

    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["hits"] = (double) session.hits();
    hygiene.report (state);
}

void Idle (benchmark::State& state)
{
    runScenario (state, Pattern::idle);
}
void SingleHits (benchmark::State& state)
{
    runScenario (state, Pattern::singleHits);
}
void Dense (benchmark::State& state)
{
    runScenario (state, Pattern::dense);
}

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// The slowest single block of a 60-second dense render, against the time a
// 64-frame block may take. Measured in thread CPU time, so preemption by
// other work on a shared machine does not count; the wall-clock worst is
// reported beside it. Blocks in which a hit starts are told apart from the
// others, since starting a voice is where spikes would come from.
void WorstBlock (benchmark::State& state)
{
    constexpr int kBlock = 64;
    const double deadline = kBlock / kRate;
    const int blocks = (int) (60.0 * kRate / kBlock);
    HygieneCounter hygiene;

    std::vector<double> cpu ((size_t) blocks);
    double worstHitBlock = 0.0, worstQuietBlock = 0.0, worstWall = 0.0, audioSeconds = 0.0;
    for (auto _ : state)
    {
        Session session (Pattern::dense, kBlock);
        for (int b = 0; b < blocks; ++b)
        {
            const auto hitsBefore = session.hits();
            const auto wallStart = std::chrono::steady_clock::now();
            const double cpuStart = threadCpuSeconds();
            session.processBlock (hygiene);
            cpu[(size_t) b] = threadCpuSeconds() - cpuStart;
            worstWall = std::max (worstWall,
                                  std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count());
            auto& worst = session.hits() != hitsBefore ? worstHitBlock : worstQuietBlock;
            worst = std::max (worst, cpu[(size_t) b]);
        }
        audioSeconds += blocks * kBlock / kRate;
    }

    const auto percentOfDeadline = [&] (double seconds) { return 100.0 * seconds / deadline; };
    double sum = 0.0;
    for (double t : cpu)
        sum += t;
    std::sort (cpu.begin(), cpu.end());

    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["worst_pct_of_deadline"] = percentOfDeadline (cpu.back());
    state.counters["worst_hit_block_pct"] = percentOfDeadline (worstHitBlock);
    state.counters["worst_quiet_block_pct"] = percentOfDeadline (worstQuietBlock);
    state.counters["p99.9_pct"] = percentOfDeadline (cpu[(size_t) (0.999 * (cpu.size() - 1))]);
    state.counters["mean_pct"] = percentOfDeadline (sum / (double) cpu.size());
    state.counters["worst_wall_pct"] = percentOfDeadline (worstWall);
    hygiene.report (state);
}

// The command-line tool's render of its demo groove, with its defaults.
void RenderTool (benchmark::State& state)
{
    const auto song = kv::render::demoGroove();
    kv::render::RenderSettings settings;
    settings.blockSize = (int) state.range (0);

    double audioSeconds = 0.0;
    for (auto _ : state)
    {
        KestrivaneAudioProcessor processor;
        const auto stats =
            kv::render::renderSong (processor, song, settings, [] (const float*, const float*, int) { return true; });
        audioSeconds += stats.lengthSeconds();
    }
    state.counters["x_realtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK (Idle)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (SingleHits)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (Dense)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (RenderTool)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (WorstBlock)->Iterations (1)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The processor's parameter state needs a message manager, as in a host.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
