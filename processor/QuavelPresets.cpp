/*
 * Keeps presets as XML files in a factory folder and a user folder. installFactoryPresets writes
 * the factory bank and leaves a marker file, which turns later calls into an early return. A
 * preset file holds a whole state tree, so loadPreset hands its text to restoreSavedState, the
 * path that state from the host takes too.
 */
#include "QuavelAudioProcessor.h"
#include "SavedDocument.h"

namespace
{
// The name carries the bank's version: under a new name the marker is not found, and the next
// install clears and rewrites the bank.
const char* const factoryMarkerName = ".factory-v2";
const char* const oldFactoryMarkerName = ".factory-v1";
}

juce::File QuavelAudioProcessor::getPresetRootFolder() const
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("Pellory")
        .getChildFile ("Quavel")
        .getChildFile ("Presets");
}

juce::File QuavelAudioProcessor::getFactoryPresetFolder() const { return getPresetRootFolder().getChildFile ("Factory"); }
juce::File QuavelAudioProcessor::getUserPresetFolder() const    { return getPresetRootFolder().getChildFile ("User"); }

// The file is always a direct child of the folder: the legal name holds no separator, and
// joining it to the folder's path keeps a leading "~" from being read as a home folder.
juce::File QuavelAudioProcessor::presetFileIn (const juce::File& folder, const juce::String& presetName)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString()
                       + juce::File::createLegalFileName (presetName) + ".xml");
}

bool QuavelAudioProcessor::writePresetFile (const juce::ValueTree& state, const juce::File& file)
{
    if (const auto xml = state.createXml())
        return xml->writeTo (file);

    return false;
}

//==============================================================================
void QuavelAudioProcessor::installFactoryPresets()
{
    const auto root = getPresetRootFolder();
    const auto factoryFolder = getFactoryPresetFolder();
    const auto userFolder = getUserPresetFolder();
    const auto marker = root.getChildFile (factoryMarkerName);

    if (marker.existsAsFile())
        return;

    root.getChildFile (oldFactoryMarkerName).deleteFile();
    factoryFolder.createDirectory();
    userFolder.createDirectory();

    // All files directly in the factory folder go, whatever put them there, so a preset dropped
    // from the bank does not linger.
    for (const auto& file : factoryFolder.findChildFiles (juce::File::findFiles, false, "*"))
        file.deleteFile();

    // A bank that was not written whole gets no marker, so the next editor tries again.
    auto wholeBankWritten = factoryFolder.isDirectory() && userFolder.isDirectory();

    // The live state serves as a template: it supplies the root tag that restoreSavedState checks
    // and the parameter children that setValue looks up by ID.
    const auto live = copyLiveState();

    for (const auto& row : factoryPresets)
    {
        auto state = live.createCopy();
        state.setProperty ("presetName", juce::String (row.name), nullptr);

        const auto setValue = [&state] (const char* id, double value)
        {
            if (auto param = state.getChildWithProperty ("id", id); param.isValid())
                param.setProperty ("value", value, nullptr);
        };

        for (const auto& [id, value] : factoryRowValues (row))
            setValue (id, (double) value);

        // A row has no bypass value; without this line the live bypass setting would end up in the
        // factory files.
        setValue ("bypass", 0.0);

        if (! writePresetFile (state, presetFileIn (factoryFolder, row.name)))
            wholeBankWritten = false;
    }

    if (wholeBankWritten)
        marker.replaceWithText ("1", false, false, "\r\n");
}

bool QuavelAudioProcessor::saveUserPreset (const juce::String& name)
{
    if (name.trim().isEmpty())
        return false;

    const auto userFolder = getUserPresetFolder();
    userFolder.createDirectory();

    auto state = copyLiveState();
    state.setProperty ("presetName", name, nullptr);

    {
        // The saved copy was taken before this, so the name is set on both trees. The scope gives
        // up the message thread access before the file is written.
        const MessageThreadAccess access;
        parameters.state.setProperty ("presetName", name, nullptr);
    }

    return writePresetFile (state, presetFileIn (userFolder, name));
}

bool QuavelAudioProcessor::loadPreset (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    return restoreSavedState (SavedDocument::textOfFile (file));
}

bool QuavelAudioProcessor::deleteUserPreset (const juce::File& file)
{
    // Only files below the user folder can be deleted here, so a factory preset is refused.
    if (! file.existsAsFile() || ! file.isAChildOf (getUserPresetFolder()))
        return false;

    return file.deleteFile();
}
