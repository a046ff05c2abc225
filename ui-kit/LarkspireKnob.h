#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// A rotary knob that shows its value as text, colours its value arc by an
// accent kind and lets the user type a value after a double-click. Dragging,
// the mouse wheel and Alt-click-to-default are the framework slider's.
class LarkspireKnob : public juce::Slider
{
public:
    // Accent kinds select the value-arc colour.
    enum AccentKind
    {
        accentLime = 0, // also used for any unknown kind
        accentAmber = 1,
        accentCyan = 2,
        accentSlate = 3,
        accentViolet = 4,
        accentTeal = 5,
        accentDimSlate = 6
    };

    // Value formats select the value text.
    enum ValueFormat
    {
        formatPlain = 0, // whole number near integers, else one decimal
        formatMilliseconds = 1,
        formatPercent = 2,
        formatDecibels = 3,
        formatHertz = 4,
        formatTwoDecimals = 5,
        formatNoteValue = 6, // 0..8 -> "1/1" .. "1/16T"
        formatRangePercent = 7,
        formatSignedPercent = 8
    };

    // Where the value arc starts.
    enum ArcOrigin
    {
        arcFromZeroIfBipolar = 0, // from the value 0 when the range goes below 0, else from the track's start
        arcFromStart = 1,
        arcFromZero = 2
    };

    LarkspireKnob (int accentKind, int valueFormat);
    ~LarkspireKnob() override;

    // Keyboard, once the knob has the focus (Tab; a click does not take it,
    // so a host's shortcuts keep working): Up/Right and Down/Left move by a
    // hundredth of the travel, a thousandth with Shift, Page Up/Down by a
    // tenth; Home and End go to the ends. Every step moves at least one of
    // the parameter's own steps.
    bool keyPressed (const juce::KeyPress&) override;
    static constexpr double kKeyStep = 0.01;
    static constexpr double kFineKeyStep = 0.001;
    static constexpr double kPageKeyStep = 0.1;

    // Replaces the accent kind's colour while its alpha is not 0.
    void setAccentColour (juce::Colour);
    juce::Colour getAccentColour() const;
    static juce::Colour getColourForAccentKind (int accentKind);

    void setArcOrigin (int origin);
    int getArcOrigin() const noexcept { return arcOrigin; }

    int getAccentKind() const noexcept { return accentKind; }
    int getValueFormat() const noexcept { return valueFormat; }

    // The text shown in the knob: valueToText when set, else the value format.
    juce::String getValueText() const;
    static juce::String formatValue (int valueFormat, double value, double rangeMin, double rangeMax);

    // When set, gives the value text instead of the value format.
    std::function<juce::String (double)> valueToText;

    bool isEditing() const noexcept { return editing; }
    juce::TextEditor* getValueEditor() const noexcept { return valueEditor.get(); }

    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    // Closes the value editor when the user clicks anywhere outside it.
    class GlobalClickListener final : public juce::MouseListener
    {
    public:
        void mouseDown (const juce::MouseEvent&) override;

        LarkspireKnob* owner = nullptr;
        juce::TextEditor* editor = nullptr;
    };

    void finishEditing (bool commit);

    const int accentKind;
    const int valueFormat;
    juce::Colour accentColour { 0x00000000 };
    int arcOrigin = arcFromZeroIfBipolar;
    bool editing = false;
    std::unique_ptr<juce::TextEditor> valueEditor;
    GlobalClickListener clickListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarkspireKnob)
};

// The knob as a machined control: a track, a value arc, a shaded cap with a
// pointer and the value text in the middle.
class LarkspireHardwareKnob : public LarkspireKnob
{
public:
    struct Style
    {
        juce::Colour track { 0xff26303b };
        juce::Colour trackDisabled { 0xff1f262f };
        juce::Colour capLight { 0xff2a323c };
        juce::Colour capDark { 0xff141a21 };
        juce::Colour capOutline { 0xff3a4450 };
        juce::Colour capDisabled { 0xff12171d };
        juce::Colour capOutlineDisabled { 0xff262e38 };
        juce::Colour pointer { 0xffe8e8e8 };
        juce::Colour valueText { 0xffe8e8e8 };
        float arcThickness = 6.0f;
        float margin = 8.0f;    // between the bounds and the arc's centre line
        float capSize = 0.78f;  // cap radius as a fraction of the arc radius
        float textSize = 0.42f; // value-text height as a fraction of the arc radius
    };

    LarkspireHardwareKnob (int accentKind, int valueFormat);

    void paint (juce::Graphics&) override;

    Style style;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarkspireHardwareKnob)
};

// Draws a knob as a hardware knob into the given bounds; draws nothing when the
// bounds leave too little room for a readable knob.
void drawHardwareKnob (juce::Graphics&, LarkspireKnob&, juce::Rectangle<float> bounds,
                       const LarkspireHardwareKnob::Style&);
