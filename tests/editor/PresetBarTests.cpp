/*
 * Drives the preset list and the save and delete dialogs through the editor's own controls, then
 * checks the list, the files on disk and the processor's preset name. Clicks and combo changes
 * take effect through the message queue, so the helpers pump it before they look at a result.
 * Combo ids count from 1 across the factory files and then the user files, without gaps, so id n
 * stands for presetFiles()[n - 1]. Tests that write files behind the editor's back reopen it to
 * have them listed.
 */
#include "QuavelTestFixture.h"

namespace
{
const juce::KeyPress returnKey { juce::KeyPress::returnKey };
const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };

// The factory section as the combo lists it when every factory file is there.
juce::StringArray factoryRows()
{
    // The heading takes row 0, so with every file present the row index equals the number shown:
    // row 3 reads "3 Morning Wren".
    juce::StringArray rows { "[FACTORY]" };

    for (int i = 0; i < 16; ++i)
        rows.add (juce::String (i + 1) + " " + factoryPresets[i].name);

    return rows;
}

// Adds shortcuts over the editor fixture for the three things a preset action changes: the
// selection, the delete button and the name kept in the processor's state.
class PresetBarTest : public EditorTest
{
protected:
    juce::String presetName() const { return processor->parameters.state.getProperty ("presetName").toString(); }
    // Gives 0 when nothing is selected.
    int selectedId()                { return inspectEditor->presetCombo().getSelectedId(); }
    bool deleteEnabled()            { return inspectEditor->deleteButton().isEnabled(); }

    juce::File userFile (const juce::String& fileName) const { return userFolder.getChildFile (fileName); }

    // An empty QuavelState element is enough for a file that only has to be listed. A failed
    // ASSERT in here leaves this helper, not the test that called it.
    void writeUserFiles (const juce::StringArray& fileNames) const
    {
        for (const auto& name : fileNames)
            ASSERT_TRUE (userFile (name).replaceWithText ("<QuavelState/>")) << name;
    }

    void reopenEditor()
    {
        closeEditor();
        openEditor();
    }

    // A click on the button, then the dialog it opened.
    juce::AlertWindow* openDialogWith (juce::Button& button)
    {
        // triggerClick only posts the click, so no dialog exists until the queue has run. The
        // result is null if none opened.
        button.triggerClick();
        pumpMessages();
        return openDialog();
    }

    // The dialog's buttons as "text=result key" for each, in order.
    static juce::StringArray buttonsOf (juce::AlertWindow& dialog)
    {
        // Produces entries such as "Save Return" and "Cancel Escape", so one comparison covers the
        // wording, the order and the shortcuts.
        juce::StringArray buttons;

        for (auto* child : dialog.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.add (button->getButtonText()
                             + (button->isRegisteredForShortcut (returnKey) ? " Return" : "")
                             + (button->isRegisteredForShortcut (escapeKey) ? " Escape" : ""));

        return buttons;
    }

    // The message, from the text a screen reader reads: the title, ". ", the message.
    static juce::String messageOf (juce::AlertWindow& dialog)
    {
        // "Save Preset. Name your bird:" gives "Name your bird:". If there is no label, or its
        // text lacks the title prefix, the result is empty.
        for (auto* child : dialog.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label->getText().fromFirstOccurrenceOf (dialog.getName() + ". ", false, false);

        return {};
    }

    // Opens the save dialog, types the name into its field and presses Return there.
    void saveThroughDialog (const juce::String& name)
    {
        auto* dialog = openDialogWith (inspectEditor->saveButton());
        ASSERT_NE (dialog, nullptr);
        auto* field = dialog->getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        // The text goes in unchanged, which lets a test pass control characters that key presses
        // might not deliver.
        field->insertTextAtCaret (name);
        pressKey (*field, returnKey);
        pumpMessages();
        // The dialog pointer must not be used from here on; the check looks the window up afresh.
        EXPECT_EQ (openDialog(), nullptr) << "the dialog closes";
    }

    // Selects the user entry with this text, as a pick in the list does.
    void pickEntry (const juce::String& text)
    {
        auto& combo = inspectEditor->presetCombo();

        // The index skips headings and the separator. Starting at factoryFileCount() keeps a
        // factory entry with the same text from being picked.
        for (int i = 0; i < combo.getNumItems(); ++i)
            if (combo.getItemText (i) == text && i >= inspectEditor->factoryFileCount())
                combo.setSelectedId (combo.getItemId (i));

        pumpMessages();
        // If no entry matched, the old selection is still showing and the test fails here.
        ASSERT_EQ (combo.getText(), text);
    }
};
} // namespace

//==============================================================================
TEST_F (PresetBarTest, WithoutUserFilesOnlyTheFactorySectionIsListed)
{
    EXPECT_EQ (inspectEditor->presetRows(), factoryRows());
    EXPECT_EQ (inspectEditor->factoryFileCount(), 16);
    EXPECT_EQ (inspectEditor->presetFiles().size(), 16);
    EXPECT_EQ (inspectEditor->presetCombo().getTextWhenNothingSelected(), "PRESETS");
}

TEST_F (PresetBarTest, FactoryEntriesAreTheRowFilesThatExist)
{
    ASSERT_TRUE (factoryFolder.getChildFile ("Morning Wren.xml").deleteFile());
    // A file that no factory row names, to show that the section follows the table and not the
    // folder.
    ASSERT_TRUE (factoryFolder.getChildFile ("Stray.xml").replaceWithText ("<QuavelState/>"));
    reopenEditor();

    auto expected = factoryRows();
    // Rows 0 to 2 stay and the 14 rows from index 3 go. The loop adds the presets after the
    // deleted one back with numbers one lower, so "4" becomes "3" and the last is 15.
    expected.removeRange (3, 14);

    for (int i = 3; i < 16; ++i)
        expected.add (juce::String (i) + " " + factoryPresets[i].name);

    EXPECT_EQ (inspectEditor->presetRows(), expected);
    EXPECT_EQ (inspectEditor->factoryFileCount(), 15);

    // Checks entry by entry that text and file still belong together after the numbers closed up.
    for (int i = 0; i < inspectEditor->presetFiles().size(); ++i)
        EXPECT_EQ (inspectEditor->presetCombo().getItemText (i), inspectEditor->presetFiles()[i].getFileNameWithoutExtension())
            << "entry with id " << i + 1;
}

TEST_F (PresetBarTest, UserFilesFollowTheFactorySectionByUpperCasedName)
{
    // Covers mixed case in names and extension, digits, a leading dot and a file of another type.
    writeUserFiles ({ "bird.xml", "Zed.XML", "b9.xml", "Bird 2.xml", "b10.xml", ".hidden.xml", "notes.txt" });
    // A folder with a matching name must not be listed, nor the file inside it.
    ASSERT_TRUE (userFolder.getChildFile ("Nested.xml").createDirectory());
    ASSERT_TRUE (userFolder.getChildFile ("Nested.xml").getChildFile ("Deep.xml").replaceWithText ("<QuavelState/>"));
    reopenEditor();

    auto expected = factoryRows();
    // Names compare character by character, so b10 comes before b9. The extension takes part: in
    // "BIRD 2.XML" the space sorts before the dot of "BIRD.XML", which puts Bird 2 first.
    expected.addArray ({ "--", "[YOUR PRESETS]", "17 .hidden", "18 b10", "19 b9", "20 Bird 2", "21 bird", "22 Zed" });

    EXPECT_EQ (inspectEditor->presetRows(), expected);
    EXPECT_EQ (inspectEditor->factoryFileCount(), 16);
    // Index 18 belongs to id 19, the "19 b9" row.
    EXPECT_EQ (inspectEditor->presetFiles()[18], userFile ("b9.xml"));
}

//==============================================================================
TEST_F (PresetBarTest, OpeningTheEditorSelectsTheNamedPresetWithoutLoadingIt)
{
    closeEditor();
    processor->setCurrentProgram (2);
    // Moves the knob away from the program's value, so a load during opening would show as a
    // changed beak.
    setReal ("beak", 0.9f);
    // Starts recording after the program change, so any event can only come from opening the
    // editor.
    HostRecorder host (*processor);

    openEditor();

    // Program 2 counts from 0 and id 3 from 1; both mean Morning Wren.
    EXPECT_EQ (selectedId(), 3);
    EXPECT_EQ (inspectEditor->selectedPresetText(), "Morning Wren");
    EXPECT_FALSE (deleteEnabled());
    EXPECT_FLOAT_EQ (real ("beak"), 0.9f);
    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ").toStdString();
}

TEST_F (PresetBarTest, NameWithCharactersAFileCannotHoldSelectsItsLegalFile)
{
    ASSERT_TRUE (processor->saveUserPreset ("Owl Night"));
    // The state keeps the colon, which the file name drops, so the lookup must compare the legal
    // form of the name.
    processor->parameters.state.setProperty ("presetName", "Owl: Night", nullptr);
    reopenEditor();

    EXPECT_EQ (inspectEditor->selectedPresetText(), "Owl Night");
    EXPECT_TRUE (deleteEnabled());
}

TEST_F (PresetBarTest, UserPresetNamedLikeAFactoryPresetIsListedInBothSections)
{
    saveThroughDialog ("Init");

    const auto rows = inspectEditor->presetRows();
    EXPECT_TRUE (rows.contains ("1 Init"));
    EXPECT_TRUE (rows.contains ("17 Init"));
    EXPECT_EQ (selectedId(), 17) << "right after the save, the saved file";
    EXPECT_TRUE (deleteEnabled());

    // The state holds just the name "Init", which fits both entries. The save could select its own
    // file, but a sync has only the name to go by.
    inspectEditor->syncPresetCombo();

    EXPECT_EQ (selectedId(), 1) << "a later sync finds the factory entry first";
    EXPECT_FALSE (deleteEnabled());
}

TEST_F (PresetBarTest, PickingAnEntryLoadsItAndPickingItAgainDoesNot)
{
    auto& combo = inspectEditor->presetCombo();
    combo.setSelectedId (3);
    pumpMessages();

    // Id 3 is the third row of the table, index 2.
    EXPECT_FLOAT_EQ (real ("quavel"), factoryPresets[2].quavel);
    EXPECT_EQ (inspectEditor->seedBox().getText(), juce::String (factoryPresets[2].seed));
    EXPECT_FALSE (deleteEnabled());

    setReal ("quavel", 0.9f);
    // Setting the id already selected sends no change, so the edited 0.9 survives.
    combo.setSelectedId (3);
    pumpMessages();

    EXPECT_FLOAT_EQ (real ("quavel"), 0.9f) << "the selected entry is not loaded again";
}

TEST_F (PresetBarTest, EntryWhoseFileFailsToLoadStaysSelected)
{
    // The null contents mark the entry whose file is valid when listed and gone when picked.
    const struct { const char* name; const char* contents; } cases[] {
        { "Not XML", "<<<" },
        { "Other Root", "<OtherState/>" },
        { "Gone", nullptr },
    };

    for (const auto& c : cases)
        ASSERT_TRUE (userFile (juce::String (c.name) + ".xml").replaceWithText (c.contents != nullptr ? c.contents : "<QuavelState/>"));

    reopenEditor();
    // Deleted only after the list was built; earlier, the entry would not be there to pick.
    ASSERT_TRUE (userFile ("Gone.xml").deleteFile());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setReal ("seed", 321.0f);
        // Puts a stale text in the box without telling its listeners. The box must read 321
        // afterwards, so it is refreshed from the parameter even when the load fails.
        inspectEditor->seedBox().setText ("7", false);

        pickEntry (c.name);

        EXPECT_TRUE (deleteEnabled());
        EXPECT_FLOAT_EQ (real ("seed"), 321.0f) << "nothing was loaded";
        EXPECT_EQ (inspectEditor->seedBox().getText(), "321");
    }
}

//==============================================================================
TEST_F (PresetBarTest, SaveDialogAsksForANameAndSavesOnReturn)
{
    auto* dialog = openDialogWith (inspectEditor->saveButton());
    ASSERT_NE (dialog, nullptr);

    EXPECT_EQ (dialog->getName(), "Save Preset");
    EXPECT_EQ (messageOf (*dialog), "Name your bird:");
    EXPECT_EQ (dialog->getAlertType(), juce::MessageBoxIconType::NoIcon);
    EXPECT_EQ (buttonsOf (*dialog), (juce::StringArray { "Save Return", "Cancel Escape" }));
    // Without a parent the dialog does not depend on the editor's lifetime, which the test with a
    // closed editor builds on.
    EXPECT_EQ (dialog->getParentComponent(), nullptr) << "a window of its own";
    EXPECT_NE (&dialog->getLookAndFeel(), &inspectEditor->lookAndFeel());

    auto* field = dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->isEmpty());
    // A password character of 0 means the typed text is shown as it is.
    EXPECT_EQ (field->getPasswordCharacter(), 0);

    typeText (*field, "  Dawn Chorus ");
    pressKey (*field, returnKey);
    pumpMessages();

    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_TRUE (userFile ("Dawn Chorus.xml").existsAsFile()) << "saved under the trimmed name";
    EXPECT_EQ (presetName(), "Dawn Chorus");
    EXPECT_EQ (inspectEditor->selectedPresetText(), "Dawn Chorus");
    // The first user file follows the sixteen factory entries.
    EXPECT_EQ (selectedId(), 17);
    EXPECT_TRUE (deleteEnabled());
}

TEST_F (PresetBarTest, SaveDialogSavesNothingOnCancelOrABlankName)
{
    // A case with a button name triggers that button and ignores its key; a null button means the
    // key is pressed in the name field. The blank names show that Save and Return also refuse to
    // write a file with nothing left after trimming.
    const struct { const char* what; const char* typed; const char* button; juce::KeyPress key; } cases[] {
        { "Escape", "Kept Out", nullptr, escapeKey },
        { "Cancel", "Kept Out", "Cancel", {} },
        { "blanks, Save", "   ", "Save", {} },
        { "blanks, Return", "   ", nullptr, returnKey },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* dialog = openDialogWith (inspectEditor->saveButton());
        ASSERT_NE (dialog, nullptr);
        auto* field = dialog->getTextEditor ("name");
        typeText (*field, c.typed);

        if (c.button != nullptr)
            dialog->triggerButtonClick (c.button);
        else
            pressKey (*field, c.key);

        pumpMessages();

        EXPECT_EQ (openDialog(), nullptr);
        // The pattern takes any file name, so a file with another or no extension would be noticed
        // too.
        EXPECT_TRUE (userFolder.findChildFiles (juce::File::findFiles, false, "*").isEmpty());
        EXPECT_EQ (inspectEditor->presetRows(), factoryRows());
        EXPECT_EQ (presetName(), "Init");
        EXPECT_EQ (selectedId(), 1);
        EXPECT_FALSE (deleteEnabled());
    }
}

TEST_F (PresetBarTest, SavingOverAUserPresetKeepsOneEntryAndSelectsIt)
{
    saveThroughDialog ("Dawn");
    // Changes the sound between the saves, so the two files would differ.
    setReal ("beak", 0.75f);
    inspectEditor->syncPresetCombo();
    saveThroughDialog ("Dawn");

    const auto rows = inspectEditor->presetRows();
    // Three rows are added in all: the separator, the heading and a single "17 Dawn". A second
    // entry would make it four.
    EXPECT_EQ (rows.size(), factoryRows().size() + 3);
    EXPECT_EQ (rows[rows.size() - 1], "17 Dawn");
    EXPECT_EQ (selectedId(), 17);
    EXPECT_TRUE (deleteEnabled());

    // Moves the knob away first, so 0.75 can only come from the file.
    setReal ("beak", 0.1f);
    ASSERT_TRUE (processor->loadPreset (userFile ("Dawn.xml")));
    EXPECT_FLOAT_EQ (real ("beak"), 0.75f) << "the file holds the second save";
}

// A name is outside input: whatever it holds, the file lands directly in the user folder.
TEST_F (PresetBarTest, HostileNameSavesInsideTheUserFolder)
{
    // Mixes a home shortcut, parent steps, both kinds of separator, a real folder name and control
    // characters.
    juce::String name ("~/../..\\Factory/../\x01\x1b\t..");

    // The 24 characters above plus 40 repeats of 7 give 304, longer than the 255 that common file
    // systems allow for one name.
    while (name.length() < 300)
        name << "evil/..";

    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // The search below covers the home folder, so the test's own folders must lie inside it for
    // the comparison to see them.
    ASSERT_TRUE (root.isAChildOf (home));
    const auto before = home.findChildFiles (juce::File::findFiles, true, "*");

    saveThroughDialog (name);

    auto added = home.findChildFiles (juce::File::findFiles, true, "*");
    // What remains is exactly what the save created, wherever under the home folder it landed.
    added.removeValuesIn (before);

    ASSERT_EQ (added.size(), 1) << "one file, nowhere else";
    EXPECT_EQ (added[0].getParentDirectory(), userFolder);
    EXPECT_FALSE (added[0].getFileName().containsAnyOf ("/\\"));
    EXPECT_EQ (inspectEditor->presetFiles().getLast(), added[0]);
    // With a single user file, the last id equals the number of files.
    EXPECT_EQ (selectedId(), inspectEditor->presetFiles().size());
    EXPECT_TRUE (deleteEnabled());
    // The name mentions the Factory folder, so its file count is checked as well.
    EXPECT_EQ (factoryFolder.findChildFiles (juce::File::findFiles, false, "*").size(), 16);
}

//==============================================================================
TEST_F (PresetBarTest, DeleteDialogConfirmsAndDeletesTheSelectedUserPreset)
{
    saveThroughDialog ("Old Crow");
    ASSERT_TRUE (deleteEnabled());

    auto* dialog = openDialogWith (inspectEditor->deleteButton());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Delete Preset");
    EXPECT_EQ (messageOf (*dialog), "Delete \"Old Crow\"? This can't be undone.");
    EXPECT_EQ (dialog->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (buttonsOf (*dialog), (juce::StringArray { "Delete Return", "Cancel Escape" }));

    // Return is sent to the dialog itself, as this one is not given a text field.
    pressKey (*dialog, returnKey);
    pumpMessages();

    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_FALSE (userFile ("Old Crow.xml").exists());
    EXPECT_EQ (inspectEditor->presetRows(), factoryRows());
    // No other entry takes over the selection, so the combo falls back to its "PRESETS" text.
    EXPECT_EQ (selectedId(), 0);
    EXPECT_EQ (inspectEditor->presetCombo().getTextWhenNothingSelected(), "PRESETS");
    EXPECT_FALSE (deleteEnabled());
    EXPECT_EQ (presetName(), "Old Crow") << "the sound keeps its name";
}

TEST_F (PresetBarTest, DeleteDialogKeepsThePresetOnCancel)
{
    // One saved preset serves both cases, since each must leave it in place.
    saveThroughDialog ("Old Crow");

    const struct { const char* what; const char* button; } cases[] { { "Escape", nullptr }, { "Cancel", "Cancel" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* dialog = openDialogWith (inspectEditor->deleteButton());
        ASSERT_NE (dialog, nullptr);

        if (c.button != nullptr)
            dialog->triggerButtonClick (c.button);
        else
            pressKey (*dialog, escapeKey);

        pumpMessages();

        EXPECT_EQ (openDialog(), nullptr);
        EXPECT_TRUE (userFile ("Old Crow.xml").existsAsFile());
        EXPECT_EQ (inspectEditor->selectedPresetText(), "Old Crow");
        EXPECT_TRUE (deleteEnabled());
    }
}

TEST_F (PresetBarTest, FactoryEntryOpensNoDeleteDialog)
{
    ASSERT_EQ (selectedId(), 1);
    EXPECT_FALSE (deleteEnabled());
    // The click is sent to the disabled button directly, and it must still open nothing.
    EXPECT_EQ (openDialogWith (inspectEditor->deleteButton()), nullptr);
}

// The host may close the view while a dialog waits: the dialog then only closes.
TEST_F (PresetBarTest, DialogAnsweredAfterTheEditorClosedOnlyCloses)
{
    const struct { const char* what; bool deleting; const char* button; } cases[] {
        { "save, Save", false, "Save" },
        { "save, Cancel", false, "Cancel" },
        { "delete, Delete", true, "Delete" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The name and a matching file, followed by a reopen, select a user preset. That enables
        // the delete button for the third case.
        processor->parameters.state.setProperty ("presetName", "Kept", nullptr);
        ASSERT_TRUE (userFile ("Kept.xml").replaceWithText ("<QuavelState/>"));
        reopenEditor();

        auto* dialog = openDialogWith (c.deleting ? inspectEditor->deleteButton() : inspectEditor->saveButton());
        ASSERT_NE (dialog, nullptr);

        // Only the save dialog has this field; for the delete dialog the lookup gives null and
        // nothing is typed.
        if (auto* field = dialog->getTextEditor ("name"))
            typeText (*field, "Late");

        closeEditor();
        // Lets everything the closing editor left in the queue run before the dialog is answered.
        pumpMessages();
        dialog->triggerButtonClick (c.button);
        pumpMessages();

        EXPECT_EQ (openDialog(), nullptr);
        EXPECT_TRUE (userFile ("Kept.xml").existsAsFile());
        // "Late" was typed and Save pressed, so this file would exist if the answer still reached
        // the saving code.
        EXPECT_FALSE (userFile ("Late.xml").exists());
        EXPECT_EQ (presetName(), "Kept");
        // The next case begins with a reopen, and the fixture expects an editor to be there.
        openEditor();
    }
}
