/*
 * Exercises the processor's two comparison slots and its two history stacks through the public
 * calls, then reads the results from the live parameter tree, the slots and the stacks. A flip
 * stores the live state in the slot being left and restores the other slot if it holds anything. A
 * hatch pushes the live state on the back stack. Back and forward steps swap the live state with
 * the top entry, passing the replaced state to the opposite stack. Snapshots are compared as XML
 * text, so names and bypass count as much as the sound values.
 */
#include "QuavelTestFixture.h"

namespace
{
class HistoryTest : public PresetFolderTest
{
protected:
    // copyState() first writes the current parameter values into the tree, so the text shows edits
    // made just before the call.
    juce::String liveXml() { return processor->parameters.copyState().toXmlString(); }

    // What the editor's HATCH! does to the processor's state, with a chosen seed.
    void hatch (int seed)
    {
        // The push has to come first: the entry must hold the state from before the new seed.
        // hatch (2) after hatch (1) therefore stores seed 1 and leaves seed 2 live.
        processor->pushHatchHistory();
        setReal ("seed", (float) seed);
        setReal ("quavel", (float) (seed % 100) / 100.0f);
        processor->parameters.state.removeProperty ("presetName", nullptr);
    }

    float slotValue (const juce::ValueTree& slot, const juce::String& id)
    {
        // An ID the slot lacks gives an invalid child, whose property converts to 0, so a missing
        // value reads as 0 and does not fail by itself.
        return (float) slot.getChildWithProperty ("id", id).getProperty ("value");
    }
};
} // namespace

//==============================================================================
TEST_F (HistoryTest, FirstFlipStoresTheLiveStateAsAAndKeepsItLive)
{
    setReal ("beak", 0.8f);
    const auto before = liveXml();

    processor->toggleAB();

    EXPECT_TRUE (processor->showingSlotB);
    // Slot B is still empty at the first flip, so there is nothing to restore and the sound
    // carries on unchanged as B.
    EXPECT_EQ (liveXml(), before);
    ASSERT_TRUE (inspect.slotA().isValid());
    EXPECT_EQ (inspect.slotA().toXmlString(), before);
    // The live state is B now; its slot is filled when B is left, not when it is entered.
    EXPECT_FALSE (inspect.slotB().isValid());

    // Editing B, then flipping back, brings A back and keeps the edit in B.
    setReal ("beak", 0.2f);
    setReal ("bypass", 1.0f);
    // Leaving B stores beak 0.2 and bypass 1 in slot B before A, with beak 0.8 and bypass 0,
    // becomes live.
    processor->toggleAB();

    EXPECT_FALSE (processor->showingSlotB);
    EXPECT_FLOAT_EQ (real ("beak"), 0.8f);
    EXPECT_EQ (real ("bypass"), 0.0f);
    EXPECT_FLOAT_EQ (slotValue (inspect.slotB(), "beak"), 0.2f);

    processor->toggleAB();
    EXPECT_FLOAT_EQ (real ("beak"), 0.2f);
    EXPECT_EQ (real ("bypass"), 1.0f);
}

TEST_F (HistoryTest, CopyBeforeAnyFlipFillsBAndTheFlipRestoresIt)
{
    setReal ("flutter", 0.66f);
    const auto before = liveXml();

    processor->copyStateToOtherSlot();

    EXPECT_FALSE (processor->showingSlotB);
    // The copy writes the slot that is not showing and leaves the live side's own slot empty until
    // a flip.
    EXPECT_FALSE (inspect.slotA().isValid());
    EXPECT_EQ (inspect.slotB().toXmlString(), before);
    EXPECT_EQ (liveXml(), before);

    // This flip stores the live state in A and restores B from the copy; both came from the same
    // state, so neither the slots nor the sound differ.
    processor->toggleAB();

    EXPECT_TRUE (processor->showingSlotB);
    EXPECT_EQ (inspect.slotA().toXmlString(), before);
    EXPECT_EQ (liveXml(), before);

    // While B is live, COPY writes into A.
    setReal ("flutter", 0.11f);
    processor->copyStateToOtherSlot();
    // Slot A held 0.66 from the flip; 0.11 shows that the copy replaced it.
    EXPECT_FLOAT_EQ (slotValue (inspect.slotA(), "flutter"), 0.11f);
    EXPECT_TRUE (processor->showingSlotB);
}

TEST_F (HistoryTest, FlipRestoresBypassAndTheAbsenceOfAName)
{
    processor->toggleAB();
    // Side A was stored with the name "Init" and bypass off, so the two sides now differ in a
    // property that one of them lacks altogether.
    processor->parameters.state.removeProperty ("presetName", nullptr);
    setReal ("bypass", 1.0f);

    processor->toggleAB();
    EXPECT_EQ (processor->parameters.state.getProperty ("presetName").toString(), "Init");
    EXPECT_EQ (real ("bypass"), 0.0f);

    processor->toggleAB();
    // A restore has to replace the whole tree. Merging B's properties into the live tree would
    // leave A's "Init" behind.
    EXPECT_FALSE (processor->parameters.state.hasProperty ("presetName"));
    EXPECT_EQ (real ("bypass"), 1.0f);
}

TEST_F (HistoryTest, SlotsAndEntriesNeverShareDataWithTheLiveTree)
{
    // Two flips fill both slots and leave a live state that was restored from slot A, the case in
    // which a shared tree would show.
    processor->toggleAB();
    processor->toggleAB();
    const auto slotB = inspect.slotB().toXmlString();
    const auto slotA = inspect.slotA().toXmlString();

    // Edits after a restore reach neither the restored slot nor the other.
    setReal ("chirp", 0.99f);
    processor->parameters.state.setProperty ("presetName", "Edited", nullptr);
    // A ValueTree is a handle to shared data. Changing a child as well as the root catches a copy
    // that duplicated the root but not the PARAM nodes.
    processor->parameters.state.getChildWithProperty ("id", "beak").setProperty ("extra", 1, nullptr);
    // Called for its side effect: it writes the new chirp value into the live tree, which would
    // also change any slot sharing those nodes.
    processor->parameters.copyState();

    EXPECT_EQ (inspect.slotA().toXmlString(), slotA);
    EXPECT_EQ (inspect.slotB().toXmlString(), slotB);

    hatch (1);
    processor->historyBack();
    // This entry is the hatched state that the back step replaced; the edits that follow go to the
    // state restored in its place.
    const auto entry = processor->forwardHistory.back().toXmlString();
    processor->parameters.state.setProperty ("presetName", "Edited again", nullptr);
    processor->parameters.state.getChildWithProperty ("id", "beak").setProperty ("extra", 2, nullptr);
    EXPECT_EQ (processor->forwardHistory.back().toXmlString(), entry);
}

//==============================================================================
TEST_F (HistoryTest, FiftyOneHatchesKeepTheFiftyMostRecent)
{
    for (int i = 1; i <= 51; ++i)
        hatch (i);

    // 51 pushes store the default seed and then seeds 1 to 50. The limit of 50 drops the oldest,
    // at the front.
    ASSERT_EQ (processor->backHistory.size(), 50u);
    EXPECT_TRUE (processor->forwardHistory.empty());

    // The state from before the first hatch (default seed) is gone; entry k holds seed k + 1.
    for (size_t k = 0; k < 50; ++k)
        EXPECT_EQ (slotValue (processor->backHistory[k], "seed"), (float) (k + 1)) << k;
}

TEST_F (HistoryTest, FiftyBackStepsMoveEveryEntryToTheForwardStack)
{
    for (int i = 1; i <= 51; ++i)
        hatch (i);

    for (int step = 0; step < 50; ++step)
        processor->historyBack();

    EXPECT_TRUE (processor->backHistory.empty());
    ASSERT_EQ (processor->forwardHistory.size(), 50u);
    EXPECT_EQ (real ("seed"), 1.0f);
    // The first back step moves seed 51 to the forward stack, the last one moves seed 2, and seed
    // 1 stays live. The front is thus the state furthest ahead.
    EXPECT_EQ (slotValue (processor->forwardHistory.front(), "seed"), 51.0f);
    EXPECT_EQ (slotValue (processor->forwardHistory.back(), "seed"), 2.0f);

    // An empty back stack does nothing at all.
    processor->pendingReseed = -1;
    // The live quavel is 0.01 here (seed 1), so an init value of 0.5 would be overwritten if the
    // empty step took a snapshot.
    inspect.setInitValue ("quavel", 0.5f);
    const auto before = liveXml();
    processor->historyBack();

    EXPECT_EQ (liveXml(), before);
    EXPECT_EQ (processor->forwardHistory.size(), 50u);
    EXPECT_EQ (processor->pendingReseed.load(), -1);
    EXPECT_EQ (processor->getInitValue ("quavel"), 0.5f);

    for (int step = 0; step < 50; ++step)
        processor->historyForward();

    EXPECT_EQ (processor->backHistory.size(), 50u);
    EXPECT_TRUE (processor->forwardHistory.empty());
    EXPECT_EQ (real ("seed"), 51.0f);

    // The forward steps above stored reseeds of their own, so the marker value is set again before
    // the step on the empty stack.
    processor->pendingReseed = -1;
    processor->historyForward();
    EXPECT_EQ (processor->pendingReseed.load(), -1);
}

TEST_F (HistoryTest, BackThenForwardReturnsWithInitValuesAndReseeds)
{
    setReal ("seed", 777.0f);
    processor->parameters.state.setProperty ("presetName", "Before Hatch", nullptr);
    hatch (99123);
    setReal ("bypass", 1.0f);
    const auto hatched = liveXml();

    processor->historyBack();

    EXPECT_EQ (real ("seed"), 777.0f);
    // Bypass was switched on after the hatch; the entry holds the full state from before it, so
    // the step switches bypass off again.
    EXPECT_EQ (real ("bypass"), 0.0f);
    EXPECT_EQ (processor->parameters.state.getProperty ("presetName").toString(), "Before Hatch");
    EXPECT_EQ (processor->pendingReseed.load(), 777);
    // 0.15 is the default quavel, live before the hatch. The step takes the restored values as the
    // new init values.
    EXPECT_FLOAT_EQ (processor->getInitValue ("quavel"), 0.15f);
    EXPECT_TRUE (processor->backHistory.empty());
    ASSERT_EQ (processor->forwardHistory.size(), 1u);

    processor->pendingReseed = -1;
    processor->historyForward();

    EXPECT_EQ (liveXml(), hatched);
    EXPECT_FALSE (processor->parameters.state.hasProperty ("presetName"));
    EXPECT_EQ (processor->pendingReseed.load(), 99123);
    // 99123 % 100 is 23, so hatch() had set quavel to 0.23.
    EXPECT_FLOAT_EQ (processor->getInitValue ("quavel"), 0.23f);
    EXPECT_EQ (processor->backHistory.size(), 1u);
    EXPECT_TRUE (processor->forwardHistory.empty());

    // The reseed is stored even when the seed did not change.
    hatch (99123);
    processor->pendingReseed = -1;
    processor->historyBack();
    EXPECT_EQ (processor->pendingReseed.load(), 99123);
}

TEST_F (HistoryTest, HatchAfterBackStepsEmptiesTheForwardStack)
{
    for (int i = 1; i <= 5; ++i)
        hatch (i);

    processor->historyBack();
    processor->historyBack();
    ASSERT_EQ (processor->forwardHistory.size(), 2u);

    hatch (6);

    EXPECT_TRUE (processor->forwardHistory.empty());
    // Five hatches leave the default seed and 1 to 4 on the back stack. Two back steps take off 4
    // and 3 and make 3 live, and hatch (6) pushes that 3 again, which makes four entries.
    EXPECT_EQ (processor->backHistory.size(), 4u);
    EXPECT_EQ (slotValue (processor->backHistory.back(), "seed"), 3.0f);
}

TEST_F (HistoryTest, ProgramsPresetsAndStateRestoresLeaveSlotsAndStacksAlone)
{
    processor->toggleAB();
    processor->copyStateToOtherSlot();
    for (int i = 1; i <= 3; ++i)
        hatch (i);
    // Two entries stay on the back stack and one moves to the forward stack, so a change to either
    // would be seen.
    processor->historyBack();

    const auto slotA = inspect.slotA().toXmlString();
    const auto slotB = inspect.slotB().toXmlString();
    const auto stacks = [this]
    {
        juce::String text;
        for (const auto* stack : { &processor->backHistory, &processor->forwardHistory })
        {
            text << (int) stack->size() << "|";
            for (const auto& entry : *stack)
                text << entry.toXmlString();
        }
        return text;
    };
    const auto stacksBefore = stacks();

    juce::MemoryBlock blob;
    // A new processor's default state differs from the hatched one, so installing the blob really
    // replaces the live sound.
    QuavelAudioProcessor().getStateInformation (blob);
    processor->installFactoryPresets();

    const std::vector<std::pair<const char*, std::function<void()>>> actions {
        { "program", [this] { processor->setCurrentProgram (12); } },
        { "state", [&] { processor->setStateInformation (blob.getData(), (int) blob.getSize()); } },
        { "preset", [this] { EXPECT_TRUE (processor->loadPreset (factoryFolder.getChildFile ("Feral Finch.xml"))); } },
        { "save", [this] { EXPECT_TRUE (processor->saveUserPreset ("Saved")); } },
    };

    // The actions run one after another on the same processor and are compared with the same
    // starting text, so a change made by one also fails those after it.
    for (const auto& [what, action] : actions)
    {
        action();
        EXPECT_TRUE (processor->showingSlotB) << what;
        EXPECT_EQ (inspect.slotA().toXmlString(), slotA) << what;
        EXPECT_EQ (inspect.slotB().toXmlString(), slotB) << what;
        EXPECT_EQ (stacks(), stacksBefore) << what;
    }
}
