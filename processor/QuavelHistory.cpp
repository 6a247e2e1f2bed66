/*
 * Keeps whole-state snapshots for an A/B comparison and for stepping back and forward through
 * earlier states. pushHatchHistory stores the state as it is at the call, so it has to run before
 * the change that a step back should undo. A step puts the live state on the opposite stack, so
 * the opposite step can bring it back.
 */
#include "QuavelAudioProcessor.h"

namespace
{
constexpr size_t maxHistoryEntries = 50;
}

// Snapshots are kept apart from the live tree: the live tree only ever gets a copy.
void QuavelAudioProcessor::restoreSnapshot (const juce::ValueTree& snapshot)
{
    parameters.replaceState (snapshot.createCopy());
}

void QuavelAudioProcessor::pushCapped (std::vector<juce::ValueTree>& stack, juce::ValueTree entry)
{
    stack.push_back (std::move (entry));

    if (stack.size() > maxHistoryEntries)
        stack.erase (stack.begin());
}

//==============================================================================
void QuavelAudioProcessor::toggleAB()
{
    const MessageThreadAccess access;
    auto live = parameters.copyState();
    auto& liveSlot  = showingSlotB ? compareSlotB : compareSlotA;
    auto& otherSlot = showingSlotB ? compareSlotA : compareSlotB;

    liveSlot = live;

    // On the first toggle the other slot may still be empty; the live state then stays and only
    // the slot in use changes.
    if (otherSlot.isValid())
        restoreSnapshot (otherSlot);

    showingSlotB = ! showingSlotB;
}

void QuavelAudioProcessor::copyStateToOtherSlot()
{
    (showingSlotB ? compareSlotA : compareSlotB) = copyLiveState();
}

//==============================================================================
void QuavelAudioProcessor::pushHatchHistory()
{
    pushCapped (backHistory, copyLiveState());
    forwardHistory.clear();
}

void QuavelAudioProcessor::historyBack()
{
    stepHistory (backHistory, forwardHistory);
}

void QuavelAudioProcessor::historyForward()
{
    stepHistory (forwardHistory, backHistory);
}

// Leaves the live state on one stack and brings back the newest entry of the other.
void QuavelAudioProcessor::stepHistory (std::vector<juce::ValueTree>& from, std::vector<juce::ValueTree>& to)
{
    const MessageThreadAccess access;

    if (from.empty())
        return;

    pushCapped (to, parameters.copyState());
    restoreSnapshot (from.back());
    from.pop_back();
    snapshotInitValues();
    // The voice reseeds by itself only when the seed differs; this request restarts drift and
    // chirps even when the restored seed is the same.
    pendingReseed.store ((int) seedValue->load());
}
