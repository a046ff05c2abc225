#include "PresetTestSupport.h"

#include "core/PluginProcessor.h"
#include "presets/FactoryPresets.h"
#include "presets/KvPresetSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
class PresetLibrary : public ::testing::Test
{
protected:
    kvtest::ScopedTempHome home; // first: every folder below lives in it
    KestrivaneAudioProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getParameterState();
    KvPresetSource source { state };
    int changes = 0;

    void SetUp() override
    {
        source.onChange = [this] { ++changes; };
    }

    juce::RangedAudioParameter& param (const char* id)
    {
        auto* p = state.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    void set (const char* id, float value)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    float get (const char* id)
    {
        auto& p = param (id);
        return p.convertFrom0to1 (p.getValue());
    }

    juce::File folder() const { return home.presetFolder(); }

    // A preset of the current parameters, written where asked.
    void exportTo (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (source.exportToFile (file)) << file.getFullPathName();
    }

    juce::StringArray userNames()
    {
        juce::StringArray names;
        for (int i = source.getNumFactoryPresets(); i < source.getNumPresets(); ++i)
            names.add (source.getPresetName (i));
        return names;
    }

    bool hasProperty (const juce::Identifier& id) const { return state.state.hasProperty (id); }
};

TEST_F (PresetLibrary, MissingOrEmptyFolderGivesTheFactoryPresetsAndIsCreated)
{
    ASSERT_FALSE (folder().exists());
    EXPECT_EQ (source.getNumPresets(), 100);
    EXPECT_EQ (source.getNumFactoryPresets(), 100);
    EXPECT_TRUE (folder().isDirectory());

    KvPresetSource again (state);
    EXPECT_EQ (again.getNumPresets(), 100); // folder exists and is empty
    EXPECT_EQ (again.getFileWildcard(), "*.kestrivane");
    EXPECT_TRUE (again.supportsFiles());
}

TEST_F (PresetLibrary, ListsOnlyReadablePresetsDirectlyInTheFolderInCaseInsensitiveOrder)
{
    exportTo (folder().getChildFile ("b.kestrivane"));
    exportTo (folder().getChildFile ("A.kestrivane"));
    exportTo (folder().getChildFile ("Sub/Nested.kestrivane")); // in a subfolder
    exportTo (folder().getChildFile ("Other.txt"));             // valid, but not our extension

    auto damaged = kvtest::fileBytes (folder().getChildFile ("A.kestrivane"));
    damaged[damaged.size() / 2] ^= 0x10;
    kvtest::writeBytes (folder().getChildFile ("Damaged.kestrivane"), damaged);

    kv::PresetKey foreignKey;
    foreignKey.fill (0x5a);
    kvtest::writeBytes (folder().getChildFile ("Foreign.kestrivane"),
                        kv::sealPresetData (kv::kPresetFormatTag, foreignKey, kvtest::gzip ("<Parameters/>", 14)));
    folder().getChildFile ("Text.kestrivane").replaceWithText ("<Parameters/>");
    folder().getChildFile ("Folder.kestrivane").createDirectory();

    KvPresetSource fresh (state);
    EXPECT_EQ (fresh.getNumPresets(), 102);
    EXPECT_EQ (fresh.getPresetName (100), "A");
    EXPECT_EQ (fresh.getPresetName (101), "b");
    EXPECT_EQ (fresh.getPresetName (102), "");
    EXPECT_EQ (fresh.getPresetName (-1), "");
    EXPECT_EQ (fresh.getPresetName (0), "TECHNO / CLICKER");
    EXPECT_EQ (fresh.getPresetName (99), "INDUSTRIAL / RUST");
}

TEST_F (PresetLibrary, FactoryPresetResetsEverythingButTheSampleLayer)
{
    set ("sample_pitch", 7.0f);
    set ("sample_decay", 900.0f);
    set ("sample_autotune", 0.0f);
    set ("flux_pan", 60.0f);   // not in row 0: back to its default
    set ("repeat_mode", 2.0f); // likewise
    set ("body_tune", 400.0f); // in row 0

    source.loadPreset (0);

    EXPECT_EQ (changes, 1);
    EXPECT_FLOAT_EQ (get ("sample_pitch"), 7.0f);
    EXPECT_FLOAT_EQ (get ("sample_decay"), 900.0f);
    EXPECT_FLOAT_EQ (get ("sample_autotune"), 0.0f);
    EXPECT_FLOAT_EQ (get ("flux_pan"), 7.5f);
    EXPECT_FLOAT_EQ (get ("repeat_mode"), 1.0f);
    EXPECT_NEAR (get ("body_tune"), 237.1f, 0.005f);
    EXPECT_NEAR (get ("out_level"), -4.935f, 0.0051f);

    EXPECT_EQ (source.getCurrentIndex(), 0);
    EXPECT_EQ (source.getCurrentName(), "TECHNO / CLICKER");
    EXPECT_EQ ((int) state.state.getProperty (KvPresetSource::factoryProperty), 0);
    EXPECT_FALSE (hasProperty (KvPresetSource::fileProperty));
    EXPECT_FALSE (source.isCurrentModified());
}

TEST_F (PresetLibrary, AnyListedParameterMovedPastTheToleranceCountsAsModified)
{
    source.loadPreset (0);
    ASSERT_FALSE (source.isCurrentModified());

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const float original = ranged->getValue();
        const bool isSampleLayer = ranged->paramID.startsWith ("sample_");

        // A move of 0.002 of the range away from the nearer end; parameters
        // with few values (bool, choice) go to the other end instead.
        for (float step : { 0.002f, 1.0f })
        {
            ranged->setValueNotifyingHost (original < 0.5f ? std::min (1.0f, original + step)
                                                           : std::max (0.0f, original - step));
            if (ranged->getValue() != original)
                break;
        }
        ASSERT_GT (std::abs (ranged->getValue() - original), 0.0001f) << ranged->paramID;
        EXPECT_EQ (source.isCurrentModified(), !isSampleLayer) << ranged->paramID;

        ranged->setValueNotifyingHost (original);
        EXPECT_FALSE (source.isCurrentModified()) << ranged->paramID;
    }

    // Sample-layer parameters may move anywhere.
    set ("sample_level", -30.0f);
    set ("sample_reverse", 1.0f);
    EXPECT_FALSE (source.isCurrentModified());

    // A move within the tolerance does not count: one 0.01 Hz step of
    // body_tune is about 0.00003 of its range.
    set ("body_tune", 237.11f);
    EXPECT_FALSE (source.isCurrentModified());
    set ("body_tune", 237.5f);
    EXPECT_TRUE (source.isCurrentModified());
}

TEST_F (PresetLibrary, EveryFactoryPresetLoadsUnmodified)
{
    for (int i = 0; i < 100; ++i)
    {
        source.loadPreset (i);
        ASSERT_EQ (source.getCurrentIndex(), i);
        EXPECT_FALSE (source.isCurrentModified()) << i;
    }
    EXPECT_EQ (changes, 100);
}

TEST_F (PresetLibrary, NoCurrentPresetIsInitAndNeverModified)
{
    EXPECT_EQ (source.getCurrentIndex(), -1);
    EXPECT_EQ (source.getCurrentName(), "INIT");
    set ("drive", 90.0f);
    EXPECT_FALSE (source.isCurrentModified());
}

TEST_F (PresetLibrary, UserPresetComparesOnlyTheParametersItHolds)
{
    set ("body_tune", 300.0f);
    set ("drive", 40.0f);
    auto tree = state.copyState();
    tree.removeChild (tree.getChildWithProperty ("id", "drive"), nullptr);
    folder().createDirectory();
    kvtest::writeBytes (folder().getChildFile ("Partial.kestrivane"), kv::encodePresetTree (tree));

    set ("body_tune", 200.0f);
    set ("drive", 70.0f);
    KvPresetSource fresh (state);
    fresh.loadPreset (100);

    EXPECT_EQ (fresh.getCurrentName(), "Partial");
    EXPECT_EQ (fresh.getCurrentIndex(), 100);
    EXPECT_NEAR (get ("body_tune"), 300.0f, 0.005f);
    EXPECT_FALSE (fresh.isCurrentModified());

    set ("drive", 10.0f);
    EXPECT_FALSE (fresh.isCurrentModified());
    set ("body_tune", 310.0f);
    EXPECT_TRUE (fresh.isCurrentModified());
}

TEST_F (PresetLibrary, SavingUsesTheTextBeforeTheLastDotAndReplacesSilently)
{
    set ("body_tune", 250.0f);
    ASSERT_TRUE (source.saveUserPreset ("Kick.take2"));
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (folder().getChildFile ("Kick.kestrivane").existsAsFile());
    EXPECT_EQ (source.getCurrentName(), "Kick");
    EXPECT_EQ (source.getCurrentIndex(), 100);
    EXPECT_EQ (state.state.getProperty (KvPresetSource::fileProperty).toString(),
               folder().getChildFile ("Kick.kestrivane").getFullPathName());
    EXPECT_FALSE (hasProperty (KvPresetSource::factoryProperty));
    EXPECT_FALSE (source.isCurrentModified());

    // Saving the same name again right away replaces the file, and the
    // comparison follows the new content even within the same millisecond.
    set ("body_tune", 260.0f);
    EXPECT_TRUE (source.isCurrentModified());
    ASSERT_TRUE (source.saveUserPreset ("Kick"));
    EXPECT_FALSE (source.isCurrentModified());
    EXPECT_EQ (userNames(), juce::StringArray ({ "Kick" }));

    set ("body_tune", 100.0f);
    source.loadPreset (100);
    EXPECT_NEAR (get ("body_tune"), 260.0f, 0.005f);

    // A save from a factory preset switches the current preset to the file.
    source.loadPreset (5);
    ASSERT_TRUE (source.saveUserPreset ("Piston copy"));
    EXPECT_EQ (source.getCurrentName(), "Piston copy");
    EXPECT_EQ (userNames(), juce::StringArray ({ "Kick", "Piston copy" }));
}

TEST_F (PresetLibrary, RefusesNamesThatCouldLeaveTheFolder)
{
    const juce::String refused[] = {
        "",
        "a/b",
        "../escape",
        "a\\b",
        "C:evil",
        "..",
        "...",
        ".",
        "a..b",
        ".take2",
        "tab\there",
        "new\nline",
        juce::String::charToString (0x7f) + "x",
        juce::String::charToString (0x85) + "x",
        "/etc/passwd",
    };
    for (const auto& name : refused)
    {
        EXPECT_FALSE (KvPresetSource::isAcceptablePresetName (name)) << name;
        EXPECT_FALSE (source.saveUserPreset (name)) << name;
    }
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (home.path().findChildFiles (juce::File::findFiles, true, "*.kestrivane").size(), 0);

    const auto accented = juce::String::fromUTF8 ("Tr\xc3\xa8s doux");
    for (const auto& name : { juce::String ("Snare 2"), juce::String ("a.b"), juce::String ("x."), accented })
        EXPECT_TRUE (KvPresetSource::isAcceptablePresetName (name)) << name;
    EXPECT_TRUE (source.saveUserPreset (accented));
    EXPECT_TRUE (folder().getChildFile (accented + ".kestrivane").existsAsFile());
}

TEST_F (PresetLibrary, SteppingWrapsThroughFactoryThenUserPresets)
{
    source.loadNext();
    EXPECT_EQ (source.getCurrentIndex(), 1);
    EXPECT_EQ (source.getCurrentName(), "TECHNO / BUNKER");
    source.loadPrevious();
    EXPECT_EQ (source.getCurrentIndex(), 0);
    source.loadPrevious();
    EXPECT_EQ (source.getCurrentIndex(), 99);
    EXPECT_EQ (source.getCurrentName(), "INDUSTRIAL / RUST");
    source.loadNext();
    EXPECT_EQ (source.getCurrentIndex(), 0);
    EXPECT_EQ (changes, 4);

    ASSERT_TRUE (source.saveUserPreset ("Mine"));
    source.loadPreset (99);
    source.loadNext();
    EXPECT_EQ (source.getCurrentIndex(), 100);
    EXPECT_EQ (source.getCurrentName(), "Mine");
    source.loadNext();
    EXPECT_EQ (source.getCurrentIndex(), 0);
    source.loadPrevious();
    EXPECT_EQ (source.getCurrentIndex(), 100);

    // With no current preset, previous lands on the last user preset.
    ASSERT_TRUE (source.deleteCurrent());
    ASSERT_TRUE (source.saveUserPreset ("Again"));
    state.state.removeProperty (KvPresetSource::fileProperty, nullptr);
    source.loadPrevious();
    EXPECT_EQ (source.getCurrentName(), "Again");
}

TEST_F (PresetLibrary, OutOfRangeIndicesDoNothing)
{
    set ("drive", 77.0f);
    for (int index : { -1, -100, 100, 101, 100000 })
        source.loadPreset (index);
    EXPECT_EQ (changes, 0);
    EXPECT_NEAR (get ("drive"), 77.0f, 0.005f);
    EXPECT_EQ (source.getCurrentIndex(), -1);
    EXPECT_FALSE (source.isFactoryPreset (-1));
    EXPECT_FALSE (source.isFactoryPreset (100));
    EXPECT_TRUE (source.isFactoryPreset (0));
    EXPECT_TRUE (source.isFactoryPreset (99));

    // An absurd index restored from a project neither crashes nor overflows.
    state.state.setProperty (KvPresetSource::factoryProperty, std::numeric_limits<int>::max(), nullptr);
    EXPECT_FALSE (source.isCurrentModified());
    EXPECT_EQ (source.getCurrentName(), "INIT");
    source.loadNext();
    source.loadPrevious();
    EXPECT_TRUE (source.isFactoryPreset (source.getCurrentIndex()));
}

TEST_F (PresetLibrary, AVanishedUserFileLoadsNothingButStillNotifies)
{
    set ("body_tune", 333.0f);
    ASSERT_TRUE (source.saveUserPreset ("Gone"));
    folder().getChildFile ("Gone.kestrivane").deleteFile();
    set ("body_tune", 222.0f);
    changes = 0;

    source.loadPreset (100); // still listed until the next rescan
    EXPECT_EQ (changes, 1);
    EXPECT_NEAR (get ("body_tune"), 222.0f, 0.005f);
    EXPECT_FALSE (source.isCurrentModified()); // nothing to compare with
}

TEST_F (PresetLibrary, DeletingWorksOnlyOnUserPresets)
{
    ASSERT_TRUE (source.saveUserPreset ("Keep"));
    source.loadPreset (3);
    changes = 0;
    EXPECT_FALSE (source.deleteCurrent());
    EXPECT_TRUE (folder().getChildFile ("Keep.kestrivane").existsAsFile());
    EXPECT_EQ (changes, 0);

    state.state.removeProperty (KvPresetSource::factoryProperty, nullptr);
    EXPECT_FALSE (source.deleteCurrent()); // no current preset at all

    source.loadPreset (100);
    ASSERT_TRUE (source.deleteCurrent());
    EXPECT_FALSE (folder().getChildFile ("Keep.kestrivane").exists());
    EXPECT_FALSE (hasProperty (KvPresetSource::fileProperty));
    EXPECT_FALSE (hasProperty (KvPresetSource::factoryProperty));
    EXPECT_EQ (source.getNumPresets(), 100);
    EXPECT_EQ (source.getCurrentName(), "INIT");
    EXPECT_EQ (changes, 2);
    EXPECT_FALSE (source.deleteCurrent()); // already gone
}

TEST_F (PresetLibrary, DeleteRefusesAFileThatIsNotAPreset)
{
    // The current file comes back with the host project; a project naming
    // some other file must not get it deleted.
    const auto document = home.path().getChildFile ("Notes.txt");
    document.replaceWithText ("important");
    state.state.setProperty (KvPresetSource::fileProperty, document.getFullPathName(), nullptr);
    EXPECT_FALSE (source.deleteCurrent());
    EXPECT_TRUE (document.existsAsFile());

    state.state.setProperty (KvPresetSource::fileProperty, "relative/Path.kestrivane", nullptr);
    EXPECT_FALSE (source.deleteCurrent());
    EXPECT_EQ (source.getCurrentName(), "Path");

    state.state.setProperty (KvPresetSource::fileProperty, home.path().getFullPathName(), nullptr);
    EXPECT_FALSE (source.deleteCurrent());
    EXPECT_TRUE (home.path().isDirectory());
}

TEST_F (PresetLibrary, ImportFromElsewhereBecomesCurrentAndCanBeDeleted)
{
    set ("body_tune", 321.0f);
    set ("wear", 44.0f);
    const auto outside = home.path().getChildFile ("Downloads/Outside.kestrivane");
    exportTo (outside);

    set ("body_tune", 150.0f);
    set ("wear", 0.0f);
    source.loadPreset (2);
    changes = 0;

    ASSERT_TRUE (source.importFromFile (outside));
    EXPECT_EQ (changes, 0); // the bar refreshes itself after an import
    EXPECT_NEAR (get ("body_tune"), 321.0f, 0.005f);
    EXPECT_NEAR (get ("wear"), 44.0f, 0.005f);
    EXPECT_EQ (source.getCurrentIndex(), -1);
    EXPECT_EQ (source.getCurrentName(), "Outside");
    EXPECT_FALSE (hasProperty (KvPresetSource::factoryProperty));
    EXPECT_FALSE (source.isCurrentModified());
    set ("wear", 45.0f);
    EXPECT_TRUE (source.isCurrentModified());

    ASSERT_TRUE (source.deleteCurrent());
    EXPECT_FALSE (outside.exists());
    EXPECT_EQ (source.getCurrentName(), "INIT");
}

TEST_F (PresetLibrary, ImportDropsSampleElementsAndFailedImportsChangeNothing)
{
    auto tree = state.copyState();
    juce::ValueTree sample ("SAMPLE");
    sample.setProperty ("name", "kick.wav", nullptr);
    sample.setProperty ("path", "/nowhere/kick.wav", nullptr);
    tree.appendChild (sample, nullptr);
    tree.appendChild (sample.createCopy(), nullptr);
    const auto withSample = home.path().getChildFile ("WithSample.kestrivane");
    kvtest::writeBytes (withSample, kv::encodePresetTree (tree));

    ASSERT_TRUE (source.importFromFile (withSample));
    EXPECT_FALSE (state.state.getChildWithName ("SAMPLE").isValid());
    EXPECT_EQ (state.state.getNumChildren(), (int) processor.getParameters().size());

    source.loadPreset (7);
    set ("drive", 55.0f);
    const auto before = state.copyState();
    const auto text = home.path().getChildFile ("Plain.kestrivane");
    text.replaceWithText ("<Parameters><PARAM id=\"drive\" value=\"1\"/></Parameters>");
    for (const auto& bad : { text, home.path().getChildFile ("Missing.kestrivane"), home.path() })
    {
        EXPECT_FALSE (source.importFromFile (bad)) << bad.getFullPathName();
        EXPECT_TRUE (state.copyState().isEquivalentTo (before));
    }
    EXPECT_EQ (source.getCurrentIndex(), 7);
}

TEST_F (PresetLibrary, ExportsAreFreshlySealedAndNeverNameAPreset)
{
    source.loadPreset (12);
    set ("drive", 33.0f);
    ASSERT_TRUE (hasProperty (KvPresetSource::factoryProperty));
    state.state.setProperty (KvPresetSource::fileProperty, "/somewhere/else.kestrivane", nullptr);

    const auto first = home.path().getChildFile ("One.kestrivane");
    const auto second = home.path().getChildFile ("Two.kestrivane");
    exportTo (first);
    exportTo (second);
    EXPECT_NE (kvtest::fileBytes (first), kvtest::fileBytes (second));

    juce::ValueTree a, b;
    ASSERT_TRUE (kv::readPresetFile (first, "Parameters", a));
    ASSERT_TRUE (kv::readPresetFile (second, "Parameters", b));
    EXPECT_TRUE (a.isEquivalentTo (b));
    EXPECT_FALSE (a.hasProperty (KvPresetSource::factoryProperty));
    EXPECT_FALSE (a.hasProperty (KvPresetSource::fileProperty));
    EXPECT_EQ (a.getNumChildren(), (int) processor.getParameters().size());
    EXPECT_FLOAT_EQ ((float) a.getChildWithProperty ("id", "drive").getProperty ("value"), 33.0f);

    // Overwriting an existing file works, and no temporary is left behind.
    exportTo (first);
    EXPECT_EQ (home.path().getNumberOfChildFiles (juce::File::findFiles), 2);

    // A target in a folder that does not exist fails without side effects.
    EXPECT_FALSE (source.exportToFile (home.path().getChildFile ("Missing/Three.kestrivane")));
    EXPECT_FALSE (source.exportToFile (home.path()));
    EXPECT_FALSE (source.exportToFile (juce::File()));
}

TEST_F (PresetLibrary, CurrentPresetTravelsWithTheSavedState)
{
    source.loadPreset (42);
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);

    KestrivaneAudioProcessor reopened;
    reopened.setStateInformation (blob.getData(), (int) blob.getSize());
    KvPresetSource library (reopened.getParameterState());
    EXPECT_EQ (library.getCurrentIndex(), 42);
    EXPECT_EQ (library.getCurrentName(), "TRAP / RIMSHOT");
    EXPECT_FALSE (library.isCurrentModified());
}
} // namespace
