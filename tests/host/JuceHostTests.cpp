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

    // JUCE 8's hosting describes a bundle that carries a moduleinfo.json from that file,
    // which gives no channel counts: 0 in and 0 out there.
    const auto fromModuleInfo = JUCE_MAJOR_VERSION >= 8
        && std::filesystem::exists (quavel::test::bundleUnderTest() / "Contents" / "Resources" / "moduleinfo.json");
    const auto scannedChannels = fromModuleInfo ? 0 : 2;
    EXPECT_EQ (description().numInputChannels, scannedChannels);
    EXPECT_EQ (description().numOutputChannels, scannedChannels);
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

//==============================================================================
// The plug-in's own view in a host window on the screen.
#include "tools/EditorPicture.h"

#include <algorithm>
#include <atomic>
#include <thread>

#if defined (_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

namespace
{
#if defined (_WIN32)
// Under Wine a window shows only when Wine has an X server to draw on.
bool canShowWindows()
{
    const auto isWine = GetProcAddress (GetModuleHandleA ("ntdll.dll"), "wine_get_version") != nullptr;
    return ! isWine || juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

// What the screen shows at its top left, read back through GDI.
juce::Image grabScreen (int width, int height)
{
    auto* screen = GetDC (nullptr);
    auto* memory = CreateCompatibleDC (screen);
    auto* bitmap = CreateCompatibleBitmap (screen, width, height);
    auto* previous = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    SelectObject (memory, previous);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;   // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<juce::uint32> rows ((size_t) (width * height));
    const auto copied = GetDIBits (memory, bitmap, 0, (UINT) height, rows.data(), &info, DIB_RGB_COLORS);

    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);

    if (copied != height)
    {
        ADD_FAILURE() << "GetDIBits copied " << copied << " rows";
        return {};
    }

    juce::Image image (juce::Image::RGB, width, height, false);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour (0xff000000 | rows[(size_t) (y * width + x)]));

    return image;
}
#else
bool canShowWindows()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

// What the X server shows at the top left of the screen, grabbed with ImageMagick's import.
juce::Image grabScreen (int width, int height)
{
    const auto shot = juce::File::createTempFile (".png");
    juce::ChildProcess grab;
    const juce::StringArray command { "import", "-window", "root", "-crop",
                                      juce::String (width) + "x" + juce::String (height) + "+0+0", "+repage",
                                      shot.getFullPathName() };

    if (! grab.start (command) || ! grab.waitForProcessToFinish (20000) || grab.getExitCode() != 0)
    {
        ADD_FAILURE() << "import failed: " << grab.readAllProcessOutput();
        return {};
    }

    auto image = juce::ImageFileFormat::loadFrom (shot);
    shot.deleteFile();
    return image;
}
#endif

// The host's audio thread, processing silence until it is stopped.
struct HostAudio
{
    explicit HostAudio (juce::AudioPluginInstance& p)
        : plugin (p), thread ([this]
          {
              juce::AudioBuffer<float> buffer (2, 512);
              juce::MidiBuffer midi;

              while (! stop)
              {
                  buffer.clear();
                  plugin.processBlock (buffer, midi);
                  ++blocks;
              }
          })
    {
    }

    ~HostAudio()
    {
        stop = true;
        thread.join();
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::thread thread;
};
} // namespace

TEST_F (HostedQuavelTest, ViewShowsInAHostWindowAndClosesWhileAudioRuns)
{
    if (! canShowWindows())
        GTEST_SKIP() << "no screen to show a window on";

    instance->prepareToPlay (sampleRate, blockSize);
    auto audio = std::make_unique<HostAudio> (*instance);

    // A window with no title bar at the screen's top left, holding the plug-in's view.
    std::unique_ptr<juce::AudioProcessorEditor> view (instance->createEditorIfNeeded());
    ASSERT_NE (view, nullptr);
    view->setTopLeftPosition (0, 0);
    view->addToDesktop (0);
    view->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (800);

    EXPECT_EQ (view->getWidth(), 850);
    EXPECT_EQ (view->getHeight(), 580);
    // The plug-in's own window, embedded in the host's: the host window's largest child.
    juce::Component* embedded = nullptr;

    for (auto* child : view->getChildren())
        if (embedded == nullptr || child->getWidth() * child->getHeight() > embedded->getWidth() * embedded->getHeight())
            embedded = child;

    ASSERT_NE (embedded, nullptr);
    EXPECT_EQ (embedded->getBounds(), juce::Rectangle<int> (0, 0, 850, 580));

    // The view paints when the message loop gets to it, late under load or the sanitizers:
    // look again until the reference pixels show or the time is up.
    const auto showsReferencePixels = [] (const juce::Image& image)
    {
        return std::all_of (std::begin (quavel::picture::referencePixels), std::end (quavel::picture::referencePixels),
                            [&] (const auto& p) { return quavel::picture::matches (image.getPixelAt (p.x, p.y), p.argb); });
    };

    auto screen = grabScreen (850, 580);

    for (const auto giveUp = juce::Time::getMillisecondCounter() + 15000;
         screen.isValid() && ! showsReferencePixels (screen) && juce::Time::getMillisecondCounter() < giveUp;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
        screen = grabScreen (850, 580);
    }

    ASSERT_TRUE (screen.isValid());

    for (const auto& p : quavel::picture::referencePixels)
    {
        const auto actual = screen.getPixelAt (p.x, p.y);
        EXPECT_TRUE (quavel::picture::matches (actual, p.argb))
            << p.what << " at " << p.x << ", " << p.y << ": " << actual.toDisplayString (true).toStdString()
            << ", expected " << juce::Colour (p.argb).toDisplayString (true).toStdString();
    }

    // The view offers no resizing: the host's window grows, the plug-in's view does not.
    view->setSize (1000, 700);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (embedded->getWidth(), 850);
    EXPECT_EQ (embedded->getHeight(), 580);

    // Closed while the audio runs, as a host closes it; the instance plays on.
    const auto blocksBefore = audio->blocks.load();
    instance->editorBeingDeleted (view.get());
    view.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_GT (audio->blocks.load(), blocksBefore);
    audio.reset();

    EXPECT_EQ (instance->getActiveEditor(), nullptr);
    const auto output = processTone (*instance, 4);
    EXPECT_TRUE (std::isfinite (output.getMagnitude (0, output.getNumSamples())));
}

// A user's path through the hosted instance's own view, driven as a user drives it: the
// pointer and the keyboard of the X server the test runs on.
#if JUCE_LINUX
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
 #include <X11/keysym.h>
 #include <X11/extensions/XTest.h>
 #include <cstdlib>

namespace
{

// The view's controls, at the middle of their places in the 850 by 580 editor.
const juce::Point<int> saveButtonAt { 652 + 38, 104 + 13 };
const juce::Point<int> hatchButtonAt { 654 + 56, 410 + 19 };
const juce::Point<int> backButtonAt { 616 + 17, 410 + 19 };
const juce::Point<int> abButtonAt { 596 + 22, 460 + 15 };
const juce::Point<int> copyButtonAt { 648 + 35, 460 + 15 };

// The IDs under which a preset file holds the nine parameters, in layout order.
const std::array<const char*, 9> parameterIDs { "quavel", "speed", "freeSpeed", "chirp", "beak",
                                                "flutter", "feathers", "seed", "bypass" };

// The save dialog's name field, in the dialog window as JUCE lays it out.
const juce::Point<int> nameFieldInDialogAt { 175, 120 };

// A connection of the test's own to the X server, for synthetic pointer and key input.
class XInput
{
public:
    XInput() : display (XOpenDisplay (nullptr)) {}
    ~XInput() { if (display != nullptr) XCloseDisplay (display); }

    bool isOpen() const
    {
        int event, error, major, minor;
        return display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor);
    }

    void moveTo (juce::Point<int> screenPosition)
    {
        XTestFakeMotionEvent (display, -1, screenPosition.x, screenPosition.y, CurrentTime);
        XSync (display, False);
    }

    void pressButton (bool down)
    {
        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        XSync (display, False);
    }

    void pressKey (KeySym symbol)
    {
        const auto code = XKeysymToKeycode (display, symbol);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XSync (display, False);
    }

    void type (const char* lowerCaseText)
    {
        for (auto* c = lowerCaseText; *c != 0; ++c)
            pressKey (*c == ' ' ? (KeySym) XK_space : (KeySym) *c);
    }

    // The top-level window with this title, or 0.
    ::Window findWindow (const juce::String& title) const
    {
        return findWindowBelow (DefaultRootWindow (display), title);
    }

    void focus (::Window window)
    {
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
        XSync (display, False);
    }

    juce::Point<int> originOf (::Window window) const
    {
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        return { x, y };
    }

private:
    ::Window findWindowBelow (::Window parent, const juce::String& title) const
    {
        ::Window root, parentOfParent, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, parent, &root, &parentOfParent, &children, &count) == 0)
            return 0;

        ::Window found = 0;

        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            XTextProperty name {};

            if (XGetWMName (display, children[i], &name) != 0 && name.value != nullptr)
            {
                if (title == juce::String::fromUTF8 ((const char*) name.value, (int) name.nitems))
                    found = children[i];

                XFree (name.value);
            }

            if (found == 0)
                found = findWindowBelow (children[i], title);
        }

        if (children != nullptr)
            XFree (children);

        return found;
    }

    Display* display;
};

class HostedViewTest : public HostedQuavelTest
{
protected:
    void SetUp() override
    {
        // A preset home of the test's own, inside the one the test run was given.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        home = juce::File (std::getenv ("HOME")).getChildFile (juce::String (test->test_suite_name()) + "." + test->name());
        ASSERT_EQ (setenv ("HOME", home.getFullPathName().toRawUTF8(), 1), 0);
        presetRoot = home.getChildFile (".config/Application Support/Pellory/Quavel/Presets");
        presetRoot.deleteRecursively();

        HostedQuavelTest::SetUp();
    }

    void TearDown() override
    {
        view.reset();
        instance.reset();
        setenv ("HOME", home.getParentDirectory().getFullPathName().toRawUTF8(), 1);
    }

    void openView()
    {
        view.reset (instance->createEditorIfNeeded());
        ASSERT_NE (view, nullptr);
        view->setTopLeftPosition (40, 40);
        view->addToDesktop (0);
        view->setVisible (true);
        runHostUntil ([this] { return view->getWidth() == 850 && view->getHeight() == 580; });
        runHost (*instance);
    }

    // A click as a hand makes it: the pointer enters and moves onto the place, and the host
    // runs between each step and the press and the release.
    void clickAt (juce::Point<int> screenPosition)
    {
        input.moveTo (screenPosition - juce::Point<int> (3, 3));
        runHost (*instance);
        input.moveTo (screenPosition);
        runHost (*instance);
        input.pressButton (true);
        runHost (*instance);
        input.pressButton (false);
        runHost (*instance);
    }

    void clickInView (juce::Point<int> at) { clickAt (view->getScreenPosition() + at); }

    // Runs the host until the condition holds, for at most about five seconds.
    bool runHostUntil (std::function<bool()> condition)
    {
        for (int cycle = 0; cycle < 50; ++cycle)
        {
            if (condition())
                return true;

            runHost (*instance);
        }

        return condition();
    }

    static bool closeTo (const std::vector<double>& a, const std::vector<double>& b)
    {
        return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [] (double x, double y) { return std::abs (x - y) < 1.0e-5; });
    }

    // The parameter values of a state as the plug-in writes it: a preset file's XML.
    static std::map<juce::String, double> valuesInPreset (const juce::XmlElement& xml)
    {
        std::map<juce::String, double> result;

        for (auto* param : xml.getChildWithTagNameIterator ("PARAM"))
            result[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");

        return result;
    }

    juce::File home, presetRoot;
    XInput input;
    std::unique_ptr<juce::AudioProcessorEditor> view;
};

// What the host heard from the plug-in: the gestures, by parameter name.
struct GestureLog : juce::AudioProcessorListener
{
    explicit GestureLog (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureLog() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { began.add (nameOf (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.add (nameOf (index)); }

    juce::String nameOf (int index) const { return processor.getParameters()[index]->getName (64); }

    juce::AudioProcessor& processor;
    juce::StringArray began, ended;
};

TEST_F (HostedViewTest, UsersPathThroughTheViewReachesTheHost)
{
    ASSERT_TRUE (input.isOpen()) << "needs an X server with the XTest extension";
    instance->prepareToPlay (sampleRate, blockSize);
    openView();

    // SAVE, a name typed into the dialog, Return.
    clickInView (saveButtonAt);
    ::Window dialog = 0;
    ASSERT_TRUE (runHostUntil ([&] { return (dialog = input.findWindow ("Save Preset")) != 0; })) << "the save dialog opens";
    input.focus (dialog);
    runHost (*instance);
    clickAt (input.originOf (dialog) + nameFieldInDialogAt);
    input.type ("host path");
    input.pressKey (XK_Return);
    ASSERT_TRUE (runHostUntil ([&] { return input.findWindow ("Save Preset") == 0; })) << "Return closes the dialog";

    const auto presetFile = presetRoot.getChildFile ("User/host path.xml");
    ASSERT_TRUE (runHostUntil ([&] { return presetFile.existsAsFile(); })) << presetFile.getFullPathName();
    const auto saved = juce::parseXML (presetFile);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("presetName"), "host path");

    const auto initial = values (*instance);
    const auto savedValues = valuesInPreset (*saved);

    for (size_t i = 0; i < parameterIDs.size(); ++i)
        EXPECT_NEAR (savedValues.at (parameterIDs[i]), defaultRealValues[i], 1.0e-4) << parameterIDs[i] << " in the preset file";

    // HATCH!: one gesture per sound parameter and the seed, none for bypass.
    GestureLog gestures (*instance);
    clickInView (hatchButtonAt);
    ASSERT_TRUE (runHostUntil ([&] { return gestures.ended.contains ("Seed"); })) << "the host hears the hatch";
    EXPECT_EQ (gestures.began, gestures.ended);
    EXPECT_FALSE (gestures.began.contains ("Bypass"));

    for (const auto* name : { "Quavel", "Chirp", "Beak", "Flutter", "Feathers", "Speed", "Seed" })
        EXPECT_EQ (std::count (gestures.began.begin(), gestures.began.end(), juce::String (name)), 1) << name;

    runHost (*instance);
    const auto hatched = values (*instance);
    EXPECT_NE (hatched, initial);
    expectNear (valuesThroughState (*instance), hatched);

    // COPY keeps the hatched bird in slot B; "<" goes back to the saved preset.
    clickInView (copyButtonAt);
    clickInView (backButtonAt);
    runHostUntil ([&] { return closeTo (values (*instance), initial); });
    expectNear (values (*instance), initial);
    expectNear (valuesThroughState (*instance), initial);

    // A/B brings the hatched bird back from slot B.
    clickInView (abButtonAt);
    runHostUntil ([&] { return closeTo (values (*instance), hatched); });
    expectNear (values (*instance), hatched);
    expectNear (valuesThroughState (*instance), hatched);

    // The preset file still holds what was saved.
    EXPECT_EQ (valuesInPreset (*juce::parseXML (presetFile)), savedValues);
    EXPECT_EQ (presetRoot.getChildFile ("User").findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}

} // namespace
#endif
