#include "QuavelTestFixture.h"

#include <optional>
#include <thread>

namespace
{
const char* const soundParameterIDs[] = { "quavel", "speed", "freeSpeed", "chirp", "beak", "flutter", "feathers", "seed" };

// Counts the change gestures each parameter reports, begins and ends apart.
struct GestureCounter : private juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* param : processor.getParameters())
            param->addListener (this);
    }

    ~GestureCounter() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener (this);
    }

    int begins (const juce::String& id) const { return count (begun, id); }
    int ends (const juce::String& id) const   { return count (ended, id); }
    int total() const
    {
        int sum = 0;
        for (const auto& [index, n] : begun) sum += n;
        for (const auto& [index, n] : ended) sum += n;
        return sum;
    }

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override { ++(starting ? begun : ended)[index]; }

    int count (const std::map<int, int>& counts, const juce::String& id) const
    {
        for (auto* param : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param); ranged != nullptr && ranged->paramID == id)
                if (const auto it = counts.find (param->getParameterIndex()); it != counts.end())
                    return it->second;

        return 0;
    }

    juce::AudioProcessor& processor;
    std::map<int, int> begun, ended;
};

// The row's values by ID, read from the row's fields one by one.
std::map<juce::String, float> rowValues (const FactoryPreset& row)
{
    return { { "quavel", row.quavel }, { "speed", (float) row.speed }, { "freeSpeed", row.freeSpeed },
             { "chirp", row.chirp }, { "beak", row.beak }, { "flutter", row.flutter },
             { "feathers", row.feathers }, { "seed", (float) row.seed } };
}

class ProgramTest : public ProcessorTest
{
protected:
    // The value the parameter holds once the row's value has been snapped to its grid.
    float snapped (const juce::String& id, float value)
    {
        auto& p = param (id);
        return p.convertFrom0to1 (p.convertTo0to1 (value));
    }
};
} // namespace

TEST_F (ProgramTest, BankHasSixteenNamedRowsWithRowZeroAtTheDefaults)
{
    EXPECT_EQ (QuavelAudioProcessor::factoryPresetCount(), 16);
    EXPECT_EQ (processor->getNumPrograms(), 16);
    EXPECT_EQ (processor->getProgramName (0), "Init");
    EXPECT_EQ (processor->getProgramName (11), "Whiskey Quaveler");
    EXPECT_EQ (processor->getProgramName (15), "Last Call");
    EXPECT_EQ (processor->getProgramName (16), "");
    EXPECT_EQ (processor->getProgramName (-1), "");

    juce::StringArray names;

    for (int i = 0; i < 16; ++i)
    {
        names.addIfNotAlreadyThere (factoryPresets[i].name);
        EXPECT_EQ (processor->getProgramName (i), factoryPresets[i].name);

        // Every row value lies inside its parameter's range.
        for (const auto& [id, value] : rowValues (factoryPresets[i]))
            EXPECT_NEAR (snapped (id, value), value, 0.006f) << factoryPresets[i].name << " " << id;
    }

    EXPECT_EQ (names.size(), 16);

    const auto init = rowValues (factoryPresets[0]);

    for (const auto& [id, value] : parameterDefaults)
        if (id != "bypass")
        {
            EXPECT_EQ (init.at (id), value) << id;
        }
}

TEST_F (ProgramTest, EveryRowSetsItsValuesNameAndInitValues)
{
    setReal ("bypass", 1.0f);

    for (int i = 0; i < 16; ++i)
    {
        const auto& row = factoryPresets[i];
        processor->setCurrentProgram (i);

        EXPECT_EQ (processor->getCurrentProgram(), i);
        EXPECT_EQ (processor->parameters.state.getProperty ("presetName").toString(), row.name);
        EXPECT_EQ (real ("bypass"), 1.0f) << row.name;

        for (const auto& [id, value] : rowValues (row))
        {
            EXPECT_EQ (real (id), snapped (id, value)) << row.name << " " << id;

            if (id != "seed")
            {
                EXPECT_EQ (processor->getInitValue (id), real (id)) << row.name << " " << id;
            }
        }
    }
}

TEST_F (ProgramTest, IndexOutsideTheBankChangesNothing)
{
    processor->setCurrentProgram (3);
    setReal ("quavel", 0.77f);
    processor->parameters.state.setProperty ("presetName", "Edited", nullptr);
    const auto stateBefore = processor->parameters.copyState().toXmlString();
    const auto initBefore = inspect.initValues();

    for (const int index : { -1, 16, 1000, std::numeric_limits<int>::min() })
    {
        GestureCounter gestures (*processor);
        processor->setCurrentProgram (index);

        EXPECT_EQ (gestures.total(), 0) << index;
        EXPECT_EQ (processor->getCurrentProgram(), 3) << index;
        EXPECT_EQ (processor->parameters.copyState().toXmlString(), stateBefore) << index;
        EXPECT_EQ (inspect.initValues(), initBefore) << index;
    }
}

TEST_F (ProgramTest, ProgramZeroRestoresDefaultsButLeavesBypass)
{
    processor->setCurrentProgram (13);
    setReal ("bypass", 1.0f);
    setReal ("beak", 0.99f);

    processor->setCurrentProgram (0);

    for (const auto& [id, value] : parameterDefaults)
        if (id != "bypass")
        {
            EXPECT_FLOAT_EQ (real (id), value) << id;
        }

    EXPECT_EQ (real ("bypass"), 1.0f);
    EXPECT_EQ (processor->parameters.state.getProperty ("presetName").toString(), "Init");
    EXPECT_EQ (processor->getCurrentProgram(), 0);
}

TEST_F (ProgramTest, ApplyingTheSameProgramAgainSendsEveryGestureAgain)
{
    GestureCounter gestures (*processor);

    processor->setCurrentProgram (7);

    for (const auto* id : soundParameterIDs)
    {
        EXPECT_EQ (gestures.begins (id), 1) << id;
        EXPECT_EQ (gestures.ends (id), 1) << id;
    }

    EXPECT_EQ (gestures.begins ("bypass"), 0);
    EXPECT_EQ (gestures.total(), 16);

    setReal ("flutter", 0.2f);
    inspect.setInitValue ("chirp", 0.123f);
    processor->setCurrentProgram (7);

    for (const auto* id : soundParameterIDs)
    {
        EXPECT_EQ (gestures.begins (id), 2) << id;
        EXPECT_EQ (gestures.ends (id), 2) << id;
    }

    EXPECT_EQ (real ("flutter"), snapped ("flutter", factoryPresets[7].flutter));
    EXPECT_EQ (processor->getInitValue ("chirp"), snapped ("chirp", factoryPresets[7].chirp));
}

TEST_F (ProgramTest, AbsoluteBudgieReachesTheSeedMaximum)
{
    processor->setCurrentProgram (14);

    EXPECT_EQ (real ("speed"), 7.0f);
    EXPECT_EQ (param ("speed").getCurrentValueAsText(), "Free");
    EXPECT_FLOAT_EQ (real ("freeSpeed"), 14.5f);
    EXPECT_EQ (real ("seed"), 99999.0f);
    EXPECT_EQ (param ("seed").getValue(), 1.0f);
}

TEST_F (ProgramTest, ProgramLeavesPendingReseedAlone)
{
    processor->setCurrentProgram (9);
    EXPECT_EQ (processor->pendingReseed.load(), -1);
}

//==============================================================================
namespace
{
// What a host's client hears of the parameters: each change with its value, the thread it
// came on, and the gestures around it. Like the framework's VST3 client it passes on nothing
// while it has a state restored.
struct HostEar : private juce::AudioProcessorListener
{
    explicit HostEar (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEar() override { processor.removeListener (this); }

    void restoreState (const juce::MemoryBlock& blob)
    {
        const juce::ScopedValueSetter<bool> restoring (inRestore, true);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    struct Change { int index; float value; bool onMessageThread; };

    std::vector<Change> changes;
    int gestureBegins = 0, gestureEnds = 0;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (! inRestore)
            changes.push_back ({ index, value, juce::MessageManager::getInstance()->isThisTheMessageThread() });
    }

    bool inRestore = false;

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override   { ++gestureEnds; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
};

// Delivers the message thread's messages for a while, as a host's message loop does. (The
// framework's own loop with a time limit needs modal loops, which the shared code is built
// without; this is the step that loop repeats.)
void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
} // namespace

// A host that chooses a program from its own thread: the client holds back what it hears
// there until the next block, so the program must be applied where the host hears it at once.
TEST_F (ProgramTest, ProgramChosenOnAnotherThreadIsAppliedAndHeardOnTheMessageThread)
{
    HostEar ear (*processor);
    std::atomic<bool> returned { false };
    float quavelOnReturn = 0.0f;

    std::thread hostThread ([&]
    {
        processor->setCurrentProgram (11);
        quavelOnReturn = real ("quavel");
        returned = true;
    });

    for (int i = 0; i < 200 && ! returned; ++i)
        runMessageLoopFor (5);

    hostThread.join();

    EXPECT_FLOAT_EQ (quavelOnReturn, 0.8f) << "the program is in place when the host's call returns";
    EXPECT_EQ (processor->getCurrentProgram(), 11);
    ASSERT_EQ (ear.changes.size(), 8u);

    for (const auto& change : ear.changes)
        EXPECT_TRUE (change.onMessageThread) << "parameter " << change.index;

    EXPECT_EQ (ear.gestureBegins, 8);
    EXPECT_EQ (ear.gestureEnds, 8);
}

// A host may still hold a program's values for the processor when it restores a state before
// the next block (a session reopened after "a program, then edits"): the restored values are
// then told to it again, last, from the message thread. After a block, or without a program,
// a restore tells it nothing.
TEST_F (ProgramTest, StateRestoredRightAfterAProgramIsToldToTheHostAgain)
{
    processor->prepareToPlay (44100.0, 256);
    processor->setCurrentProgram (11);
    setReal ("quavel", 0.2345f);
    setReal ("feathers", 0.0f);
    juce::MemoryBlock edited;
    processor->getStateInformation (edited);

    const struct { const char* what; int program; bool blockBetween; bool toldAgain; } cases[] {
        { "program, then restore",            11, false, true },
        { "other program, then restore",      3,  false, true },
        { "program, block, then restore",     11, true,  false },
        { "no program, restore",              -1, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor->setCurrentProgram (c.program);

        if (c.blockBetween)
        {
            juce::AudioBuffer<float> block (2, 256);
            block.clear();
            process (block);
        }

        runMessageLoopFor (20);
        HostEar ear (*processor);
        ear.restoreState (edited);
        runMessageLoopFor (50);

        EXPECT_FLOAT_EQ (real ("quavel"), 0.2345f);
        EXPECT_FLOAT_EQ (real ("feathers"), 0.0f);

        if (! c.toldAgain)
        {
            EXPECT_TRUE (ear.changes.empty());
            continue;
        }

        ASSERT_EQ (ear.changes.size(), 8u);
        std::map<juce::String, float> told;

        for (const auto& change : ear.changes)
        {
            auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[change.index]);
            ASSERT_NE (p, nullptr);
            told[p->paramID] = p->convertFrom0to1 (change.value);
            EXPECT_TRUE (change.onMessageThread);
        }

        EXPECT_FLOAT_EQ (told.at ("quavel"), 0.2345f);
        EXPECT_FLOAT_EQ (told.at ("feathers"), 0.0f);
        EXPECT_FLOAT_EQ (told.at ("chirp"), 0.75f);
        EXPECT_EQ (told.at ("seed"), 90210.0f);
        EXPECT_EQ (told.count ("bypass"), 0u);
        EXPECT_EQ (ear.gestureBegins, 8);
        EXPECT_EQ (ear.gestureEnds, 8);
    }
}

// Values told to the host again may be held by it too: a second restore before the next block
// is told again as well, so the host hears the state that is in place last.
TEST_F (ProgramTest, OfTwoStatesRestoredBeforeABlockTheHostHearsTheLastOneLast)
{
    processor->prepareToPlay (44100.0, 256);

    const auto stateWithQuavel = [this] (float quavel)
    {
        setReal ("quavel", quavel);
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        return blob;
    };

    const auto first = stateWithQuavel (0.25f), second = stateWithQuavel (0.75f);
    processor->setCurrentProgram (11);

    HostEar ear (*processor);

    for (const auto* blob : { &first, &second })
    {
        ear.restoreState (*blob);
        runMessageLoopFor (50);
    }

    const auto quavelIndex = param ("quavel").getParameterIndex();
    std::optional<float> lastTold;

    for (const auto& change : ear.changes)
        if (change.index == quavelIndex)
            lastTold = change.value;

    ASSERT_TRUE (lastTold.has_value());
    EXPECT_FLOAT_EQ (*lastTold, 0.75f);
    EXPECT_FLOAT_EQ (real ("quavel"), 0.75f);
}
