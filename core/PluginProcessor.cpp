#include "core/PluginProcessor.h"

#include "core/Parameters.h"
#include "editor/PluginEditor.h"

namespace
{
const juce::Identifier kStateType { "Parameters" };

// Hosts publish a program list whenever a plug-in has one program, and some
// validators refuse an unnamed one.
const juce::String kProgramName { "Default" };
} // namespace

KestrivaneAudioProcessor::KestrivaneAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, kStateType, kv::createParameterLayout()),
      engine (rawParams)
{
    rawParams = kv::makeRawParams (parameters);
}

KestrivaneAudioProcessor::~KestrivaneAudioProcessor()
{
    cancelPendingUpdate();
}

const juce::String KestrivaneAudioProcessor::getName() const { return "KESTRIVANE"; }

void KestrivaneAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const int latency = engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    if (latency != getLatencySamples())
        setLatencySamples (latency);

    for (auto& entry : samplesInUse)
        entry.store (nullptr, std::memory_order_relaxed);

    lastPreparedRate = sampleRate;
}

void KestrivaneAudioProcessor::releaseResources() {}

void KestrivaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    buffer.clear(); // a no-op when the buffer already marks itself clear

    const int blockLength = buffer.getNumSamples();
    auto* playHead = getPlayHead();
    kv::forEachChunk (blockLength, engine.chunkCapacity(), [&] (int start, int length) {
        if (engine.renderChunk (buffer, midi, start, length, playHead))
            triggerAsyncUpdate();
    });

    engine.advanceBlock (blockLength);

    for (int v = 0; v < kv::kNumVoices; ++v)
        samplesInUse[(size_t) v].store (engine.sampleInUse (v), std::memory_order_relaxed);

    // After the table: a reader that sees the new count also sees the table.
    audioBlockCounter.fetch_add (1, std::memory_order_release);
}

void KestrivaneAudioProcessor::handleAsyncUpdate()
{
    const int latency = engine.pendingLatency.load();
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

double KestrivaneAudioProcessor::getTailLengthSeconds() const { return kTailSeconds; }
bool KestrivaneAudioProcessor::acceptsMidi() const { return true; }
bool KestrivaneAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* KestrivaneAudioProcessor::createEditor()
{
    return new KestrivaneAudioProcessorEditor (*this);
}

bool KestrivaneAudioProcessor::hasEditor() const { return true; }
int KestrivaneAudioProcessor::getNumPrograms() { return 1; }
int KestrivaneAudioProcessor::getCurrentProgram() { return 0; }
void KestrivaneAudioProcessor::setCurrentProgram (int) {}

const juce::String KestrivaneAudioProcessor::getProgramName (int index)
{
    return index == 0 ? kProgramName : juce::String();
}

void KestrivaneAudioProcessor::changeProgramName (int, const juce::String&) {}

void KestrivaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void KestrivaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (kStateType))
        return;

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

bool KestrivaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainInputChannelSet().isDisabled();
}
