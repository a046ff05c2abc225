#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/WaveformColumns.h"

class KestrivaneAudioProcessor;
class KestrivaneAudioProcessorEditor;

// The SAMPLE section's drop area: the loaded sample's waveform with its name,
// the skipped start region, the playback position and the three-second mark;
// an invitation to drop a file while empty. Files dropped here go to the
// editor, which loads them.
class KvWaveDisplay : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    KvWaveDisplay (KestrivaneAudioProcessorEditor&, KestrivaneAudioProcessor&);

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isDragHovering() const noexcept { return dragHover; }

private:
    void paintWaveform (juce::Graphics&, int width, int height);

    KestrivaneAudioProcessorEditor& editor;
    KestrivaneAudioProcessor& processor;
    bool dragHover = false;

    // The picture of a payload is the same on every repaint: keep its columns.
    kv::WaveformColumnCache columns;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KvWaveDisplay)
};
