// The built bundle hosted through JUCE's own VST3 hosting, as a JUCE-based host sees it.
#include "module/BundleLocation.h"
#include "processor/JuceCompat.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace
{

const juce::StringArray parameterNames { "Quavel", "Speed", "Free Speed", "Chirp", "Beak",
                                         "Flutter", "Feathers", "Seed", "Bypass" };

// The host's normalised values for real values of the nine parameters, in layout order:
// "speed" has eight choices, "freeSpeed" runs from 0.1 to 15 Hz with skew 0.5, "seed" from 0
// to 99999.
std::vector<double> normalised (const std::array<double, 9>& real)
{
    return { real[0], real[1] / 7.0, std::sqrt ((real[2] - 0.1) / 14.9), real[3], real[4],
             real[5], real[6], real[7] / 99999.0, real[8] };
}

const std::array<double, 9> defaultRealValues { 0.15, 2, 2.0, 0.05, 0.3, 0.1, 0.55, 11711, 0 };

const juce::StringArray rowNames { "Init", "Sober Sparrow", "Morning Wren", "Velvet Dove", "Tipsy Robin",
                                   "Hummingbird Trill", "Haunted Parrot", "Disco Duckling", "Loopy Lorikeet",
                                   "Karaoke Canary", "Seasick Seagull", "Whiskey Quaveler", "Drunk Flamingo",
                                   "Feral Finch", "Absolute Budgie", "Last Call" };

class HostedQuavelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        formatManager = std::make_unique<juce::AudioPluginFormatManager>();
        quavel::addVst3Format (*formatManager);

        const auto& bundle = quavel::test::bundleUnderTest();

        if (bundle.empty())
            return;

        // JUCE's Windows hosting scans the module file inside the bundle, not the folder.
       #if defined (_WIN32)
        const auto scanned = quavel::test::moduleBinaryInBundle (bundle);
       #else
        const auto& scanned = bundle;
       #endif

        juce::VST3PluginFormat format;
        format.findAllTypesForFile (descriptions, juce::String (scanned.string()));
    }

    static void TearDownTestSuite()
    {
        descriptions.clear();
        formatManager.reset();
    }

    void SetUp() override
    {
        ASSERT_FALSE (quavel::test::bundleUnderTest().empty())
            << "give the Quavel.vst3 bundle folder as argument or in QUAVEL_VST3_BUNDLE";
        ASSERT_EQ (descriptions.size(), 1) << "JUCE found no single effect in " << quavel::test::bundleUnderTest();

        instance = createInstance();
        ASSERT_NE (instance, nullptr);
    }

    static std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto created = formatManager->createPluginInstance (*descriptions[0], sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return created;
    }

    static const juce::PluginDescription& description() { return *descriptions[0]; }

    // The nine plug-in parameters the host sees, without any the host adds of its own.
    static juce::Array<juce::AudioProcessorParameter*> pluginParameters (juce::AudioPluginInstance& plugin)
    {
        juce::Array<juce::AudioProcessorParameter*> found;

        for (auto* p : plugin.getParameters())
            if (parameterNames.contains (p->getName (64)))
                found.add (p);

        return found;
    }

    static std::vector<double> values (juce::AudioPluginInstance& plugin)
    {
        std::vector<double> result;

        for (auto* p : pluginParameters (plugin))
            result.push_back (p->getValue());

        return result;
    }

    static void expectValues (juce::AudioPluginInstance& plugin, const std::vector<double>& expected)
    {
        expectNear (values (plugin), expected);
    }

    static void expectNear (const std::vector<double>& actual, const std::vector<double>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], 1.0e-5) << parameterNames[(int) i];
    }

    // Lets the host's deliveries happen as in a playing host: its message loop runs (program
    // changes, restored states) and blocks are processed (parameter changes reach the
    // plug-in's processor). The instance must be prepared.
    static void runHost (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> silence (2, blockSize);
        juce::MidiBuffer midi;

        for (int cycle = 0; cycle < 20; ++cycle)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
            silence.clear();
            plugin.processBlock (silence, midi);
        }
    }

    // The values the plug-in itself holds, as a host can read them: its state handed to a new
    // instance. (JUCE's host on Linux does not refresh its parameter objects when the plug-in
    // changes its own values off the plug-in's message thread; a state restore refreshes them.)
    static std::vector<double> valuesThroughState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        EXPECT_GT (state.getSize(), 0u);

        auto restored = createInstance();

        if (restored == nullptr)
            return {};

        restored->prepareToPlay (sampleRate, blockSize);
        restored->setStateInformation (state.getData(), (int) state.getSize());
        runHost (*restored);
        return values (*restored);
    }

    static void setValue (juce::AudioPluginInstance& plugin, const juce::String& name, float normalisedValue)
    {
        for (auto* p : pluginParameters (plugin))
            if (p->getName (64) == name)
                p->setValueNotifyingHost (normalisedValue);
    }

    // Runs a few blocks of a 440 Hz tone through the instance; answers the last block.
    static juce::AudioBuffer<float> processTone (juce::AudioPluginInstance& plugin, int numBlocks)
    {
        plugin.prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0
                                                                           * (block * blockSize + i) / sampleRate));

            plugin.processBlock (buffer, midi);
        }

        return buffer;
    }

    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSize = 512;
    static std::unique_ptr<juce::AudioPluginFormatManager> formatManager;
    static juce::OwnedArray<juce::PluginDescription> descriptions;

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

std::unique_ptr<juce::AudioPluginFormatManager> HostedQuavelTest::formatManager;
juce::OwnedArray<juce::PluginDescription> HostedQuavelTest::descriptions;

//==============================================================================
TEST_F (HostedQuavelTest, ScanDescribesAStereoModulationEffect)
{
    EXPECT_EQ (description().name, "Quavel");
    EXPECT_EQ (description().manufacturerName, "Pellory");
    EXPECT_EQ (description().version, "1.4.0");
    EXPECT_EQ (description().pluginFormatName, "VST3");
    EXPECT_EQ (description().category, "Fx|Modulation");
    EXPECT_FALSE (description().isInstrument);
    EXPECT_EQ (description().numInputChannels, 2);
    EXPECT_EQ (description().numOutputChannels, 2);
}

TEST_F (HostedQuavelTest, InstanceAnswersItsIdentity)
{
    EXPECT_EQ (instance->getName(), "Quavel");
    EXPECT_EQ (instance->getPluginDescription().manufacturerName, "Pellory");
    EXPECT_EQ (instance->getPluginDescription().version, "1.4.0");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
}

TEST_F (HostedQuavelTest, OffersStereoAndMonoButNoMixedLayouts)
{
    EXPECT_EQ (instance->getBusCount (true), 1);
    EXPECT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);

    using Set = juce::AudioChannelSet;
    const struct { Set input, output; bool accepted; } layouts[] {
        { Set::mono(),   Set::stereo(), false },
        { Set::stereo(), Set::mono(),   false },
        { Set::mono(),   Set::mono(),   true },
        { Set::stereo(), Set::stereo(), true },
    };

    for (const auto& layout : layouts)
    {
        juce::AudioProcessor::BusesLayout proposed;
        proposed.inputBuses.add (layout.input);
        proposed.outputBuses.add (layout.output);

        EXPECT_EQ (instance->setBusesLayout (proposed), layout.accepted)
            << layout.input.getDescription() << " to " << layout.output.getDescription();

        if (layout.accepted)
        {
            EXPECT_EQ (instance->getMainBusNumInputChannels(), layout.input.size());
            EXPECT_EQ (instance->getMainBusNumOutputChannels(), layout.output.size());
        }
    }
}

TEST_F (HostedQuavelTest, SeesTheNineParametersWithTheirDefaultsAndBypass)
{
    const auto parameters = pluginParameters (*instance);
    ASSERT_EQ (parameters.size(), parameterNames.size());

    for (int i = 0; i < parameters.size(); ++i)
    {
        EXPECT_EQ (parameters[i]->getName (64), parameterNames[i]);
        EXPECT_EQ (parameters[i]->getParameterIndex(), i) << "the host lists them in this order";
        EXPECT_TRUE (parameters[i]->isAutomatable()) << parameterNames[i];
        EXPECT_NEAR (parameters[i]->getDefaultValue(), normalised (defaultRealValues)[(size_t) i], 1.0e-5) << parameterNames[i];
    }

    expectValues (*instance, normalised (defaultRealValues));

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (64), "Bypass");
    EXPECT_EQ (bypass, parameters.getLast());
}

TEST_F (HostedQuavelTest, ProcessesABlockToFiniteSound)
{
    const auto output = processTone (*instance, 8);

    float peak = 0.0f;

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const auto sample = output.getSample (channel, i);
            ASSERT_TRUE (std::isfinite (sample)) << "channel " << channel << " sample " << i;
            peak = juce::jmax (peak, std::abs (sample));
        }

    EXPECT_GT (peak, 0.01f) << "a tone in gives sound out";
    EXPECT_LT (peak, 2.0f);
    EXPECT_NEAR (instance->getTailLengthSeconds(), 0.1, 1.0e-3);
    instance->releaseResources();
}

//==============================================================================
TEST_F (HostedQuavelTest, ListsTheSixteenFactoryPrograms)
{
    ASSERT_EQ (instance->getNumPrograms(), rowNames.size());
    EXPECT_EQ (instance->getCurrentProgram(), 0);

    for (int i = 0; i < rowNames.size(); ++i)
        EXPECT_EQ (instance->getProgramName (i), rowNames[i]) << "program " << i;
}

TEST_F (HostedQuavelTest, ChoosingAProgramSetsItsSoundButNotBypass)
{
    instance->prepareToPlay (sampleRate, blockSize);
    setValue (*instance, "Bypass", 1.0f);
    runHost (*instance);

    // Each pick differs from the program before it, as a host only passes on a change.
    const struct { int program; std::array<double, 9> real; } picks[] {
        { 14, { 1.0, 7, 14.5, 1.0, 0.65, 0.85, 1.0, 99999, 1 } },
        { 3,  { 0.4, 1, 1.5, 0.1, 0.65, 0.4, 0.9, 42424, 1 } },
        { 0,  { 0.15, 2, 2.0, 0.05, 0.3, 0.1, 0.55, 11711, 1 } },
    };

    for (const auto& pick : picks)
    {
        SCOPED_TRACE ("program " + std::to_string (pick.program));
        instance->setCurrentProgram (pick.program);
        runHost (*instance);
        EXPECT_EQ (instance->getCurrentProgram(), pick.program);
        expectNear (valuesThroughState (*instance), normalised (pick.real));
    }
}

TEST_F (HostedQuavelTest, StateRestoresEveryParameterInAnotherInstance)
{
    instance->prepareToPlay (sampleRate, blockSize);
    instance->setCurrentProgram (14);
    runHost (*instance);
    setValue (*instance, "Beak", 0.2f);
    setValue (*instance, "Bypass", 1.0f);
    runHost (*instance);

    expectNear (valuesThroughState (*instance), normalised ({ 1.0, 7, 14.5, 1.0, 0.2, 0.85, 1.0, 99999, 1 }));
}

//==============================================================================
// A host saves the state after a program and some changes, goes on to another program and
// other values, and restores the state. Whatever the order of its calls, and whether blocks
// run in between, the plug-in and the host's view of it end as the state was saved.
class HostedStateRestoreTest : public HostedQuavelTest
{
protected:
    // run: the host's message loop runs and blocks are processed; idle: only its message
    // loop runs, as in a host that is not playing.
    enum class Step { pickSaved, pickOther, change, run, idle, save, restore };

    // Real values of the nine parameters, in layout order.
    using RealValues = std::array<double, 9>;

    static RealValues rowValues (int program, double bypass)
    {
        // The rows of the programs the cases pick: quavel, speed, freeSpeed, chirp, beak,
        // flutter, feathers, seed.
        static const std::map<int, std::array<double, 8>> rows {
            { 3,  { 0.4, 1, 1.5, 0.1, 0.65, 0.4, 0.9, 42424 } },
            { 7,  { 0.55, 5, 8.0, 0.45, 0.45, 0.9, 1.0, 19770 } },
            { 11, { 0.8, 3, 5.5, 0.75, 0.5, 0.45, 1.0, 90210 } },
            { 14, { 1.0, 7, 14.5, 1.0, 0.65, 0.85, 1.0, 99999 } },
        };

        const auto& row = rows.at (program);
        return { row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7], bypass };
    }

    // New values for two to four parameters, each on its parameter's grid.
    static void changeSome (juce::Random& random, RealValues& real)
    {
        for (int n = 2 + random.nextInt (3); --n >= 0;)
        {
            const auto index = random.nextInt (9);

            switch (index)
            {
                case 1:  real[1] = random.nextInt (8); break;
                case 2:  real[2] = 0.1 + 0.01 * random.nextInt (1491); break;
                case 7:  real[7] = random.nextInt (100000); break;
                case 8:  real[8] = random.nextBool() ? 1 : 0; break;
                default: real[(size_t) index] = random.nextInt (10001) / 10000.0; break;
            }
        }
    }

    void setAll (const RealValues& real)
    {
        const auto wanted = normalised (real);
        const auto parameters = pluginParameters (*instance);

        for (int i = 0; i < parameters.size(); ++i)
            if (std::abs (parameters[i]->getValue() - wanted[(size_t) i]) > 1.0e-6)
                parameters[i]->setValueNotifyingHost ((float) wanted[(size_t) i]);
    }

    // The values and "presetName" the plug-in itself holds, read from its own blob inside the
    // host's state.
    static std::pair<std::vector<double>, juce::String> heldByPlugin (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        const auto* component = head != nullptr ? head->getChildByName ("IComponent") : nullptr;

        juce::MemoryBlock blob;

        if (component == nullptr || ! blob.fromBase64Encoding (component->getAllSubText()))
            return {};

        const auto ours = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());

        if (ours == nullptr)
            return {};

        const char* const ids[] = { "quavel", "speed", "freeSpeed", "chirp", "beak", "flutter", "feathers", "seed", "bypass" };
        RealValues real {};

        for (size_t i = 0; i < real.size(); ++i)
            if (const auto* param = ours->getChildByAttribute ("id", ids[i]))
                real[i] = param->getDoubleAttribute ("value");

        return { normalised (real), ours->getStringAttribute ("presetName") };
    }

    struct Case
    {
        const char* name;
        int savedProgram, otherProgram;
        std::vector<Step> steps;
    };
};

TEST_F (HostedStateRestoreTest, RestoredStateWinsOverTheProgramAndValuesSinceInEveryOrder)
{
    using S = Step;
    const Case cases[] {
        { "settled between calls",         11, 14, { S::pickSaved, S::run, S::save, S::pickOther, S::run, S::change, S::run, S::restore, S::run } },
        { "no block until the end",        11, 14, { S::pickSaved, S::idle, S::save, S::pickOther, S::idle, S::change, S::restore, S::run } },
        { "changes on top, then saved",    14, 3,  { S::pickSaved, S::run, S::change, S::run, S::save, S::pickOther, S::idle, S::change, S::restore, S::run } },
        { "changes without a block",       3,  7,  { S::pickSaved, S::idle, S::change, S::idle, S::save, S::pickOther, S::restore, S::run } },
        { "changes before the other pick", 7,  11, { S::pickSaved, S::run, S::save, S::change, S::pickOther, S::run, S::restore, S::run } },
        { "restored twice",                14, 11, { S::pickSaved, S::idle, S::change, S::run, S::save, S::pickOther, S::restore, S::pickOther, S::restore, S::run } },
    };

    for (size_t c = 0; c < std::size (cases); ++c)
    {
        const auto& testCase = cases[c];
        SCOPED_TRACE (testCase.name);

        instance = createInstance();
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (sampleRate, blockSize);
        runHost (*instance);

        juce::Random random (20261231 + (juce::int64) c);
        RealValues live = defaultRealValues, saved {};
        juce::MemoryBlock state;

        for (const auto step : testCase.steps)
        {
            switch (step)
            {
                case S::pickSaved:  instance->setCurrentProgram (testCase.savedProgram);
                                    live = rowValues (testCase.savedProgram, live[8]); break;
                case S::pickOther:  instance->setCurrentProgram (testCase.otherProgram);
                                    live = rowValues (testCase.otherProgram, live[8]); break;
                case S::change:     changeSome (random, live); setAll (live); break;
                case S::run:        runHost (*instance); break;
                case S::idle:       juce::MessageManager::getInstance()->runDispatchLoopUntil (100); break;
                case S::save:       instance->getStateInformation (state); saved = live; break;
                case S::restore:    instance->setStateInformation (state.getData(), (int) state.getSize()); break;
            }
        }

        const auto [held, presetName] = heldByPlugin (*instance);
        SCOPED_TRACE ("the plug-in's own values");
        expectNear (held, normalised (saved));
        EXPECT_EQ (presetName, juce::String (rowNames[testCase.savedProgram]));

        SCOPED_TRACE ("the host's view through the controller");
        expectValues (*instance, normalised (saved));
        EXPECT_EQ (instance->getCurrentProgram(), testCase.savedProgram);
    }
}

} // namespace
