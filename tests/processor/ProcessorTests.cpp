/*
 * Pins down what a host sees of the processor before any audio runs: its identity and default
 * values, its bypass parameter, the bus layouts it takes, and its editor. The fixture tests work
 * on a shared processor member, reading parameters through real() and internal values through
 * inspect, while layoutOf builds the layouts for the two bus tests. The last test stands outside
 * the fixture because it has to construct its own processor after the home folder has been
 * redirected.
 */
#include "QuavelTestFixture.h"

namespace
{
using Set = juce::AudioChannelSet;

// An empty list yields no bus at all in that direction, which is a different layout from one
// holding a disabled bus; the cases below try both.
juce::AudioProcessor::BusesLayout layoutOf (std::vector<Set> inputs, std::vector<Set> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.addArray (inputs.data(), (int) inputs.size());
    layout.outputBuses.addArray (outputs.data(), (int) outputs.size());
    return layout;
}
} // namespace

TEST_F (ProcessorTest, FreshProcessorAnswersItsIdentityAndDefaults)
{
    EXPECT_EQ (processor->getName(), "Quavel");
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), 0.1);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->isMidiEffect());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_FALSE (processor->supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor->getNumPrograms(), 16);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (processor->parameters.state.getType().toString(), "QuavelState");
    EXPECT_EQ (processor->parameters.state.getProperty ("presetName").toString(), "Init");
    // -1 lies outside the seeds 0 to 99999 that the realtime test stores here, so it can stand for
    // no request waiting.
    EXPECT_EQ (processor->pendingReseed.load(), -1);
    EXPECT_FALSE (processor->showingSlotB);
    EXPECT_TRUE (processor->backHistory.empty());
    EXPECT_TRUE (processor->forwardHistory.empty());
    EXPECT_EQ (inspect.chunkSize(), 0);
    EXPECT_EQ (inspect.delayLength(), 0);
    EXPECT_DOUBLE_EQ (inspect.hostBpm(), 120.0);
    EXPECT_DOUBLE_EQ (inspect.sampleRate(), 44100.0);
    EXPECT_EQ (inspect.appliedSeed(), -999999);

    for (const auto& [id, value] : parameterDefaults)
        EXPECT_FLOAT_EQ (real (id), value) << id;

    for (const auto& [id, value] : parameterDefaults)
    {
        // The init values of seed and bypass are not pinned down here, only their current values
        // above.
        if (id != "seed" && id != "bypass")
        {
            EXPECT_FLOAT_EQ (processor->getInitValue (id), value) << id;
        }
    }
}

TEST_F (ProcessorTest, BypassParameterIsTheTreesBypass)
{
    // Comparing pointers proves that the host's bypass and the tree's are one object, so the two
    // cannot drift apart.
    auto* bypass = processor->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, processor->parameters.getParameter ("bypass"));
    EXPECT_EQ (bypass->getName (32), "Bypass");
}

TEST_F (ProcessorTest, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    const auto stereo = Set::stereo(), mono = Set::mono(), disabled = Set::disabled();

    // The discrete pair has two channels just as stereo does, yet must be refused: the check has
    // to compare channel sets, not channel counts.
    const struct { const char* name; juce::AudioProcessor::BusesLayout layout; bool accepted; } cases[] = {
        { "mono to mono",       layoutOf ({ mono },   { mono }),   true },
        { "stereo to stereo",   layoutOf ({ stereo }, { stereo }), true },
        { "mono to stereo",     layoutOf ({ mono },   { stereo }), false },
        { "stereo to mono",     layoutOf ({ stereo }, { mono }),   false },
        { "disabled input",     layoutOf ({ disabled }, { stereo }), false },
        { "disabled output",    layoutOf ({ stereo }, { disabled }), false },
        { "no input bus",       layoutOf ({},         { stereo }), false },
        { "no output bus",      layoutOf ({ stereo }, {}),         false },
        { "5.1 to 5.1",         layoutOf ({ Set::create5point1() }, { Set::create5point1() }), false },
        { "discrete two",       layoutOf ({ Set::discreteChannels (2) }, { Set::discreteChannels (2) }), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor->checkBusesLayoutSupported (c.layout), c.accepted) << c.name;
}

TEST_F (ProcessorTest, RefusedLayoutLeavesBusesAsTheyWere)
{
    EXPECT_FALSE (processor->setBusesLayout (layoutOf ({ Set::mono() }, { Set::stereo() })));
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    // A refusal must not block later changes, so a valid layout is tried on the same processor
    // straight afterwards.
    EXPECT_TRUE (processor->setBusesLayout (layoutOf ({ Set::mono() }, { Set::mono() })));
    EXPECT_EQ (processor->getTotalNumInputChannels(), 1);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 1);
}

TEST_F (ProcessorTest, EveryCreateEditorGivesANewFixedSizeEditor)
{
    // A value set before the first editor opens must survive the building and deletion of both
    // editors.
    setReal ("quavel", 0.7f);
    std::unique_ptr<juce::AudioProcessorEditor> first (processor->createEditorIfNeeded());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getWidth(), 850);
    EXPECT_EQ (first->getHeight(), 580);
    // JUCE hands back the active editor while one is registered, so it has to be deregistered
    // before deletion; otherwise the next createEditorIfNeeded would return a dangling pointer.
    processor->editorBeingDeleted (first.get());
    first.reset();

    std::unique_ptr<juce::AudioProcessorEditor> second (processor->createEditorIfNeeded());
    ASSERT_NE (second, nullptr);
    processor->editorBeingDeleted (second.get());
    second.reset();

    EXPECT_FLOAT_EQ (real ("quavel"), 0.7f);
}

TEST (ProcessorLifetime, BuildingAndDeletingWithoutPreparingLeavesNoTrace)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto scratch = home.getChildFile ("untouched");
    // Clears leftovers of an interrupted run, which would otherwise be counted as files the
    // processor wrote.
    scratch.deleteRecursively();
    ASSERT_TRUE (scratch.createDirectory());

    // Point the home and its application-data folders into an empty directory for this check.
    {
        // Declared before the processor and so destroyed after it, which keeps the redirect in
        // force during the processor's destructor too.
        const ScopedHome empty (scratch);
        QuavelAudioProcessor p;
        juce::ignoreUnused (p.getName());
    }

    juce::Array<juce::File> found;
    // The search is recursive and includes directories, so even an empty settings folder fails the
    // test.
    scratch.findChildFiles (found, juce::File::findFilesAndDirectories, true, "*");
    EXPECT_EQ (found.size(), 0);
    scratch.deleteRecursively();
}
