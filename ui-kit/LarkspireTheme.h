#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The Larkspire visual kit: one dark look with a blue accent. Fonts come only
// from the four font functions below, so a change of font machinery is one
// edit in LarkspireTheme.cpp.
namespace LarkspireTheme
{
// Shared palette, 0xAARRGGBB.
namespace Palette
{
constexpr juce::uint32 accentBlue = 0xff378add; // thumbs, ticks, highlighted menu text, arrows, focus
constexpr juce::uint32 mainText = 0xffeef4fb;
constexpr juce::uint32 dimSlate = 0xff4a6070; // secondary text, disabled ticks, idle arrows, headers
// Text of an enabled text button: the slate brightened until it reads at
// 6.8 : 1 on the panels (dim slate is 2.6 : 1 there, which looks disabled).
// A disabled button draws it at half alpha, about 2.7 : 1.
constexpr juce::uint32 buttonText = 0xff94a6b8;
constexpr juce::uint32 menuBackground = 0xff0d1218;
constexpr juce::uint32 comboBackground = 0xff14181e;
constexpr juce::uint32 sliderTrack = 0xff18181c;
constexpr juce::uint32 comboOutline = 0xff2a2e33; // also menu separators
constexpr juce::uint32 idleOutline = 0xff3c4a5c;  // outline and ring of toggle buttons
constexpr juce::uint32 menuHighlight = 0x29378add;
constexpr juce::uint32 menuBorder = 0x4c378add;
constexpr juce::uint32 inactiveMenuText = 0x994a6070;
constexpr juce::uint32 transparent = 0x00000000;
constexpr juce::uint32 backgroundTop = 0xff232a33;
constexpr juce::uint32 backgroundBottom = 0xff151a20;
constexpr juce::uint32 panelTop = 0xff0f1419;
constexpr juce::uint32 panelBottom = 0xff171d24;
constexpr juce::uint32 panelOutline = 0xff05070a; // also the LED-button outline
constexpr juce::uint32 insetFill = 0xff06090c;
constexpr juce::uint32 insetOutline = 0xff2d353f;
constexpr juce::uint32 subtitleText = 0xff8a8890;
} // namespace Palette

namespace detail
{
// Typeface holders. They stay empty until an editor installs the
// embedded fonts; the font functions fall back to system fonts meanwhile.
juce::Typeface::Ptr& regularTypeface();
juce::Typeface::Ptr& regularBoldTypeface();
juce::Typeface::Ptr& monoTypeface();
juce::Typeface::Ptr& monoBoldTypeface();

// Empties the holders when the framework shuts down, so no typeface
// outlives the framework's own font machinery.
class TypefaceReleaser final : public juce::DeletedAtShutdown
{
public:
    TypefaceReleaser();
    ~TypefaceReleaser() override;

    // Creates the releaser unless one is alive.
    static void ensureExists();

private:
    static TypefaceReleaser* instance;

    JUCE_DECLARE_NON_COPYABLE (TypefaceReleaser)
};
} // namespace detail

// Called by every editor on construction: makes sure the releaser exists,
// then (re)creates the regular and the mono typefaces from the embedded
// font data, replacing earlier ones. Message thread only.
void installTypefaces();

// Each takes the height in pixels and raises anything below 10 to 10.
juce::Font uiFont (float height);
juce::Font uiBoldFont (float height);
juce::Font monoFont (float height);
juce::Font monoBoldFont (float height);

void drawBackground (juce::Graphics&, float width, float height);
void drawPanel (juce::Graphics&, juce::Rectangle<float> area);
void drawInset (juce::Graphics&, juce::Rectangle<float> area, float cornerRadius);
void drawSectionTitle (juce::Graphics&, int x, int baselineY, const juce::String& title, const juce::String& subtitle,
                       juce::Colour titleColour);
} // namespace LarkspireTheme
