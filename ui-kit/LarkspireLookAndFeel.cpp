/*
 * Dark look-and-feel that fills the framework's colour ids from the theme palette and redraws text
 * buttons, toggle buttons, popup menus, combo boxes and linear sliders. A text button whose text
 * begins with the anticlockwise-arrow character gets a vector arrow in place of that glyph,
 * centred together with the rest of the text. Toggle buttons draw a framed box with a round
 * indicator that glows when on. Combo boxes draw a frame and a chevron that flips while open, and
 * popup items use the mono face with a tick dot and a sub-menu arrow.
 */
#include "ui-kit/LarkspireLookAndFeel.h"

#include "ui-kit/LarkspireTheme.h"

namespace
{
using namespace LarkspireTheme;

juce::Colour colour (juce::uint32 argb)
{
    return juce::Colour (argb);
}

// Shrinks a component's bounds by half a pixel so 1-pixel outlines are crisp.
juce::Rectangle<float> frameBox (int width, int height)
{
    return { 0.5f, 0.5f, static_cast<float> (juce::jmax (width - 1, 0)),
             static_cast<float> (juce::jmax (height - 1, 0)) };
}

// Curved joins and rounded caps give the chevrons and arrows soft ends.
juce::PathStrokeType roundStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

// Shared by the toggle-button and combo-box frames so their corners match.
constexpr float boxCornerRadius = 4.0f;
} // namespace

// These are the look-and-feel defaults a component falls back to when it has no colour of its own;
// the draw methods read them back through findColour.
LarkspireLookAndFeel::LarkspireLookAndFeel()
{
    setColour (juce::Slider::thumbColourId, colour (Palette::accentBlue));
    setColour (juce::Slider::trackColourId, colour (Palette::sliderTrack));
    setColour (juce::Slider::backgroundColourId, colour (Palette::sliderTrack));
    setColour (juce::ToggleButton::tickColourId, colour (Palette::accentBlue));
    setColour (juce::ToggleButton::tickDisabledColourId, colour (Palette::dimSlate));
    setColour (juce::TextButton::buttonColourId, colour (Palette::transparent));
    setColour (juce::TextButton::textColourOffId, colour (Palette::buttonText));
    setColour (juce::TextButton::textColourOnId, colour (Palette::accentBlue));
    setColour (juce::ComboBox::backgroundColourId, colour (Palette::comboBackground));
    setColour (juce::ComboBox::outlineColourId, colour (Palette::comboOutline));
    setColour (juce::ComboBox::textColourId, colour (Palette::mainText));
    setColour (juce::ComboBox::arrowColourId, colour (Palette::accentBlue));
    setColour (juce::ComboBox::focusedOutlineColourId, colour (Palette::accentBlue));
    setColour (juce::PopupMenu::backgroundColourId, colour (Palette::menuBackground));
    setColour (juce::PopupMenu::textColourId, colour (Palette::mainText));
    setColour (juce::PopupMenu::headerTextColourId, colour (Palette::dimSlate));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, colour (Palette::menuHighlight));
    setColour (juce::PopupMenu::highlightedTextColourId, colour (Palette::accentBlue));
}

//==============================================================================
namespace
{
// The character tested for at the start of a text button's text.
constexpr juce::juce_wchar anticlockwiseArrow = 0x21ba;

// An open circle turning anticlockwise, with its arrow head at the top left,
// drawn to fill a square of the given size.
void drawAnticlockwiseArrow (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour colour)
{
    const auto centre = square.getCentre();
    // Radius 0.36 and stroke 0.11 of the side (at least 1 px) keep the stroke inside the square: a
    // 20 px square gives radius 7.2 and thickness 2.2, reaching 8.3 px from the centre.
    const auto radius = square.getWidth() * 0.36f;
    const auto thickness = juce::jmax (1.0f, square.getWidth() * 0.11f);

    // Angles run clockwise from twelve o'clock; leave a gap at the top left.
    constexpr auto gapStart = -juce::MathConstants<float>::pi * 0.55f;
    constexpr auto gapEnd = -juce::MathConstants<float>::pi * 0.12f;
    juce::Path arc;
    // The arc runs clockwise from the gap's end to its start plus a full turn, covering 1.57π
    // radians and leaving a 0.43π gap.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, gapEnd, gapStart + juce::MathConstants<float>::twoPi,
                       true);
    // Drawn opaque into a layer that is then laid down at the colour's alpha:
    // the head overlaps the arc, and a translucent (disabled) colour drawn
    // twice would come out stronger where they meet.
    g.beginTransparencyLayer (colour.getFloatAlpha());
    g.setColour (colour.withAlpha (1.0f));
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The head points along the circle at the arc's open end, anticlockwise.
    const auto tip = centre.getPointOnCircumference (radius, gapEnd);
    // The head's size is three quarters of the radius, so it scales with the icon.
    const auto head = radius * 0.75f;
    juce::Path arrow;
    arrow.addTriangle (tip.translated (-head * 0.9f, -head * 0.15f), tip.translated (head * 0.25f, -head * 0.7f),
                       tip.translated (head * 0.2f, head * 0.55f));
    g.fillPath (arrow);
    g.endTransparencyLayer();
    // Leaves the caller's colour selected at its own alpha; drawButtonText relies on this to draw
    // the rest of the text in the same colour.
    g.setColour (colour);
}
} // namespace

void LarkspireLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto text = button.getButtonText();
    // Any other text goes through the stock drawing unchanged.
    if (!text.startsWithChar (anticlockwiseArrow))
    {
        LookAndFeel_V4::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    const auto font = getTextButtonFont (button, button.getHeight());
    // Drops the arrow character and any whitespace after it; when nothing is left, only the icon
    // is drawn and no gap is added.
    const auto rest = text.substring (1).trimStart();
    const auto iconSize = font.getHeight() * 0.9f;
    const auto gap = font.getHeight() * 0.25f;
    const auto restWidth = font.getStringWidthFloat (rest);
    // The icon and text are centred as one group: with a 15 px font, the icon is 13.5 px and the
    // gap 3.75 px, so the total is 17.25 px plus the text's width.
    const auto totalWidth = iconSize + (rest.isEmpty() ? 0.0f : gap + restWidth);

    const auto bounds = button.getLocalBounds().toFloat();
    const auto left = bounds.getCentreX() - totalWidth * 0.5f;

    // The stock on/off text colours, at half alpha when disabled; the text below uses this colour
    // too, because the arrow drawing leaves it selected.
    const auto colour =
        button
            .findColour (button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId)
            .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
    drawAnticlockwiseArrow (g, { left, bounds.getCentreY() - iconSize * 0.5f, iconSize, iconSize }, colour);

    g.setFont (font);
    // One pixel of slack beyond the measured width so the text fits its box.
    g.drawText (rest, juce::Rectangle<float> (left + iconSize + gap, 0.0f, restWidth + 1.0f, bounds.getHeight()),
                juce::Justification::centredLeft, false);
}

void LarkspireLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();

    // Nothing to paint in an empty button, and the geometry below would go negative.
    if (width <= 0 || height <= 0)
        return;

    const bool on = button.getToggleState();
    const bool enabled = button.isEnabled(); // false as well when a parent is disabled
    const bool active = shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown;

    const auto tick =
        button.findColour (enabled ? juce::ToggleButton::tickColourId : juce::ToggleButton::tickDisabledColourId);
    // isColourSpecified looks only at the button itself, so dim slate is used unless this button
    // was given its own text colour.
    const auto text = button.isColourSpecified (juce::ToggleButton::textColourId)
                          ? button.findColour (juce::ToggleButton::textColourId)
                          : colour (Palette::dimSlate);

    const auto frame = frameBox (width, height);

    // A faint tint when on, a stronger one while pressed; an off button is filled only while
    // pressed.
    if (on)
    {
        g.setColour (tick.withAlpha (shouldDrawButtonAsDown ? 0.2f : 0.12f));
        g.fillRoundedRectangle (frame, boxCornerRadius);
    }
    else if (shouldDrawButtonAsDown)
    {
        g.setColour (tick.withAlpha (0.2f));
        g.fillRoundedRectangle (frame, boxCornerRadius);
    }

    // The outline is the full tick colour, and thicker, when on; the tick at 140/255 alpha under
    // hover or press; otherwise the idle outline.
    g.setColour (on ? tick : active ? tick.withAlpha (static_cast<juce::uint8> (140)) : colour (Palette::idleOutline));
    g.drawRoundedRectangle (frame, boxCornerRadius, on ? 1.4f : 1.0f);

    // The indicator grows with the button but stays a small dot.
    const auto rowHeight = static_cast<float> (height - 1);
    // 28% of the row, held between 5 and 8 px: a 25 px button gives rowHeight 24 and a 6.72 px
    // dot.
    const auto diameter = juce::jlimit (5.0f, 8.0f, rowHeight * 0.28f);
    // Since the centre's x is half the diameter plus 6.5, the dot's left edge is always 6.5 px
    // from the button's left.
    const juce::Point<float> centre (diameter / 2.0f + 6.5f, 0.5f + rowHeight / 2.0f);
    const auto indicator = juce::Rectangle<float> (diameter, diameter).withCentre (centre);

    // Only an enabled button that is on glows; a disabled one that is on keeps the outlined dot.
    if (on && enabled)
    {
        juce::Graphics::ScopedSaveState state (g);

        juce::Path clip;
        clip.addRoundedRectangle (frame, boxCornerRadius);
        // Clipped to the rounded frame so the glow stops at its edge.
        g.reduceClipRegion (clip);

        // A radial fade from the tick at 97/255 alpha at the dot's centre to clear at 2.2
        // diameters out.
        const auto glowRadius = 2.2f * diameter;
        g.setGradientFill (juce::ColourGradient (tick.withAlpha (static_cast<juce::uint8> (97)), centre,
                                                 tick.withAlpha (static_cast<juce::uint8> (0)),
                                                 centre.translated (glowRadius, 0.0f), true));
        g.fillEllipse (juce::Rectangle<float> (2.0f * glowRadius, 2.0f * glowRadius).withCentre (centre));

        g.setColour (tick);
        g.fillEllipse (indicator);
    }
    else
    {
        g.setColour (active ? tick.withAlpha (static_cast<juce::uint8> (115)) : colour (Palette::idleOutline));
        g.drawEllipse (indicator, 1.2f);
    }

    if (button.getButtonText().isEmpty())
        return;

    // The text starts 7 px right of the dot's right edge.
    const auto textLeft = diameter / 2.0f + centre.x + 7.0f;
    // Runs to the frame's right edge less 5 px: width 100 with a 6.72 px dot gives textLeft 20.22
    // and textWidth 74.28.
    const auto textWidth = static_cast<float> (width - 1) + 0.5f - 5.0f - textLeft;

    // Too narrow to show the caption, so it is skipped.
    if (textWidth <= 1.0f)
        return;

    // The caption takes the tick colour when on and is brightened under hover or press.
    g.setColour (on ? tick : active ? text.brighter (0.35f) : text);
    g.setFont (getToggleButtonFont (button));
    g.drawText (button.getButtonText(), juce::Rectangle<float> (textLeft, 0.5f, textWidth, rowHeight),
                juce::Justification::centredLeft, false);
}

juce::Font LarkspireLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // 60% of the button height, capped at 16 px.
    return uiFont (juce::jmin (16.0f, static_cast<float> (buttonHeight) * 0.6f));
}

juce::Font LarkspireLookAndFeel::getToggleButtonFont (juce::Component& component)
{
    // 44% of the height, held between 10 and 12 px: a 25 px button gets 11 px.
    return uiFont (juce::jlimit (10.0f, 12.0f, 0.44f * static_cast<float> (component.getHeight())));
}

//==============================================================================
void LarkspireLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (colour (Palette::menuBackground));
    g.setColour (colour (Palette::menuBorder));
    // A 1-px border drawn over the fill.
    g.drawRect (0, 0, width, height, 1);
}

void LarkspireLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String& /*shortcutKeyText*/,
                                              const juce::Drawable* /*icon*/, const juce::Colour* /*textColour*/)
{
    // Separators are a 1-px line halfway down, inset 8 px from each side.
    if (isSeparator)
    {
        g.setColour (colour (Palette::comboOutline));
        g.fillRect (area.getX() + 8, area.getY() + juce::jmax (area.getHeight(), 0) / 2,
                    juce::jmax (area.getWidth() - 16, 0), 1);
        return;
    }

    // Inset 3 px at the sides and 1 px top and bottom; jmax keeps a tiny area from going negative.
    const juce::Rectangle<int> row (area.getX() + 3, area.getY() + 1, juce::jmax (area.getWidth() - 6, 0),
                                    juce::jmax (area.getHeight() - 2, 0));
    const auto rowMiddle = row.getY() + row.getHeight() / 2;

    juce::Colour textColour;

    // Only an active, highlighted item gets the highlight fill.
    if (isActive && isHighlighted)
    {
        g.setColour (colour (Palette::menuHighlight));
        g.fillRoundedRectangle (row.toFloat(), 3.0f);
        textColour = colour (Palette::accentBlue);
    }
    else
    {
        // An inactive item never shows a highlight, even under the mouse.
        textColour = colour (isActive ? Palette::mainText : Palette::inactiveMenuText);
    }

    // 12 px of padding each side; the right padding keeps text clear of the sub-menu arrow.
    auto textArea =
        juce::Rectangle<int> (row.getX() + 12, row.getY(), juce::jmax (row.getWidth() - 24, 0), row.getHeight());
    g.setColour (textColour);

    if (isTicked)
    {
        constexpr float dot = 5.0f;
        g.fillEllipse (static_cast<float> (row.getX()) + 7.0f, static_cast<float> (rowMiddle) - dot / 2.0f, dot, dot);
        // The dot spans 7 to 12 px into the row, so the text shifts from 12 to 15 px to clear it.
        textArea = textArea.withTrimmedLeft (3);
    }

    // Shortcut text, icon and a passed text colour are not drawn or used here.
    g.setFont (monoFont (12.0f));
    g.drawText (text, textArea, juce::Justification::centredLeft, true);

    if (hasSubMenu)
    {
        // A small right-pointing chevron centred 11 px in from the row's right edge.
        const auto a = static_cast<float> (row.getRight() - 11);
        const auto c = static_cast<float> (rowMiddle);

        juce::Path arrow;
        arrow.startNewSubPath (a - 3.0f, c - 3.0f);
        arrow.lineTo (a + 1.8f, c);
        arrow.lineTo (a - 3.0f, c + 3.0f);
        g.strokePath (arrow, roundStroke (1.3f));
    }
}

void LarkspireLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& sectionName)
{
    // The stock header asks the menu font for bold, which for an embedded
    // typeface on JUCE 7 lands in a system font. Same layout, our bold face.
    g.setFont (monoBoldFont (12.0f));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // A 12 px left inset, 16 px narrower than the area, bottom-aligned within the top 80% of its
    // height, on one line.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      static_cast<int> (static_cast<float> (area.getHeight()) * 0.8f), juce::Justification::bottomLeft,
                      1);
}

juce::Font LarkspireLookAndFeel::getPopupMenuFont()
{
    return monoFont (12.0f);
}

void LarkspireLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                      int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // Separators get a fixed 50 × 9 cell.
        idealWidth = 50;
        idealHeight = 9;
        return;
    }

    // 38 px leaves room for the tick dot on the left and a sub-menu arrow on the right.
    idealWidth = juce::roundToInt (monoFont (12.0f).getStringWidthFloat (text)) + 38;
    // At least 24 px tall, whatever the standard item height.
    idealHeight = juce::jmax (standardMenuItemHeight, 24);
}

//==============================================================================
void LarkspireLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int,
                                         int, juce::ComboBox& box)
{
    if (width < 1 || height < 1)
        return;

    // The box counts as open while the button is held, so the chevron flips as soon as it is
    // pressed.
    const bool open = box.isPopupActive() || isButtonDown;
    // With true, the mouse being over a child such as the text label still counts as hovering.
    const bool hovered = box.isMouseOver (true);

    const auto frame = frameBox (width, height);

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (frame, boxCornerRadius);

    const auto focused = box.findColour (juce::ComboBox::focusedOutlineColourId);
    g.setColour (open      ? focused
                 : hovered ? focused.withAlpha (static_cast<juce::uint8> (140))
                           : box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (frame, boxCornerRadius, open ? 1.4f : 1.0f);

    // A small chevron near the right edge: down when closed, up when open.
    const auto cx = static_cast<float> (width) - 13.5f;
    const auto cy = static_cast<float> (height) / 2.0f;
    constexpr float halfWidth = 3.6f, armRise = 1.98f, tipDrop = 2.34f;
    // When closed, the arms sit 1.98 px above the centre and the tip 2.34 px below it, pointing
    // down; when open, the signs flip and it points up.
    const float direction = open ? -1.0f : 1.0f;

    juce::Path chevron;
    chevron.startNewSubPath (cx - halfWidth, cy - direction * armRise);
    chevron.lineTo (cx, cy + direction * tipDrop);
    chevron.lineTo (cx + halfWidth, cy - direction * armRise);

    // The arrow colour when open or hovered, otherwise dim slate.
    g.setColour (open || hovered ? box.findColour (juce::ComboBox::arrowColourId) : colour (Palette::dimSlate));
    g.strokePath (chevron, roundStroke (1.6f));
}

juce::Font LarkspireLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return monoFont (12.0f);
}

void LarkspireLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Leaves 24 px on the right for the chevron.
    label.setBounds (9, 1, juce::jmax (box.getWidth() - 24, 0), juce::jmax (box.getHeight() - 2, 0));
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setJustificationType (juce::Justification::centredLeft);
}

//==============================================================================
void LarkspireLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                             float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                             juce::Slider& slider)
{
    // An empty slider is skipped before the stock drawing is called.
    if (width <= 0 || height <= 0)
        return;

    LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}
