/*
 * Checks the preset files on disk: installing the factory set, saving, loading and deleting. An
 * install writes one file per row of factoryPresets and then a marker file; while the marker
 * exists, later installs leave the folder alone. Saving derives a legal file name but keeps the
 * typed name inside the file and in the live state. Loading replaces the live state and the init
 * values, or changes neither when the file is refused. The tests compare raw file bytes where the
 * exact format matters.
 */
#include "QuavelTestFixture.h"

namespace
{
// Reads the bytes without touching line endings, so the tests can tell CR LF from LF. A file that
// cannot be read gives an empty string.
juce::String fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize());
}

juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    // Lists hidden files too, but neither folders nor the contents of subfolders.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        names.add (file.getFileName());
    // The file system returns names in no fixed order; a list compared with this one must be
    // sorted in the same case-sensitive way.
    names.sort (false);
    return names;
}

class PresetFileTest : public PresetFolderTest
{
protected:
    juce::File factoryFile (int row) const { return factoryFolder.getChildFile (juce::String (factoryPresets[row].name) + ".xml"); }

    juce::File writeFile (const juce::String& name, const juce::String& text) const
    {
        // Scratch lies beside Factory and User, so these files do not affect what the tests count
        // in those folders.
        auto file = root.getChildFile ("Scratch").getChildFile (name);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    juce::String presetName() const { return processor->parameters.state.getProperty ("presetName").toString(); }
};
} // namespace

//==============================================================================
TEST_F (PresetFileTest, FoldersLieUnderTheApplicationDataFolder)
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (root, appData.getChildFile ("Application Support/Pellory/Quavel/Presets"));
    EXPECT_EQ (factoryFolder, root.getChildFile ("Factory"));
    EXPECT_EQ (userFolder, root.getChildFile ("User"));
    // Constructing a processor creates no folders; they appear with the first install or save.
    EXPECT_FALSE (root.exists());
}

TEST_F (PresetFileTest, FreshInstallWritesSixteenFilesOfThirteenLinesAndTheMarker)
{
    root.createDirectory();
    // A marker with this name does not count as installed, and the install removes it.
    root.getChildFile (".factory-v1").replaceWithText ("1");

    processor->installFactoryPresets();

    ASSERT_TRUE (marker.existsAsFile());
    EXPECT_EQ (marker.getSize(), 1);
    EXPECT_EQ (fileBytes (marker), "1");
    EXPECT_FALSE (root.getChildFile (".factory-v1").exists());
    EXPECT_TRUE (userFolder.isDirectory());
    EXPECT_EQ (fileNamesIn (factoryFolder).size(), 16);

    for (int i = 0; i < 16; ++i)
    {
        const auto text = fileBytes (factoryFile (i));
        ASSERT_TRUE (text.endsWith ("\r\n")) << factoryPresets[i].name;

        juce::StringArray lines;
        // The last CR LF is cut off first, or a fourteenth, empty token would follow. Splitting at
        // LF alone leaves the CR on each line but the last, which the checks below rely on.
        lines.addTokens (text.dropLastCharacters (2), "\n", {});
        // The XML declaration, an empty line, the opening tag, nine PARAMs and the closing tag
        // make thirteen.
        ASSERT_EQ (lines.size(), 13) << factoryPresets[i].name;

        for (int line = 0; line < 12; ++line)
            EXPECT_TRUE (lines[line].endsWith ("\r")) << factoryPresets[i].name << " line " << line;

        EXPECT_FALSE (text.dropLastCharacters (2).endsWith ("\r"));

        EXPECT_EQ (lines[2], "<QuavelState presetName=\"" + juce::String (factoryPresets[i].name) + "\">\r");
        EXPECT_EQ (lines[12], "</QuavelState>");

        for (int line = 3; line < 12; ++line)
            EXPECT_TRUE (lines[line].startsWith ("  <PARAM id=\"") && lines[line].endsWith ("\"/>\r")) << lines[line];
    }
}

TEST_F (PresetFileTest, FactoryFileHoldsTheRowWhateverIsLive)
{
    // The live values, program and name are all moved away from row 0, so anything leaking from
    // the live state into the files would show. Bypass, for one, is on here but must be 0.0 in the
    // file.
    setReal ("quavel", 0.9f);
    setReal ("bypass", 1.0f);
    setReal ("seed", 5.0f);
    processor->setCurrentProgram (6);
    processor->parameters.state.setProperty ("presetName", "Live Sound", nullptr);
    const auto stateBefore = processor->parameters.copyState().toXmlString();
    const auto initBefore = inspect.initValues();

    processor->installFactoryPresets();

    // Floats are written widened to double, PARAMs in the order the tree was built (by ID).
    const juce::String expectedInit = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                      "\r\n"
                                      "<QuavelState presetName=\"Init\">\r\n"
                                      "  <PARAM id=\"beak\" value=\"0.300000011920929\"/>\r\n"
                                      "  <PARAM id=\"bypass\" value=\"0.0\"/>\r\n"
                                      "  <PARAM id=\"chirp\" value=\"0.05000000074505806\"/>\r\n"
                                      "  <PARAM id=\"feathers\" value=\"0.550000011920929\"/>\r\n"
                                      "  <PARAM id=\"flutter\" value=\"0.1000000014901161\"/>\r\n"
                                      "  <PARAM id=\"freeSpeed\" value=\"2.0\"/>\r\n"
                                      "  <PARAM id=\"quavel\" value=\"0.1500000059604645\"/>\r\n"
                                      "  <PARAM id=\"seed\" value=\"11711.0\"/>\r\n"
                                      "  <PARAM id=\"speed\" value=\"2.0\"/>\r\n"
                                      "</QuavelState>\r\n";
    // The whole file is compared byte for byte, so a change in number formatting, PARAM order or
    // line endings fails here.
    EXPECT_EQ (fileBytes (factoryFile (0)), expectedInit);

    // 7.7 is not on the 0.01 grid of freeSpeed as a float: the file keeps the row's float.
    const auto lorikeet = fileBytes (factoryFile (8));
    EXPECT_TRUE (lorikeet.contains ("<PARAM id=\"freeSpeed\" value=\"7.699999809265137\"/>\r\n")) << lorikeet;
    EXPECT_TRUE (lorikeet.contains ("<PARAM id=\"feathers\" value=\"0.949999988079071\"/>\r\n")) << lorikeet;
    EXPECT_TRUE (lorikeet.contains ("<PARAM id=\"speed\" value=\"7.0\"/>\r\n")) << lorikeet;

    // The live sound is not touched.
    EXPECT_EQ (processor->parameters.copyState().toXmlString(), stateBefore);
    // Writing the rows must not pass through the live parameters, as that would change the sound
    // and the init values during an install.
    EXPECT_EQ (inspect.initValues(), initBefore);
    EXPECT_EQ (processor->getCurrentProgram(), 6);
}

TEST_F (PresetFileTest, PresentMarkerLeavesTheFactoryFolderAlone)
{
    processor->installFactoryPresets();
    factoryFile (3).replaceWithText ("edited");
    factoryFile (4).deleteFile();
    factoryFolder.getChildFile ("Added.xml").replaceWithText ("added");

    // A second processor shows that the decision rests on the marker on disk and not on something
    // the first one remembers.
    QuavelAudioProcessor other;
    other.installFactoryPresets();

    EXPECT_EQ (fileBytes (factoryFile (3)), "edited");
    // A factory file that the user deleted stays deleted.
    EXPECT_FALSE (factoryFile (4).exists());
    EXPECT_TRUE (factoryFolder.getChildFile ("Added.xml").existsAsFile());
}

TEST_F (PresetFileTest, ReinstallWithoutMarkerReplacesTheWholeFolder)
{
    processor->installFactoryPresets();
    marker.deleteFile();
    root.getChildFile (".factory-v1").replaceWithText ("1");
    factoryFile (3).replaceWithText ("edited");
    // Three kinds of leftover, namely a preset, a hidden file and a file that is no preset, are
    // removed, while a subfolder and its contents stay.
    factoryFolder.getChildFile ("Stray.xml").replaceWithText ("stray");
    factoryFolder.getChildFile (".hidden").replaceWithText ("hidden");
    factoryFolder.getChildFile ("Notes.txt").replaceWithText ("notes");
    factoryFolder.getChildFile ("Subfolder").getChildFile ("Kept.xml").create();

    processor->installFactoryPresets();

    juce::StringArray expected;
    for (const auto& row : factoryPresets)
        expected.add (juce::String (row.name) + ".xml");
    expected.sort (false);

    EXPECT_EQ (fileNamesIn (factoryFolder), expected);
    EXPECT_TRUE (factoryFolder.getChildFile ("Subfolder").getChildFile ("Kept.xml").existsAsFile());
    EXPECT_TRUE (fileBytes (factoryFile (3)).startsWith ("<?xml"));
    EXPECT_TRUE (marker.existsAsFile());
    EXPECT_FALSE (root.getChildFile (".factory-v1").exists());
}

TEST_F (PresetFileTest, FailedWriteLeavesNoMarkerSoTheNextInstallTriesAgain)
{
    // A folder where a factory file belongs makes that one write fail.
    const auto obstacle = factoryFile (5);
    // The file inside keeps the folder from being empty, so a plain delete cannot clear it out of
    // the way.
    obstacle.getChildFile ("inside").create();
    ASSERT_TRUE (obstacle.isDirectory());

    processor->installFactoryPresets();

    // The marker is written only when each file was written, because its presence would stop the
    // next install from repairing the set.
    EXPECT_FALSE (marker.exists());
    EXPECT_TRUE (obstacle.isDirectory());
    EXPECT_TRUE (factoryFile (4).existsAsFile());
    // Row 15 comes after the blocked row 5, so one failure does not end the loop.
    EXPECT_TRUE (factoryFile (15).existsAsFile());

    obstacle.deleteRecursively();
    processor->installFactoryPresets();

    EXPECT_TRUE (marker.existsAsFile());
    EXPECT_TRUE (factoryFile (5).existsAsFile());
    EXPECT_EQ (fileNamesIn (factoryFolder).size(), 16);
}

TEST_F (PresetFileTest, InstallThatCannotCreateTheFolderLeavesNoMarker)
{
    // A file where the factory folder belongs.
    root.createDirectory();
    factoryFolder.replaceWithText ("not a folder");

    processor->installFactoryPresets();

    EXPECT_FALSE (marker.exists());
    // The file in the way is left as it is, neither deleted nor replaced by a folder.
    EXPECT_TRUE (factoryFolder.existsAsFile());
}

//==============================================================================
TEST_F (PresetFileTest, SaveNamesTheFileLegallyAndKeepsTheNameAsTyped)
{
    const struct
    {
        const char* name;
        const char* fileName;
    } cases[] = {
        { "Lead: Wobble", "Lead Wobble.xml" },
        { "??", ".xml" },
        { "Mine.xml", "Mine.xml.xml" },
        { "  Padded  ", "  Padded  .xml" },
        { "../Escape", "..Escape.xml" },
        { "..", "...xml" },
        { "a/b\\c", "abc.xml" },
        { "~Tilde", "~Tilde.xml" },
        { "~", "~.xml" },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (processor->saveUserPreset (c.name)) << c.name;

        // The path is joined as text because getChildFile() treats a name starting with ~ as an
        // absolute path on POSIX systems.
        const juce::File file (userFolder.getFullPathName() + "/" + c.fileName);
        ASSERT_TRUE (file.existsAsFile()) << c.name;
        EXPECT_EQ (file.getParentDirectory(), userFolder) << c.name;
        EXPECT_EQ (presetName(), c.name);
        EXPECT_EQ (juce::parseXML (file)->getStringAttribute ("presetName"), c.name);
    }

    // An equal count shows that no two names ended up in the same file and that nothing extra was
    // written.
    EXPECT_EQ (fileNamesIn (userFolder).size(), (int) std::size (cases));
    EXPECT_FALSE (root.getChildFile ("Escape.xml").exists());
    EXPECT_FALSE (juce::File (juce::File::getCurrentWorkingDirectory().getFullPathName() + "/~Tilde.xml").exists());
}

TEST_F (PresetFileTest, SaveWithBlankNameWritesNothing)
{
    // A name made of white space counts as blank, although spaces around a real name are kept, as
    // in "  Padded  ".
    for (const auto* name : { "", "   ", "\t\n" })
    {
        EXPECT_FALSE (processor->saveUserPreset (name));
        EXPECT_EQ (presetName(), "Init");
    }

    // The name is refused before the folder is created.
    EXPECT_FALSE (userFolder.exists());
}

TEST_F (PresetFileTest, SaveStoresAllNineLiveValuesAndOverwrites)
{
    setReal ("quavel", 0.2f);
    setReal ("bypass", 1.0f);
    ASSERT_TRUE (processor->saveUserPreset ("Mine"));

    setReal ("quavel", 0.7f);
    ASSERT_TRUE (processor->saveUserPreset ("Mine"));

    // The second save replaced the first file and did not add a numbered copy.
    EXPECT_EQ (fileNamesIn (userFolder), juce::StringArray ("Mine.xml"));

    // A new processor starts with bypass off and the default quavel, so 0.7 and bypass on can only
    // come from the file.
    QuavelAudioProcessor other;
    ASSERT_TRUE (other.loadPreset (userFolder.getChildFile ("Mine.xml")));
    EXPECT_FLOAT_EQ (other.parameters.getRawParameterValue ("quavel")->load(), 0.7f);
    EXPECT_EQ (other.parameters.getRawParameterValue ("bypass")->load(), 1.0f);
    EXPECT_EQ (other.parameters.state.getProperty ("presetName").toString(), "Mine");
}

TEST_F (PresetFileTest, SaveThatCannotWriteAnswersFalse)
{
    // A folder that is not empty takes the place of the file, so the write fails.
    userFolder.getChildFile ("Blocked.xml").getChildFile ("inside").create();

    EXPECT_FALSE (processor->saveUserPreset ("Blocked"));
    // The live name has changed even though the save answered false; a caller cannot take the name
    // as proof that a file exists.
    EXPECT_EQ (presetName(), "Blocked");
}

//==============================================================================
TEST_F (PresetFileTest, LoadAppliesTheFileAndTakesItsValuesAsInit)
{
    processor->setCurrentProgram (2);
    // The root tag is matched without regard to case, so this file loads although saved files
    // spell it QuavelState.
    const auto file = writeFile ("lower.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<quavelstate presetName="Lower Case">
  <PARAM id="chirp" value="0.77"/>
  <PARAM id="speed" value="5"/>
  <PARAM id="seed" value="123"/>
</quavelstate>)");

    EXPECT_TRUE (processor->loadPreset (file));

    EXPECT_FLOAT_EQ (real ("chirp"), 0.77f);
    EXPECT_EQ (real ("speed"), 5.0f);
    EXPECT_EQ (real ("seed"), 123.0f);
    EXPECT_FLOAT_EQ (processor->getInitValue ("chirp"), 0.77f);
    EXPECT_EQ (processor->getInitValue ("speed"), 5.0f);
    EXPECT_EQ (presetName(), "Lower Case");
    // Loading a file does not change the current program number, which stays at 2.
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    // Unlike a history step, a load stores no pending reseed, even though the seed changed to 123.
    EXPECT_EQ (processor->pendingReseed.load(), -1);
}

TEST_F (PresetFileTest, LoadRefusesWhatIsNotAPreset)
{
    processor->setCurrentProgram (10);
    const auto stateBefore = processor->parameters.copyState().toXmlString();
    const auto initBefore = inspect.initValues();

    const std::vector<std::pair<const char*, juce::File>> cases {
        { "missing file", root.getChildFile ("Nowhere.xml") },
        { "folder", root.getChildFile ("Folder.xml") },
        { "param root", writeFile ("param.xml", R"(<PARAM id="seed" value="5"/>)") },
        { "other root", writeFile ("other.xml", R"(<Quavel><PARAM id="seed" value="5"/></Quavel>)") },
        { "broken", writeFile ("broken.xml", R"(<QuavelState presetName="x"><PARAM id="seed" value="5"/>)") },
        { "empty", writeFile ("empty.xml", "") },
    };
    // The list only names the path of the folder case; the folder is made here. The index 1
    // depends on the order of the list.
    ASSERT_TRUE (cases[1].second.createDirectory());

    for (const auto& [what, file] : cases)
    {
        EXPECT_FALSE (processor->loadPreset (file)) << what;
        // A refusal leaves nothing half applied: the seed of 5 in some of these files must not
        // reach the live state.
        EXPECT_EQ (processor->parameters.copyState().toXmlString(), stateBefore) << what;
        EXPECT_EQ (inspect.initValues(), initBefore) << what;
    }
}

TEST_F (PresetFileTest, LoadingAFactoryFileSwitchesBypassOffUnlikeTheProgram)
{
    processor->installFactoryPresets();
    setReal ("bypass", 1.0f);

    processor->setCurrentProgram (9);
    // A program change leaves bypass as it is, whereas the file made from the same row carries
    // bypass 0 and applies it.
    EXPECT_EQ (real ("bypass"), 1.0f);

    ASSERT_TRUE (processor->loadPreset (factoryFile (9)));
    EXPECT_EQ (real ("bypass"), 0.0f);
    EXPECT_EQ (presetName(), "Karaoke Canary");
    EXPECT_FLOAT_EQ (real ("quavel"), 0.6f);
    EXPECT_EQ (real ("seed"), 61234.0f);
}

//==============================================================================
TEST_F (PresetFileTest, DeleteOnlyRemovesFilesInsideTheUserFolder)
{
    processor->installFactoryPresets();
    ASSERT_TRUE (processor->saveUserPreset ("Top"));
    const auto nested = userFolder.getChildFile ("Sub").getChildFile ("Nested.xml");
    ASSERT_TRUE (nested.create());
    const auto beside = root.getChildFile ("Beside.xml");
    ASSERT_TRUE (beside.create());

    EXPECT_FALSE (processor->deleteUserPreset (factoryFile (0)));
    EXPECT_TRUE (factoryFile (0).existsAsFile());
    EXPECT_FALSE (processor->deleteUserPreset (beside));
    EXPECT_TRUE (beside.existsAsFile());
    EXPECT_FALSE (processor->deleteUserPreset (userFolder.getChildFile ("Missing.xml")));
    // A folder inside the user folder is refused; just files can be deleted.
    EXPECT_FALSE (processor->deleteUserPreset (userFolder.getChildFile ("Sub")));
    EXPECT_TRUE (userFolder.getChildFile ("Sub").isDirectory());
    // getChildFile() resolves the "..", so this is the same file as beside. It lies outside the
    // user folder although it was reached from there.
    EXPECT_FALSE (processor->deleteUserPreset (userFolder.getChildFile ("../Beside.xml")));
    EXPECT_TRUE (beside.existsAsFile());

    // A file at a deeper level still counts as inside the user folder.
    EXPECT_TRUE (processor->deleteUserPreset (nested));
    EXPECT_FALSE (nested.exists());
    EXPECT_TRUE (processor->deleteUserPreset (userFolder.getChildFile ("Top.xml")));
    EXPECT_FALSE (userFolder.getChildFile ("Top.xml").exists());
}

TEST_F (PresetFileTest, LoadTurnsAValueThatIsNotANumberIntoTheDefault)
{
    // 0.9 differs from the default of 0.3, so the check below can tell a reset to the default from
    // a value that was merely left alone.
    setReal ("beak", 0.9f);
    const auto file = writeFile ("nan.xml", R"(<QuavelState presetName="Odd"><PARAM id="beak" value="nan"/><PARAM id="seed" value="12"/></QuavelState>)");

    ASSERT_TRUE (processor->loadPreset (file));
    EXPECT_FLOAT_EQ (real ("beak"), 0.3f);
    // One unusable value does not spoil the rest of the file; the seed is still applied.
    EXPECT_EQ (real ("seed"), 12.0f);
}
