/*
 * Keeps the preset box in step with the preset files on disk and runs the save and delete dialogs.
 * A refresh fills one file list and the box together, factory files first, so entry i always has
 * item id i + 1 and the factory count marks where user files begin. Selecting, loading and
 * deleting all rely on that mapping. The dialogs are asynchronous: each hands its result to a
 * finishing method, which rebuilds the list only when the processor reports success.
 */
#include "QuavelAudioProcessorEditor.h"

namespace
{
const char* const noPresetText = "PRESETS";

// With 16 factory files and 18 in all, 16 and 17 are user entries; 15 is not, nor is -1, the index
// when nothing is selected.
bool isUserPresetIndex (int index, int factoryFileCount, int fileCount)
{
    return factoryFileCount <= index && index < fileCount;
}
} // namespace

//==============================================================================
// The factory files that exist, in bank order, then every user file sorted by name.
void QuavelAudioProcessorEditor::refreshPresetList()
{
    presetFiles.clear();
    presetCombo.clear (juce::dontSendNotification);

    juce::Array<juce::File> factoryFiles;

    // Missing files are skipped, so the factory section can be shorter than the bank and a list
    // index is not a bank index.
    for (int i = 0; i < QuavelAudioProcessor::factoryPresetCount(); ++i)
        if (const auto file = QuavelAudioProcessor::presetFileIn (audioProcessor.getFactoryPresetFolder(), factoryPresets[i].name);
            file.existsAsFile())
            factoryFiles.add (file);

    juce::Array<juce::File> userFiles;

    // The extension is matched with case ignored, so "Robin.XML" is listed too. Subfolders are not
    // searched.
    for (const auto& file : audioProcessor.getUserPresetFolder().findChildFiles (juce::File::findFiles, false, "*"))
        if (file.getFileName().matchesWildcard ("*.xml", true))
            userFiles.add (file);

    std::sort (userFiles.begin(), userFiles.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().toUpperCase().compare (b.getFullPathName().toUpperCase()) < 0;
    });

    // Counts the files found, not the bank's rows, because isUserPresetIndex compares it with list
    // positions.
    factoryFileCount = factoryFiles.size();

    const auto addEntries = [this] (const juce::Array<juce::File>& files)
    {
        for (const auto& file : files)
        {
            presetFiles.add (file);
            // The size after adding serves as the id, so the first entry gets 1. Id 0 is left
            // free, since the combo box uses it for no selection.
            presetCombo.addItem (file.getFileNameWithoutExtension(), presetFiles.size());
        }
    };

    presetCombo.addSectionHeading ("FACTORY");
    addEntries (factoryFiles);

    if (! userFiles.isEmpty())
    {
        presetCombo.addSeparator();
        presetCombo.addSectionHeading ("YOUR PRESETS");
        addEntries (userFiles);
    }
}

// Selects the first entry named after "presetName", without loading it.
void QuavelAudioProcessorEditor::syncPresetCombo()
{
    const auto name = audioProcessor.parameters.state.getProperty ("presetName").toString();

    if (name.isNotEmpty())
    {
        // A file name may lack characters the preset name has: "Who?" also matches a file called
        // "Who".
        const auto legal = juce::File::createLegalFileName (name);

        for (int i = 0; i < presetFiles.size(); ++i)
        {
            // Factory entries come first, so one of them wins over a user file of the same name.
            const auto entry = presetFiles.getReference (i).getFileNameWithoutExtension();

            if (entry == name || entry == legal)
            {
                selectPresetEntry (i);
                return;
            }
        }
    }

    presetCombo.setSelectedId (0, juce::dontSendNotification);
    presetCombo.setTextWhenNothingSelected (noPresetText);
    deleteButton.setEnabled (false);
}

// Shows entry i as selected without loading it; DEL follows the entry's section.
void QuavelAudioProcessorEditor::selectPresetEntry (int index)
{
    presetCombo.setSelectedId (index + 1, juce::dontSendNotification);
    deleteButton.setEnabled (isUserPresetIndex (index, factoryFileCount, presetFiles.size()));
}

void QuavelAudioProcessorEditor::loadSelectedPreset()
{
    // No selection gives id 0 and index -1, which loads nothing and leaves DEL disabled.
    const auto index = presetCombo.getSelectedId() - 1;

    if (juce::isPositiveAndBelow (index, presetFiles.size()))
    {
        audioProcessor.loadPreset (presetFiles.getReference (index));
        syncSeedBox();
    }

    deleteButton.setEnabled (isUserPresetIndex (index, factoryFileCount, presetFiles.size()));
}

//==============================================================================
void QuavelAudioProcessorEditor::showSavePresetDialog()
{
    auto* dialog = new juce::AlertWindow ("Save Preset", "Name your bird:", juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("name", {}, "Preset name", false);
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The final true makes JUCE delete the dialog once it is dismissed, after this callback, so
    // its text can still be read here and nothing else may delete it. The SafePointer covers an
    // editor closed in the meantime.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create (
        [editor = juce::Component::SafePointer<QuavelAudioProcessorEditor> (this), dialog] (int result)
        {
            if (editor != nullptr)
                editor->savePresetDialogFinished (result, *dialog);

            dialog->setVisible (false);
        }), true);
}

void QuavelAudioProcessorEditor::savePresetDialogFinished (int result, juce::AlertWindow& dialog)
{
    if (result != 1)
        return;

    const auto name = dialog.getTextEditorContents ("name").trim();

    // A blank name or a failed save leaves the list and the selection as they were.
    if (name.isEmpty() || ! audioProcessor.saveUserPreset (name))
        return;

    refreshPresetList();

    const auto target = QuavelAudioProcessor::presetFileIn (audioProcessor.getUserPresetFolder(), name);

    for (int i = 0; i < presetFiles.size(); ++i)
    {
        // Compared by full path, so a factory preset with the same name is not picked. Case is
        // ignored because the file on disk may be spelled in another case than the typed name.
        if (presetFiles.getReference (i).getFullPathName().equalsIgnoreCase (target.getFullPathName()))
        {
            selectPresetEntry (i);
            return;
        }
    }

    deleteButton.setEnabled (false);
}

void QuavelAudioProcessorEditor::showDeletePresetDialog()
{
    const auto index = presetCombo.getSelectedId() - 1;

    if (! isUserPresetIndex (index, factoryFileCount, presetFiles.size()))
        return;

    // The callback keeps the file itself, not its index, because the list may be rebuilt while the
    // dialog is open.
    const auto file = presetFiles[index];
    auto* dialog = new juce::AlertWindow ("Delete Preset",
                                          "Delete \"" + file.getFileNameWithoutExtension() + "\"? This can't be undone.",
                                          juce::MessageBoxIconType::WarningIcon, this);
    dialog->addButton ("Delete", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    dialog->enterModalState (true, juce::ModalCallbackFunction::create (
        [editor = juce::Component::SafePointer<QuavelAudioProcessorEditor> (this), dialog, file] (int result)
        {
            if (editor != nullptr)
                editor->deletePresetDialogFinished (result, file);

            dialog->setVisible (false);
        }), true);
}

void QuavelAudioProcessorEditor::deletePresetDialogFinished (int result, const juce::File& file)
{
    // Cancelling short-circuits the test, so the processor is asked to delete only after result 1.
    if (result != 1 || ! audioProcessor.deleteUserPreset (file))
        return;

    refreshPresetList();
    presetCombo.setTextWhenNothingSelected (noPresetText);
    deleteButton.setEnabled (false);
}
