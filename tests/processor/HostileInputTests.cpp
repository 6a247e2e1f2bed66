#include "QuavelTestFixture.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Index of the first sample that is not finite in any channel, or -1.
int firstNonFinite (const juce::AudioBuffer<float>& buffer, int fromSample = 0)
{
    for (int i = fromSample; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (! std::isfinite (buffer.getSample (c, i)))
                return i;

    return -1;
}

// A fresh processor per case, prepared at 44.1 kHz with the wobble, chirps, filter and tremolo
// all at work, half wet.
class HostileEngineTest : public ProcessorTest
{
protected:
    QuavelProcessorInspector& startEngine()
    {
        processor = std::make_unique<QuavelAudioProcessor>();
        inspector = std::make_unique<QuavelProcessorInspector> (*processor);
        processor->prepareToPlay (44100.0, 512);

        setReal ("quavel", 0.8f);
        setReal ("chirp", 1.0f);
        setReal ("beak", 0.9f);
        setReal ("flutter", 0.6f);
        setReal ("feathers", 0.5f);
        return *inspector;
    }

    // Processes blocks of quiet noise; answers the first block with a sample that is not finite.
    int firstBadBlockOf (int blocks, juce::int64 seed)
    {
        for (int block = 0; block < blocks; ++block)
        {
            auto buffer = noiseBuffer (2, 512, 0.5f, seed + block);
            process (buffer);

            if (firstNonFinite (buffer) >= 0)
                return block;
        }

        return -1;
    }

    static void expectFiniteState (const QuavelProcessorInspector& engine)
    {
        for (const auto value : engine.engineState())
            ASSERT_TRUE (std::isfinite (value));
    }

    std::unique_ptr<QuavelProcessorInspector> inspector;
};
} // namespace

//==============================================================================
// A host may hand any parameter a NaN as its normalised value (the framework passes it on;
// +-Inf and values outside 0 to 1 it clamps). The engine keeps working and its output stays
// finite, and it works as before once the value is sane again.
TEST_F (HostileEngineTest, NaNFromTheHostNeitherCrashesNorPoisonsTheOutput)
{
    const struct { const char* id; float sane; } cases[] = {
        { "quavel", 0.3f }, { "speed", 3.0f }, { "freeSpeed", 5.0f }, { "chirp", 0.5f }, { "beak", 0.4f },
        { "flutter", 0.2f }, { "feathers", 0.7f }, { "seed", 42.0f }, { "bypass", 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto& engine = startEngine();

        if (juce::String (c.id) == "freeSpeed")
            setReal ("speed", 7.0f);   // the free rate is only read at "Free"

        param (c.id).setValueNotifyingHost (notANumber);
        EXPECT_EQ (firstBadBlockOf (8, 100), -1);

        setReal (c.id, c.sane);
        EXPECT_EQ (firstBadBlockOf (8, 200), -1);
        expectFiniteState (engine);
    }
}

// A sample that is not finite, or a burst of samples so large that the filter overflows, stays
// in the engine at most one delay-line length once the input is ordinary again; until then the
// engine does not crash.
TEST_F (HostileEngineTest, BadInputSamplesWashOutWithinOneDelayLine)
{
    const struct { const char* what; float left, right; int length; float feathers; } cases[] = {
        { "one NaN",                    notANumber, 0.1f,       1,   0.5f },
        { "one NaN, dry only",          notANumber, notANumber, 1,   0.0f },
        { "one +Inf",                   infinity,   infinity,   1,   0.5f },
        { "one -Inf, wet only",         0.1f,       -infinity,  1,   1.0f },
        { "a long run of NaN",          notANumber, notANumber, 900, 0.5f },
        { "a burst of huge samples",    FLT_MAX,    FLT_MAX,    64,  1.0f },
        { "huge samples of both signs", -FLT_MAX,   FLT_MAX,    7,   0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto& engine = startEngine();
        setReal ("feathers", c.feathers);

        // One long block, cut into chunks by the engine; every other sample is quiet noise.
        constexpr int badStart = 700;
        auto buffer = noiseBuffer (2, 8192, 0.5f, 300);

        for (int i = badStart; i < badStart + c.length; ++i)
        {
            buffer.setSample (0, i, c.left);
            buffer.setSample (1, i, c.right);
        }

        process (buffer);

        const auto washedOut = badStart + c.length + engine.delayLength();
        EXPECT_EQ (firstNonFinite (buffer, washedOut), -1) << "washed out from sample " << washedOut;
        expectFiniteState (engine);
        EXPECT_EQ (firstBadBlockOf (4, 400), -1);
    }
}

//==============================================================================
// A rate the engine cannot work at leaves it unprepared: audio passes untouched until a
// prepareToPlay with a usable rate, which works as any first preparation does.
TEST_F (HostileEngineTest, UnusableSampleRatesPassAudioThroughUntilAUsableOne)
{
    const double unusable[] = { 0.0, -44100.0, 1.0e-300, 999.0, 768001.0, 1.0e12,
                                std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity() };

    for (const auto rate : unusable)
    {
        SCOPED_TRACE (rate);

        // Before any preparation and after a good one alike.
        for (const auto preparedFirst : { false, true })
        {
            processor = std::make_unique<QuavelAudioProcessor>();

            if (preparedFirst)
                processor->prepareToPlay (48000.0, 256);

            processor->prepareToPlay (rate, 512);

            const auto input = noiseBuffer (2, 2048, 0.5f, 5);
            auto buffer = input;
            process (buffer);
            EXPECT_EQ (firstDifference (buffer, input), -1);

            QuavelAudioProcessor reference;
            reference.prepareToPlay (44100.0, 512);
            processor->prepareToPlay (44100.0, 512);

            auto expected = input;
            juce::MidiBuffer midi;
            reference.processBlock (expected, midi);
            buffer = input;
            process (buffer);
            EXPECT_EQ (firstDifference (buffer, expected), -1);
        }
    }

    // The lowest and highest usable rates process.
    for (const auto rate : { 1000.0, 768000.0 })
    {
        processor = std::make_unique<QuavelAudioProcessor>();
        processor->prepareToPlay (rate, 512);

        const auto input = noiseBuffer (2, 2048, 0.5f, 5);
        auto buffer = input;
        process (buffer);
        EXPECT_NE (firstDifference (buffer, input), -1) << rate;
        EXPECT_EQ (firstNonFinite (buffer), -1) << rate;
    }
}
