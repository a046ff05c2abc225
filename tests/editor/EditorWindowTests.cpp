// The editor in a real window under Xvfb: the help strip following the mouse
// from control to control, the sample display's message taking precedence,
// and screenshots of the whole window in the process's language.

#include "EditorTestSupport.h"

#include "editor/HelpTexts.h"
#include "support/WindowInput.h"

namespace
{
class EditorWindow : public editor_test::EditorFixture
{
protected:
    void SetUp() override
    {
        // Away from the screen's corner, where the server's own pointer is
        // parked first.
        kvtest::parkSystemPointer();
        editor.setTopLeftPosition (200, 150);
        editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor.setVisible (true);
        editor.toFront (true);
        ASSERT_NE (editor.getPeer(), nullptr);

        // The server confirms the window's place in its own time; JUCE places
        // the mouse by the window's last known place, so start only once that
        // has stayed put for a while (a slow, sanitised build needs longer).
        auto last = editor.getPeer()->getBounds();
        int steady = 0;
        for (int waited = 0; waited < 3000 && steady < 6; waited += 50)
        {
            kvtest::pumpMessages (50);
            const auto now = editor.getPeer()->getBounds();
            steady = now == last && editor.isShowing() ? steady + 1 : 0;
            last = now;
        }
    }

    void TearDown() override { editor.removeFromDesktop(); }

    // Moves the mouse (no button) to the centre of a child.
    void hover (const juce::String& id) { moveTo (child (id).getBounds().getCentre().toFloat()); }

    void moveTo (juce::Point<float> where)
    {
        kvtest::sendMouse (*editor.getPeer(), where, false);
        kvtest::pumpMessages (20);
    }

    const juce::String& strip() { return editor.getInfoBar().getShownText(); }

    void writeScreenshot (const juce::String& name)
    {
        const auto file = juce::File (KV_SHEET_DIR).getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot(), out));
    }
};
} // namespace

TEST_F (EditorWindow, HelpFollowsTheMouseFromControlToControl)
{
    hover ("body_decay");
    EXPECT_EQ (strip(), helpTextFor ("body_decay"));

    hover ("body_attack");
    EXPECT_EQ (strip(), helpTextFor ("body_attack"));

    // Keys that are not parameter ids, and controls that explain a
    // parameter they are not bound to.
    const std::pair<const char*, const char*> buttons[] = {
        { "sample_clear", "sample_clear" },
        { "solo_stick", "solo_stick" },
        { "sample_audition", "sample_audition" },
        { "flux_bar_timing", "flux_timing flux_timing_manual" },
        { "random_seed", "global_seed" },
        { "seed_label", "global_seed" },
    };
    for (const auto& [id, key] : buttons)
    {
        hover (id);
        EXPECT_EQ (strip(), helpTextForKeys (key)) << id;
    }

    // Controls without help leave the strip as the last exit left it: empty.
    hover ("axes_reset");
    EXPECT_EQ (strip(), "");

    // The background has no help.
    hover ("repeat_mode");
    EXPECT_EQ (strip(), helpTextFor ("repeat_mode"));
    moveTo ({ 600.0f, 295.0f });
    EXPECT_EQ (strip(), "");
}

TEST_F (EditorWindow, EveryBoundControlExplainsItsOwnParameter)
{
    // Bound controls carry their parameter id as component ID.
    int checked = 0;
    for (auto* c : editor.getChildren())
    {
        const auto id = c->getComponentID();
        if (processor.getParameterState().getParameter (id) == nullptr)
            continue;
        hover (id);
        EXPECT_EQ (strip(), helpTextFor (id)) << id;
        ++checked;
    }
    EXPECT_EQ (checked, 42 + 5 + 2);
}

TEST_F (EditorWindow, EveryHelpTextCanBeReachedByHovering)
{
    // Every control the window shows, hovered in turn: each key of the help
    // table belongs to one of them, so each text must show up in the strip.
    juce::StringArray shown;
    for (auto* c : editor.getChildren())
    {
        if (!c->isVisible() || c->getComponentID().isEmpty())
            continue;
        moveTo (c->getBounds().getCentre().toFloat());
        shown.addIfNotAlreadyThere (strip());
    }

    for (const auto& key : helpTextKeys())
    {
        bool reached = false;
        for (const auto& text : shown)
            reached = reached || text.contains (helpTextFor (key));
        EXPECT_TRUE (reached) << key;
    }
}

TEST_F (EditorWindow, SampleDisplayMessageTakesPrecedence)
{
    hover ("sample_display");
    EXPECT_EQ (strip(), sampleDropHint (false));

    hover ("sample_start");
    EXPECT_EQ (strip(), helpTextFor ("sample_start"));
}

TEST_F (EditorWindow, ScreenshotInTheProcessLanguage)
{
    // With a help text showing, so the strip's font can be judged too.
    hover ("buzz_sens");
    ASSERT_FALSE (strip().isEmpty());
    writeScreenshot (useEnglishText() ? "editor-en.png" : "editor-ja.png");
}
