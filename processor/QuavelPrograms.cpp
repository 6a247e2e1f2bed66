#include "QuavelAudioProcessor.h"
#include "SavedDocument.h"

const FactoryPreset factoryPresets[16] = {
    //  name                  quavel speed freeSpeed chirp  beak   flutter feathers seed
    { "Init",                 0.15f, 2,    2.0f,     0.05f, 0.3f,  0.1f,   0.55f,   11711 },
    { "Sober Sparrow",        0.85f, 4,    1.0f,     0.9f,  0.85f, 0.65f,  0.3f,    68768 },
    { "Morning Wren",         0.28f, 3,    3.5f,     0.15f, 0.4f,  0.18f,  0.7f,    20260 },
    { "Velvet Dove",          0.4f,  1,    1.5f,     0.1f,  0.65f, 0.4f,   0.9f,    42424 },
    { "Tipsy Robin",          0.45f, 3,    4.5f,     0.35f, 0.45f, 0.25f,  0.85f,   3341  },
    { "Hummingbird Trill",    0.35f, 6,    12.0f,    0.3f,  0.35f, 0.75f,  0.95f,   50505 },
    { "Haunted Parrot",       0.5f,  0,    0.6f,     0.2f,  0.85f, 0.3f,   0.9f,    66600 },
    { "Disco Duckling",       0.55f, 5,    8.0f,     0.45f, 0.45f, 0.9f,   1.0f,    19770 },
    { "Loopy Lorikeet",       0.55f, 7,    7.7f,     0.5f,  0.5f,  0.55f,  0.95f,   7777  },
    { "Karaoke Canary",       0.6f,  4,    6.0f,     0.65f, 0.55f, 0.35f,  1.0f,    61234 },
    { "Seasick Seagull",      0.75f, 2,    2.2f,     0.6f,  0.6f,  0.5f,   1.0f,    84613 },
    { "Whiskey Quaveler",     0.8f,  3,    5.5f,     0.75f, 0.5f,  0.45f,  1.0f,    90210 },
    { "Drunk Flamingo",       0.9f,  1,    1.2f,     0.85f, 0.7f,  0.6f,   1.0f,    12912 },
    { "Feral Finch",          0.95f, 6,    13.0f,    0.9f,  0.55f, 0.8f,   1.0f,    31337 },
    { "Absolute Budgie",      1.0f,  7,    14.5f,    1.0f,  0.65f, 0.85f,  1.0f,    99999 },
    { "Last Call",            0.8f,  7,    6.4f,     0.9f,  0.85f, 0.1f,   0.6f,    58892 },
};

// A row's values by parameter ID, in the order a program sets them; a row has no bypass.
QuavelAudioProcessor::ParameterValues QuavelAudioProcessor::factoryRowValues (const FactoryPreset& row)
{
    return { { { "quavel",    row.quavel },
               { "speed",     (float) row.speed },
               { "freeSpeed", row.freeSpeed },
               { "chirp",     row.chirp },
               { "beak",      row.beak },
               { "flutter",   row.flutter },
               { "feathers",  row.feathers },
               { "seed",      (float) row.seed } } };
}

//==============================================================================
int QuavelAudioProcessor::factoryPresetCount()  { return (int) std::size (factoryPresets); }
int QuavelAudioProcessor::getNumPrograms()      { return factoryPresetCount(); }
int QuavelAudioProcessor::getCurrentProgram()   { return currentProgram; }

void QuavelAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, factoryPresetCount()))
        return;

    const MessageThreadAccess access;
    currentProgram = index;
    const auto& row = factoryPresets[index];

    for (const auto& [id, value] : factoryRowValues (row))
        setParameterWithGesture (id, value);

    parameters.state.setProperty ("presetName", juce::String (row.name), nullptr);
    snapshotInitValues();
}

const juce::String QuavelAudioProcessor::getProgramName (int index)
{
    if (! juce::isPositiveAndBelow (index, factoryPresetCount()))
        return {};

    return factoryPresets[index].name;
}

void QuavelAudioProcessor::changeProgramName (int, const juce::String&) {}

void QuavelAudioProcessor::setParameterWithGesture (const juce::String& id, float realValue)
{
    if (auto* param = parameters.getParameter (id))
    {
        param->beginChangeGesture();
        param->setValueNotifyingHost (param->convertTo0to1 (realValue));
        param->endChangeGesture();
    }
}

//==============================================================================
void QuavelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = copyLiveState();

    if (! state.isValid())
        return;

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void QuavelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreSavedState (SavedDocument::textOfBlob (data, sizeInBytes));
}

// A saved document (state blob or preset file) becomes the live state when the check lets it
// through to the parser and its root tag matches; nothing of a refused document is kept.
bool QuavelAudioProcessor::restoreSavedState (const juce::String& documentText)
{
    if (! SavedDocument::isAcceptable (documentText))
        return false;

    const auto xml = juce::parseXML (documentText);
    const MessageThreadAccess access;

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return false;

    parameters.replaceState (stateFromXml (*xml));
    snapshotInitValues();
    return true;
}

// A saved tree as the live state takes it. The value-tree state reads a parameter from any child
// whose "id" names it; a "value" there that is not a number would reach the engine as NaN, so
// without it the parameter takes its default.
juce::ValueTree QuavelAudioProcessor::stateFromXml (const juce::XmlElement& xml)
{
    auto state = juce::ValueTree::fromXml (xml);

    for (auto child : state)
        if (std::isnan ((double) child.getProperty ("value", 0.0)))
            child.removeProperty ("value", nullptr);

    return state;
}

//==============================================================================
QuavelAudioProcessor::MessageThreadAccess::MessageThreadAccess()
{
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        if (! messageManager->isThisTheMessageThread())
            messageThreadLock.enter();
}

juce::ValueTree QuavelAudioProcessor::copyLiveState()
{
    const MessageThreadAccess access;
    return parameters.copyState();
}
