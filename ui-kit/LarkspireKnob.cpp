/*
 * A rotary slider with its own value read-out, accent colour and arc origin, painted by
 * drawHardwareKnob. Double-clicking puts a text editor in the parent over the knob; Return, focus
 * loss or a click anywhere else commits it, and Escape or the destructor discards it, all through
 * finishEditing. While the editor is open, a desktop-wide listener watches for clicks outside it.
 * Keys move the value by a share of the knob's travel, not of its raw range.
 */
#include "ui-kit/LarkspireKnob.h"

#include "ui-kit/LarkspireTheme.h"

#include <cmath>

namespace
{
// Prints no decimal point: 2.5 gives "3", -2.5 gives "-3".
juce::String wholeNumber (double value)
{
    // Halves round away from zero, the way people round by hand.
    return juce::String (static_cast<juce::int64> (std::round (value)));
}

// A whole number when the value is within 0.05 of an integer, else one
// decimal; the knob's plain read-out and the value editor's initial text.
juce::String plainNumber (double value)
{
    // 2.96 lies 0.04 from 3 and prints "3"; 2.94 lies 0.06 away and prints "2.9".
    constexpr double integerTolerance = 0.05;

    if (std::abs (value - std::round (value)) <= integerTolerance)
        return wholeNumber (value);

    return juce::String (value, 1);
}

// Smaller ranges are treated as empty, so a percentage never divides by
// (almost) zero.
constexpr double emptyRange = 1e-9;

constexpr float pi = juce::MathConstants<float>::pi;
} // namespace

//==============================================================================
LarkspireKnob::LarkspireKnob (int accentKindToUse, int valueFormatToUse)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox), accentKind (accentKindToUse),
      valueFormat (valueFormatToUse)
{
    // Read-only and zero-sized: the knob draws its value itself and edits it through its own
    // pop-up editor.
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    // A 270-degree sweep from 7:30 to 4:30 on a clock face.
    setRotaryParameters (1.25f * pi, 2.75f * pi, true);
}

LarkspireKnob::~LarkspireKnob()
{
    // An editor left open would keep callbacks into this knob alive in the
    // parent; close it without taking its text.
    finishEditing (false);
}

juce::Colour LarkspireKnob::getColourForAccentKind (int kind)
{
    // Unknown kinds fall through to the default colour.
    switch (kind)
    {
        case accentAmber:
            return juce::Colour (0xfff5a623);
        case accentCyan:
            return juce::Colour (0xff36d6e7);
        case accentSlate:
            return juce::Colour (0xff94a3b8);
        case accentViolet:
            return juce::Colour (0xffa78bfa);
        case accentTeal:
            return juce::Colour (0xff2dd4bf);
        case accentDimSlate:
            return juce::Colour (0xff4a6070);
        default:
            return juce::Colour (0xffc5f536); // lime
    }
}

void LarkspireKnob::setAccentColour (juce::Colour colour)
{
    accentColour = colour;
    repaint();
}

juce::Colour LarkspireKnob::getAccentColour() const
{
    // Alpha 0 means unset, so setAccentColour with a fully transparent colour restores the accent
    // kind's colour.
    return accentColour.getAlpha() != 0 ? accentColour : getColourForAccentKind (accentKind);
}

void LarkspireKnob::setArcOrigin (int origin)
{
    // Read by drawHardwareKnob to pick where the value arc starts.
    arcOrigin = origin;
    repaint();
}

//==============================================================================
juce::String LarkspireKnob::getValueText() const
{
    // A caller-supplied formatter takes precedence over the knob's format.
    if (valueToText)
        return valueToText (getValue());

    return formatValue (valueFormat, getValue(), getMinimum(), getMaximum());
}

juce::String LarkspireKnob::formatValue (int format, double v, double rangeMin, double rangeMax)
{
    switch (format)
    {
        case formatPlain:
            return plainNumber (v);
        case formatMilliseconds:
            return wholeNumber (v) + " ms";
        case formatPercent:
            return wholeNumber (v) + " %";
        case formatDecibels:
            // Only positive values get "+": 3 gives "+3.0 dB", 0 gives "0.0 dB".
            return (v > 0.0 ? "+" : "") + juce::String (v, 1) + " dB";
        case formatHertz:
            // Low frequencies keep two decimals: 4.5 gives "4.50 Hz", 440.4 gives "440 Hz".
            return (v >= 10.0 ? wholeNumber (v) : juce::String (v, 2)) + " Hz";
        case formatTwoDecimals:
            return juce::String (v, 2);

        case formatNoteValue:
        {
            static const char* const names[] = { "1/1", "1/2", "1/4D", "1/4", "1/8D", "1/8", "1/8T", "1/16", "1/16T" };
            // Clamped to the nine names, so 2.6 rounds to index 3 ("1/4") and anything past 8
            // shows "1/16T".
            const auto index = juce::jlimit (0.0, 8.0, std::round (v));
            return names[static_cast<int> (index)];
        }

        case formatRangePercent:
        {
            const auto range = rangeMax - rangeMin;
            // Position within the range: min 20, max 220, value 70 gives "25%"; a range narrower
            // than emptyRange shows "0%".
            const auto percent = range > emptyRange ? (v - rangeMin) / range * 100.0 : 0.0;
            return wholeNumber (percent) + "%";
        }

        case formatSignedPercent:
        {
            double percent = 0.0;

            // Each side scales against its own end: with range -12 to 24, 6 gives "+25%" and -3
            // gives "-25%"; -0.4 rounds to zero and prints "0%".
            if (v >= 0.0 && rangeMax > emptyRange)
                percent = v / rangeMax * 100.0;
            else if (v < 0.0 && rangeMin < -emptyRange)
                percent = v / std::abs (rangeMin) * 100.0;

            const auto rounded = std::round (percent);
            return (rounded >= 1.0 ? "+" : "") + wholeNumber (rounded) + "%";
        }

        default:
            return juce::String (v, 1);
    }
}

//==============================================================================
void LarkspireKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    auto* parent = getParentComponent();

    // The editor needs an enabled parent to live in, and a second double-click while editing does
    // nothing.
    if (editing || !isEnabled() || parent == nullptr || !parent->isEnabled())
        return;

    auto editor = std::make_unique<juce::TextEditor>();

    // Colours and font first: the text editor applies them to text as it is added.
    editor->setFont (LarkspireTheme::monoFont (12.0f));
    editor->setJustification (juce::Justification::centred);
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff1e1e28));
    editor->setColour (juce::TextEditor::textColourId, juce::Colours::white.withAlpha (static_cast<juce::uint8> (230)));
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff3a3a50));
    editor->setColour (juce::TextEditor::focusedOutlineColourId, getAccentColour());
    editor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff3a3a50));
    // Starts with the same text the plain read-out shows, all selected so typing replaces it.
    editor->setText (plainNumber (getValue()), false);
    editor->selectAll();

    // At least wide enough for a few digits, centred on the knob.
    constexpr int minimumWidth = 54, height = 20;
    const auto width = juce::jmax (getWidth(), minimumWidth);
    // Bounds are in the parent's coordinates: a 40-wide knob at x 100 gets a 54-wide editor at x
    // 93.
    editor->setBounds (getX() + getWidth() / 2 - width / 2, getY() + getHeight() / 2 - height / 2, width, height);

    // Return and focus loss keep the typed text; Escape drops it.
    editor->onReturnKey = [this] { finishEditing (true); };
    editor->onEscapeKey = [this] { finishEditing (false); };
    editor->onFocusLost = [this] { finishEditing (true); };

    editing = true;
    valueEditor = std::move (editor);
    // A child of the parent rather than of the knob, so it may be wider than the knob.
    parent->addAndMakeVisible (*valueEditor);
    valueEditor->grabKeyboardFocus();

    clickListener.owner = this;
    clickListener.editor = valueEditor.get();
    // Catches clicks outside the editor anywhere on the desktop; finishEditing removes it.
    juce::Desktop::getInstance().addGlobalMouseListener (&clickListener);
}

void LarkspireKnob::finishEditing (bool commit)
{
    // Makes repeated calls harmless: the destructor, the listener and the editor's callbacks may
    // each arrive after editing ended.
    if (valueEditor == nullptr)
        return;

    editing = false;
    juce::Desktop::getInstance().removeGlobalMouseListener (&clickListener);
    clickListener.owner = nullptr;
    clickListener.editor = nullptr;

    // Detached first: removing the editor below takes its focus away, which
    // must not finish a second time.
    valueEditor->onReturnKey = nullptr;
    valueEditor->onEscapeKey = nullptr;
    valueEditor->onFocusLost = nullptr;

    if (commit)
    {
        // Text that does not start with a number reads as 0; "nan" is the one
        // such text the parser would turn into a non-number.
        auto typed = valueEditor->getText().getDoubleValue();

        if (std::isnan (typed))
            typed = 0.0;

        // Clamped, so with range 0 to 100 typing "150" sets 100 and "abc" sets 0; async
        // notification keeps listeners out of the editor callback that may be running.
        setValue (juce::jlimit (getMinimum(), getMaximum(), typed), juce::sendNotificationAsync);
    }

    // We may be inside one of the editor's own callbacks, so it is deleted
    // later. Should the message never be delivered, dropping it still deletes
    // the editor.
    std::shared_ptr<juce::TextEditor> finished (valueEditor.release());

    // Taken off screen now, though deletion waits.
    if (auto* parent = finished->getParentComponent())
        parent->removeChildComponent (finished.get());

    // The lambda holds the last owner; resetting it on the message thread deletes the editor.
    juce::MessageManager::callAsync ([finished]() mutable { finished.reset(); });
}

void LarkspireKnob::GlobalClickListener::mouseDown (const juce::MouseEvent& e)
{
    if (owner == nullptr || editor == nullptr)
        return;

    // Clicks on the editor or anything inside it leave it open.
    for (auto* c = e.originalComponent; c != nullptr; c = c->getParentComponent())
        if (c == editor)
            return;

    owner->finishEditing (true);
}

//==============================================================================
LarkspireHardwareKnob::LarkspireHardwareKnob (int accentKindToUse, int valueFormatToUse)
    : LarkspireKnob (accentKindToUse, valueFormatToUse)
{
}

void LarkspireHardwareKnob::paint (juce::Graphics& g)
{
    // The drawing is a free function so other components can draw the same knob with their own
    // bounds and style.
    drawHardwareKnob (g, *this, getLocalBounds().toFloat(), style);
}

void drawHardwareKnob (juce::Graphics& g, LarkspireKnob& knob, juce::Rectangle<float> bounds,
                       const LarkspireHardwareKnob::Style& style)
{
    // Half the smaller side less the margin: 60 by 48 with margin 4 gives 20.
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f - style.margin;

    // Below this the cap, pointer and text no longer fit.
    constexpr float smallestRadius = 8.0f;

    // Written negated so a NaN radius also draws nothing.
    if (!(radius >= smallestRadius))
        return;

    const auto centre = bounds.getCentre();
    const auto rotary = knob.getRotaryParameters();
    const auto start = rotary.startAngleRadians;
    const auto end = rotary.endAngleRadians;
    const juce::PathStrokeType arcStroke (style.arcThickness, juce::PathStrokeType::curved,
                                          juce::PathStrokeType::rounded);

    auto strokeArc = [&] (float from, float to, juce::Colour colour) {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        g.setColour (colour);
        g.strokePath (arc, arcStroke);
    };

    const bool enabled = knob.isEnabled();
    strokeArc (start, end, enabled ? style.track : style.trackDisabled);

    const auto capRadius = radius * style.capSize;
    const auto cap = juce::Rectangle<float> (2.0f * capRadius, 2.0f * capRadius).withCentre (centre);

    // A disabled knob shows only the track and a flat cap: no value arc, pointer or text.
    if (!enabled)
    {
        g.setColour (style.capDisabled);
        g.fillEllipse (cap);
        g.setColour (style.capOutlineDisabled);
        g.drawEllipse (cap, 1.0f);
        return;
    }

    const auto lo = knob.getMinimum();
    const auto hi = knob.getMaximum();
    auto angleOf = [&] (double value) {
        // Going through valueToProportionOfLength puts the value where the slider's skew puts it,
        // and clamping keeps off-range values on the sweep.
        const auto proportion = knob.valueToProportionOfLength (juce::jlimit (lo, hi, value));
        return start + static_cast<float> (proportion) * (end - start);
    };

    const auto valueAngle = angleOf (knob.getValue());

    float originAngle = start;

    switch (knob.getArcOrigin())
    {
        case LarkspireKnob::arcFromStart:
            originAngle = start;
            break;
        case LarkspireKnob::arcFromZero:
            originAngle = angleOf (0.0);
            break;
        default:
            // By default a range that goes below zero lights from zero, so -12 to 12 fills from
            // the middle; others fill from the start.
            originAngle = lo < 0.0 ? angleOf (0.0) : start;
            break;
    }

    // No arc when the value sits on the origin, where round caps would leave a dot.
    if (std::abs (valueAngle - originAngle) > 0.0001f)
        strokeArc (juce::jmin (valueAngle, originAngle), juce::jmax (valueAngle, originAngle), knob.getAccentColour());

    // Lit from the upper left.
    g.setGradientFill (juce::ColourGradient (style.capLight, centre.x - 0.2f * capRadius, centre.y - 0.3f * capRadius,
                                             style.capDark, centre.x + 0.8f * capRadius, centre.y + 0.8f * capRadius,
                                             true));
    g.fillEllipse (cap);
    g.setColour (style.capOutline);
    g.drawEllipse (cap, 1.0f);

    // The pointer sits on the cap's rim, leaving the middle to the value text.
    const auto pointAt = [&] (float r) {
        // Angles run clockwise from twelve o'clock and screen y grows downward, hence sine for x
        // and minus cosine for y.
        return juce::Point<float> (centre.x + std::sin (valueAngle) * r, centre.y - std::cos (valueAngle) * r);
    };
    g.setColour (style.pointer);
    g.drawLine (juce::Line<float> (pointAt (0.55f * radius), pointAt (0.72f * radius)), 2.4f);

    // Never below 12 so small knobs keep readable text.
    const auto textHeight = juce::jmax (radius * style.textSize, 12.0f);
    g.setFont (LarkspireTheme::monoFont (textHeight));
    g.setColour (style.valueText);
    g.drawText (knob.getValueText(), juce::Rectangle<float> (1.3f * capRadius, 1.3f * textHeight).withCentre (centre),
                juce::Justification::centred, false);
}

//==============================================================================
bool LarkspireKnob::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto range = getRange();
    const auto interval = getInterval();
    const auto onStep = [&] (double v) {
        // Snaps to the interval grid counted from the range start: start 0, interval 0.5 turns 1.3
        // into 1.5; with no interval the value passes through.
        return interval > 0.0 ? range.getStart() + interval * std::round ((v - range.getStart()) / interval) : v;
    };

    if (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    {
        setValue (code == juce::KeyPress::homeKey ? range.getStart() : range.getEnd(), juce::sendNotificationSync);
        return true;
    }

    double direction = 0.0;
    // Shift gives the fine step; Page Up and Page Down override it with the page step.
    double step = key.getModifiers().isShiftDown() ? kFineKeyStep : kKeyStep;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        direction = 1.0;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        direction = -1.0;
    else if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
    {
        direction = code == juce::KeyPress::pageUpKey ? 1.0 : -1.0;
        step = kPageKeyStep;
    }

    // Other keys, and arrows with Command or Alt, return false so the parent can handle them.
    if (direction == 0.0 || key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
        return false;

    // Steps along the knob's travel, so a skewed range (times, frequencies)
    // moves as evenly under the keys as under the mouse.
    const auto before = getValue();
    const auto proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (before) + direction * step);
    // snapValue and the grid round the moved value, which can land back on the current one when
    // the proportional step is under half an interval.
    auto target = onStep (snapValue (proportionOfLengthToValue (proportion), notDragging));

    // A stepped parameter (whole numbers, note values) always moves one step.
    if (target == before && interval > 0.0)
        target = onStep (before + direction * interval);

    // Clamped again because a step by the interval can pass either end of the range.
    setValue (juce::jlimit (range.getStart(), range.getEnd(), target), juce::sendNotificationSync);
    return true;
}
