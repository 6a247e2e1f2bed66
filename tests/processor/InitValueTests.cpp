/*
 * Checks the map of init values, the reference value kept for each of the seven sound parameters,
 * and which calls renew it. Program changes, state restores, preset loads and history steps
 * replace the whole sound and take a new snapshot. Knob moves, slot flips, copies, file operations
 * and refused calls leave the map as it was. The tests turn the knobs away from the last snapshot
 * first, so a snapshot that is missing or unwanted shows up as a difference between the map and
 * the live values.
 */
#include "QuavelTestFixture.h"

namespace
{
// seed and bypass are left out because the init map has no entry for them.
const char* const initParameterIDs[] = { "quavel", "speed", "freeSpeed", "chirp", "beak", "flutter", "feathers" };

class InitValueTest : public PresetFolderTest
{
protected:
    // Moves all seven sound parameters away from where they are.
    void turnKnobs (float amount)
    {
        setReal ("quavel", amount);
        // The product is an index and is rounded to a whole choice: 0.37 gives 2.59 and so index
        // 3, 0.05 gives 0.35 and so index 0.
        setReal ("speed", 7.0f * amount);
        setReal ("freeSpeed", 15.0f * amount);
        setReal ("chirp", amount);
        setReal ("beak", 1.0f - amount);
        setReal ("flutter", amount);
        setReal ("feathers", 1.0f - amount);
    }

    std::map<juce::String, float> liveSoundValues()
    {
        std::map<juce::String, float> values;
        // The values are read back from the parameters after clamping and snapping, under the same
        // keys as the init map, so the two maps can be compared whole.
        for (const auto* id : initParameterIDs)
            values[id] = real (id);
        return values;
    }
};
} // namespace

TEST_F (InitValueTest, FreshProcessorHoldsTheSevenDefaults)
{
    const auto& values = inspect.initValues();
    ASSERT_EQ (values.size(), 7u);

    for (const auto& [id, value] : parameterDefaults)
    {
        if (id == "seed" || id == "bypass")
            EXPECT_EQ (values.count (id), 0u) << id;
        else
            EXPECT_FLOAT_EQ (values.at (id), value) << id;
    }

    EXPECT_EQ (processor->getInitValue ("speed"), 2.0f);
}

TEST_F (InitValueTest, IdsWithoutEntryFallBackToDefaultOrZero)
{
    processor->setCurrentProgram (14);

    // An ID without an entry answers its parameter's default, here 11711 for seed and 0 for
    // bypass; an ID that names no parameter answers 0.
    EXPECT_EQ (processor->getInitValue ("seed"), 11711.0f);
    EXPECT_EQ (processor->getInitValue ("bypass"), 0.0f);
    EXPECT_EQ (processor->getInitValue ("nothing"), 0.0f);
    EXPECT_EQ (processor->getInitValue (""), 0.0f);
}

TEST_F (InitValueTest, ProgramFiveGivesItsSpeedIndex)
{
    processor->setCurrentProgram (5);
    // Init values are real values, not normalised ones: 6 is the choice index, where the
    // normalised value would be 6/7. The free rate is kept too, although this index does not
    // select it.
    EXPECT_EQ (processor->getInitValue ("speed"), 6.0f);
    EXPECT_EQ (processor->getInitValue ("freeSpeed"), 12.0f);
}

TEST_F (InitValueTest, EveryWholeSoundChangeTakesANewSnapshot)
{
    processor->installFactoryPresets();
    turnKnobs (0.37f);
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    // This entry, made with the knobs at 0.37, is what the "back" action returns to.
    processor->pushHatchHistory();

    // The order matters: "forward" has something to return to because "back" ran just before it,
    // and that is the state with the knobs at 0.35.
    const std::vector<std::pair<const char*, std::function<void()>>> actions {
        { "program", [this] { processor->setCurrentProgram (3); } },
        { "state", [&] { processor->setStateInformation (blob.getData(), (int) blob.getSize()); } },
        { "preset", [this] { EXPECT_TRUE (processor->loadPreset (factoryFolder.getChildFile ("Last Call.xml"))); } },
        { "back", [this] { processor->historyBack(); } },
        { "forward", [this] { processor->historyForward(); } },
    };

    // Before each action the knobs move somewhere new, so a missed snapshot shows.
    float amount = 0.05f;

    for (const auto& [what, action] : actions)
    {
        turnKnobs (amount);
        const auto turned = liveSoundValues();

        action();

        // Without this check, an action that took a snapshot of the turned knobs but changed no
        // sound would pass.
        EXPECT_NE (liveSoundValues(), turned) << what;
        EXPECT_EQ (inspect.initValues(), liveSoundValues()) << what;
        amount += 0.1f;
    }
}

TEST_F (InitValueTest, NothingElseTouchesTheInitValues)
{
    processor->installFactoryPresets();
    processor->setCurrentProgram (8);
    const auto programValues = inspect.initValues();

    juce::MemoryBlock otherRoot;
    // The blob is in the valid binary format and holds well-formed XML, so the root's name is the
    // reason it is refused.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("Other"), otherRoot);

    // Moving the knobs first puts the live values away from the program's, so a snapshot taken by
    // a later action would show. "delete" needs the file written by "save". Program 16 lies just
    // past the last of the sixteen programs, 0 to 15.
    const std::vector<std::pair<const char*, std::function<void()>>> actions {
        { "knobs", [this] { turnKnobs (0.9f); } },
        { "flip to other slot", [this] { processor->toggleAB(); turnKnobs (0.2f); processor->toggleAB(); } },
        { "copy", [this] { processor->copyStateToOtherSlot(); } },
        { "push", [this] { processor->pushHatchHistory(); } },
        { "save", [this] { processor->saveUserPreset ("Keep"); } },
        { "delete", [this] { processor->deleteUserPreset (userFolder.getChildFile ("Keep.xml")); } },
        { "install", [this] { processor->installFactoryPresets(); } },
        { "other root blob", [&] { processor->setStateInformation (otherRoot.getData(), (int) otherRoot.getSize()); } },
        { "missing preset", [this] { processor->loadPreset (userFolder.getChildFile ("Gone.xml")); } },
        { "program 16", [this] { processor->setCurrentProgram (16); } },
        { "empty forward", [this] { processor->historyForward(); } },
    };

    for (const auto& [what, action] : actions)
    {
        action();
        EXPECT_EQ (inspect.initValues(), programValues) << what;
    }

    // The "push" action left an entry behind; it has to go for the back step to meet an empty
    // stack.
    processor->backHistory.clear();
    processor->historyBack();
    EXPECT_EQ (inspect.initValues(), programValues) << "empty back";
}

TEST_F (InitValueTest, SnapshotHoldsSnappedRealValues)
{
    setReal ("quavel", 0.12341f);
    setReal ("freeSpeed", 20.0f);
    processor->snapshotInitValues();

    // The snapshot holds what the parameter kept, not what was asked for: 0.12341 snaps to the
    // 0.0001 grid and 20 is clamped to 15.
    EXPECT_FLOAT_EQ (processor->getInitValue ("quavel"), 0.1234f);
    EXPECT_FLOAT_EQ (processor->getInitValue ("freeSpeed"), 15.0f);
}
