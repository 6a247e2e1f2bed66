// The built bundle hosted through JUCE's own VST3 hosting, as a JUCE-based host sees it.
#include "module/BundleLocation.h"
#include "processor/JuceCompat.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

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
    // changes its own values off the plug-in's message thread, as a program change from the
    // host does; a state restore refreshes them.)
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
    const juce::StringArray names { "Init", "Sober Sparrow", "Morning Wren", "Velvet Dove", "Tipsy Robin",
                                    "Hummingbird Trill", "Haunted Parrot", "Disco Duckling", "Loopy Lorikeet",
                                    "Karaoke Canary", "Seasick Seagull", "Whiskey Quaveler", "Drunk Flamingo",
                                    "Feral Finch", "Absolute Budgie", "Last Call" };

    ASSERT_EQ (instance->getNumPrograms(), names.size());
    EXPECT_EQ (instance->getCurrentProgram(), 0);

    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (instance->getProgramName (i), names[i]) << "program " << i;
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

} // namespace

//==============================================================================
// The plug-in's own view in a host window on the screen.
#include "tools/EditorPicture.h"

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

    const auto screen = grabScreen (850, 580);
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
