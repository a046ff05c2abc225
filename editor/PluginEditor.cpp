#include "editor/PluginEditor.h"

#include "core/PluginProcessor.h"

namespace
{
const juce::Colour kBackground { 0xff15171a };
}

KestrivaneAudioProcessorEditor::KestrivaneAudioProcessorEditor (KestrivaneAudioProcessor& p)
    : AudioProcessorEditor (p), processor (p)
{
    setResizable (false, false);
    setSize (kWidth, kHeight);
}

KestrivaneAudioProcessorEditor::~KestrivaneAudioProcessorEditor() = default;

void KestrivaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (kBackground);
}
