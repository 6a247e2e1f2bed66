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

namespace
{
// The parameters a program sets, in the order it sets them; a row has no bypass.
const char* const programParameterIDs[] = { "quavel", "speed", "freeSpeed", "chirp", "beak", "flutter", "feathers", "seed" };

// How long a host's thread waits for the message thread to take a program over.
constexpr int messageThreadHandoverTimeoutMs = 500;
}

// A row's values by parameter ID, in the order a program sets them.
QuavelAudioProcessor::ParameterValues QuavelAudioProcessor::factoryRowValues (const FactoryPreset& row)
{
    const float rowValues[] = { row.quavel, (float) row.speed, row.freeSpeed, row.chirp,
                                row.beak, row.flutter, row.feathers, (float) row.seed };
    ParameterValues values;

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = { programParameterIDs[i], rowValues[i] };

    return values;
}

//==============================================================================
int QuavelAudioProcessor::factoryPresetCount()  { return (int) std::size (factoryPresets); }
int QuavelAudioProcessor::getNumPrograms()      { return factoryPresetCount(); }
int QuavelAudioProcessor::getCurrentProgram()   { return currentProgram; }

// Off the message thread the framework's client keeps the program's host notifications until
// the next block, and then sends them even when a restored state has replaced the values in
// between; so the program is applied on the message thread, whose notifications reach the
// host at once, while the host's thread waits.
void QuavelAudioProcessor::setCurrentProgram (int index)
{
    if (! juce::isPositiveAndBelow (index, factoryPresetCount()))
        return;

    // A message thread that does not take it is blocked: waiting for its lock would never end.
    if (! runOnMessageThread ([this, index] { applyProgram (index); }))
        applyProgram (index);
}

void QuavelAudioProcessor::applyProgram (int index)
{
    currentProgram = index;
    const auto& row = factoryPresets[index];

    for (const auto& [id, value] : factoryRowValues (row))
        setParameterWithGesture (id, value);

    parameters.state.setProperty ("presetName", juce::String (row.name), nullptr);
    snapshotInitValues();
    valuesAnnouncedSinceBlock = true;
}

// Runs the work on the message thread and answers true once it is done there. Answers false,
// without running it, when the message thread does not take it within the timeout (a host
// that blocks it while it calls from another thread): the caller then does the work itself.
bool QuavelAudioProcessor::runOnMessageThread (std::function<void()> work)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return false;

    if (messageManager->isThisTheMessageThread())
    {
        work();
        return true;
    }

    struct Handover
    {
        std::atomic<bool> claimed { false };
        juce::WaitableEvent done;
    };

    auto handover = std::make_shared<Handover>();

    const auto posted = juce::MessageManager::callAsync ([handover, work]
    {
        if (! handover->claimed.exchange (true))
            work();

        handover->done.signal();
    });

    if (posted && handover->done.wait (messageThreadHandoverTimeoutMs))
        return true;

    if (! handover->claimed.exchange (true))
        return false;

    handover->done.wait (-1);
    return true;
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
    if (! restoreSavedState (SavedDocument::textOfBlob (data, sizeInBytes)))
        return;

    selectProgramNamedInState();

    if (valuesAnnouncedSinceBlock)
        restoredValuesAnnouncer.announce();
}

// The blob does not carry the current program: a "presetName" that names a factory row
// makes that row the current program, any other name leaves it as it was.
void QuavelAudioProcessor::selectProgramNamedInState()
{
    const MessageThreadAccess access;
    const auto name = parameters.state.getProperty ("presetName").toString();

    for (int index = 0; index < factoryPresetCount(); ++index)
        if (name == factoryPresets[index].name)
            currentProgram = index;
}

void QuavelAudioProcessor::RestoredValuesAnnouncer::announce()
{
    for (size_t i = 0; i < realValues.size(); ++i)
        realValues[i] = processor.parameters.getRawParameterValue (programParameterIDs[i])->load();

    triggerAsyncUpdate();
}

void QuavelAudioProcessor::RestoredValuesAnnouncer::handleAsyncUpdate()
{
    for (size_t i = 0; i < realValues.size(); ++i)
        processor.setParameterWithGesture (programParameterIDs[i], realValues[i].load());

    processor.valuesAnnouncedSinceBlock = true;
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
