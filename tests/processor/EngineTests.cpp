/*
 * Drives the whole processor with noise, impulses, constants and sines, and compares the output,
 * the published display values and the inspected engine state with numbers worked out by hand.
 * Most tests set parameters, prepare, process one or more blocks and then check. Whether a
 * parameter is set before or after preparing matters: before, its smoother starts at rest on the
 * value; after, the next block ramps towards it. Two tests run a second processor beside the
 * fixture's to compare outputs bit for bit.
 */
#include "QuavelTestFixture.h"

#include <cmath>

namespace
{
// Beat phase after a number of processed samples at a tempo, summed step by step in double.
float beatPhaseAfter (int samples, double bpm, double sampleRate)
{
    // At 120 bpm and 44.1 kHz a step is 2 / 44100 of a beat, so 512 samples give a phase of about
    // 0.0232.
    const auto step = bpm / 60.0 / sampleRate;
    auto phase = 0.0;

    for (int i = 0; i < samples; ++i)
    {
        // Adding step by step gathers the same rounding as a running phase would; one
        // multiplication could end on a slightly different value.
        phase += step;

        if (phase >= 1.0)
            phase -= 1.0;
    }

    return (float) phase;
}

// Ramp length of a smoother: samples until a new target is reached.
int rampLength (juce::SmoothedValue<float> smoother)
{
    // The smoother was passed by value, so the ramp runs on a copy and the processor's own is left
    // alone. Adding 0.5 makes the target differ from the present one; an equal target would start
    // no ramp.
    smoother.setTargetValue (smoother.getTargetValue() + 0.5f);

    int steps = 0;

    // The cap keeps a ramp that never ends from hanging the test; the longest one expected in this
    // suite is 5760 steps.
    while (smoother.isSmoothing() && steps < 100000)
    {
        smoother.getNextValue();
        ++steps;
    }

    return steps;
}
} // namespace

// Adds two helpers to the shared processor fixture: a parameter preset that isolates the delay
// line, and a snapshot of the display values.
class EngineTest : public ProcessorTest
{
protected:
    // Wet path reduced to the plain delay line: no modulation, no filter, no tremolo, wet only.
    void useBareDelay()
    {
        // These calls only set parameters. Call the helper before prepareToPlay, or the smoothers
        // will still be gliding to these values during the first block.
        setReal ("quavel", 0.0f);
        setReal ("chirp", 0.0f);
        setReal ("beak", 0.0f);
        setReal ("flutter", 0.0f);
        setReal ("feathers", 1.0f);
    }

    std::array<float, 4> displayValues() const
    {
        // Gathers the four atomics into one array, so that a single comparison covers them. The
        // loads are separate, so the snapshot is consistent only while no block is being
        // processed.
        return { processor->displayLfoPhase.load(), processor->displayModulation.load(),
                 processor->displayChirpLevel.load(), processor->displayBeatPhase.load() };
    }
};

//==============================================================================
TEST_F (EngineTest, BlocksAreCutIntoChunksOfThePreparedSize)
{
    // Bypass switched on at the start of the block ramps over 441 samples; the first chunk
    // that starts after the ramp has run out takes the shortcut, so the processed length
    // shows where the chunk borders lie. The delay line takes every sample, bypassed or not.
    const struct { int maxBlock, blockSize; bool bypassOn; int chunkSize, processed; } cases[] = {
        { 256, 1000, false, 256, 1000 },   // 256, 256, 256, 232: all processed
        { 256, 1000, true,  256, 512 },    // ramp ends inside the second chunk
        { 64,  1000, true,  64,  448 },    // ramp ends inside the seventh chunk
        { 16,  16,   false, 64,  16 },     // maximum block below 64 still gives 64
        { 16,  1000, true,  64,  448 },
        { 256, 100,  false, 256, 100 },    // a short block is one chunk
    };

    for (const auto& c : cases)
    {
        // A fresh processor per case starts with phase and delay index at zero and bypass off. The
        // inspector has to be bound to this new object.
        processor = std::make_unique<QuavelAudioProcessor>();
        QuavelProcessorInspector inspector { *processor };
        processor->prepareToPlay (44100.0, c.maxBlock);
        EXPECT_EQ (inspector.chunkSize(), c.chunkSize);
        EXPECT_EQ (inspector.workBufferSize(), c.chunkSize);

        // Set after preparing, so that the bypass ramps over the coming block; set before, it
        // would already be settled and no sample would be processed.
        if (c.bypassOn)
            setReal ("bypass", 1.0f);

        auto buffer = noiseBuffer (2, c.blockSize, 0.5f, 7);
        process (buffer);

        // The beat phase advances only for processed samples, which makes it a sample counter.
        // With chunks of 64 the ramp still runs after 6 * 64 = 384 samples and is over after 7 *
        // 64 = 448, so 448 is expected.
        EXPECT_FLOAT_EQ (processor->displayBeatPhase.load(), beatPhaseAfter (c.processed, 120.0, 44100.0))
            << "max block " << c.maxBlock << ", block " << c.blockSize;
        EXPECT_EQ (inspector.delayWriteIndex(), c.blockSize % inspector.delayLength());
    }
}

TEST_F (EngineTest, EmptyAndUnpreparedBlocksPassUnchanged)
{
    const auto input = noiseBuffer (2, 512, 0.8f, 3);

    auto unprepared = input;
    // No prepareToPlay has been called in this test yet, so this block must come back as it went
    // in and publish no display values.
    process (unprepared);
    EXPECT_EQ (firstDifference (unprepared, input), -1);
    EXPECT_EQ (displayValues(), (std::array<float, 4> {}));

    processor->prepareToPlay (44100.0, 512);
    const auto before = inspect.engineState();

    // The two ways a block can be empty: channels without samples, and a sample count without
    // channels.
    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 64);
    process (noSamples);
    process (noChannels);

    EXPECT_EQ (inspect.engineState(), before);
    EXPECT_EQ (processor->pendingReseed.load(), -1);
    EXPECT_EQ (displayValues(), (std::array<float, 4> {}));
}

TEST_F (EngineTest, BuffersAndRampsAreSizedFromTheSampleRate)
{
    // The expected numbers follow from the rate. The delay line holds 60 ms plus 4 samples, as in
    // 2646 + 4 = 2650 at 44.1 kHz; the ramps take 30 ms and 10 ms, cut to whole samples, so 661.5
    // becomes 661 at 22.05 kHz; the resting delay is 15 ms and keeps its fraction. At 1 kHz the 60
    // ms rule would give 64, so the minimum of 68 applies.
    const struct { double rate; int delayLength, unitRamp, bypassRamp; float restDelay; } cases[] = {
        { 44100.0,  2650,  1323, 441,  661.5f },
        { 48000.0,  2884,  1440, 480,  720.0f },
        { 22050.0,  1327,  661,  220,  330.75f },
        { 96000.0,  5764,  2880, 960,  1440.0f },
        { 192000.0, 11524, 5760, 1920, 2880.0f },
        { 1000.0,   68,    30,   10,   15.0f },    // the line never holds fewer than 68 samples
    };

    for (const auto& c : cases)
    {
        // The same processor is prepared again for each rate, going up and down, so sizes left
        // from the previous rate would show.
        processor->prepareToPlay (c.rate, 512);
        EXPECT_EQ (inspect.delayLength(), c.delayLength) << c.rate;
        EXPECT_FLOAT_EQ (inspect.smoothedDelay(), c.restDelay) << c.rate;

        for (const auto* id : { "quavel", "chirp", "beak", "flutter", "feathers" })
            EXPECT_EQ (rampLength (inspect.smoother (id)), c.unitRamp) << id << " at " << c.rate;

        EXPECT_EQ (rampLength (inspect.smoother ("bypass")), c.bypassRamp) << c.rate;
    }
}

TEST_F (EngineTest, PrepareStartsSmoothersAtTheCurrentSettings)
{
    setReal ("quavel", 0.8f);
    setReal ("feathers", 0.25f);
    setReal ("bypass", 1.0f);
    processor->prepareToPlay (48000.0, 256);

    // The last three parameters are not set in this test, so their expected values are the ones a
    // new processor starts with.
    for (const auto& [id, value] : { std::pair { "quavel", 0.8f }, { "feathers", 0.25f }, { "bypass", 1.0f },
                                     { "chirp", 0.05f }, { "beak", 0.3f }, { "flutter", 0.1f } })
    {
        const auto smoother = inspect.smoother (id);
        // A smoother still moving here would make the first block after preparing fade in from an
        // old setting.
        EXPECT_FALSE (smoother.isSmoothing()) << id;
        EXPECT_FLOAT_EQ (smoother.getCurrentValue(), value) << id;
    }
}

TEST_F (EngineTest, RestingDelayIsFifteenMilliseconds)
{
    // An impulse through the bare delay line comes out 15 ms later: half a sample between
    // two taps at 44.1 kHz, exactly on one tap at 48 kHz.
    const struct { double rate; std::vector<std::pair<int, float>> taps; } cases[] = {
        { 44100.0, { { 661, 0.4f }, { 662, 0.4f } } },
        { 48000.0, { { 720, 0.8f } } },
    };

    for (const auto& c : cases)
    {
        useBareDelay();
        // The delay is rate * 0.015: 661.5 samples at 44.1 kHz, where interpolation splits 0.8
        // into 0.4 on each neighbour, and exactly 720 at 48 kHz, where one tap keeps the full 0.8.
        processor->prepareToPlay (c.rate, 2048);

        auto buffer = constantBuffer (2, 2048, 0.0f);
        buffer.setSample (0, 0, 0.8f);
        buffer.setSample (1, 0, 0.8f);
        process (buffer);

        auto expected = constantBuffer (2, 2048, 0.0f);

        for (const auto& [index, value] : c.taps)
            for (int ch = 0; ch < 2; ++ch)
                expected.setSample (ch, index, value);

        // A result of -1 means the buffers match. The jmax in the message then keeps the sample
        // index from going negative.
        const auto mismatch = firstDifference (buffer, expected);
        EXPECT_EQ (mismatch, -1) << c.rate << ": " << buffer.getSample (0, juce::jmax (0, mismatch));
        EXPECT_FLOAT_EQ (inspect.smoothedDelay(), (float) (c.rate * 0.015));
        EXPECT_EQ (processor->displayModulation.load(), 0.0f);
    }
}

//==============================================================================
TEST_F (EngineTest, DryMixLeavesQuietSignalsUntouched)
{
    // With the mix fully dry, the wet controls are turned up so that any leak from the wet path
    // would be large enough to see.
    setReal ("feathers", 0.0f);
    setReal ("quavel", 1.0f);
    setReal ("chirp", 1.0f);
    setReal ("beak", 1.0f);
    processor->prepareToPlay (44100.0, 512);

    for (int block = 0; block < 8; ++block)
    {
        // The level of 0.9 is where the soft clip begins to bend, so the samples must come back
        // unchanged. Eight blocks make 4096 samples, more than the 2650 the delay line holds, so
        // delayed audio has time to appear.
        const auto input = noiseBuffer (2, 512, 0.9f, 100 + block);
        auto buffer = input;
        process (buffer);
        EXPECT_EQ (firstDifference (buffer, input), -1) << "block " << block;
    }
}

TEST_F (EngineTest, SoftClipBendsSamplesAboveNineTenths)
{
    // 0.9 + 0.6 tanh ((|x| - 0.9) / 0.6), worked out to seven places.
    const std::pair<float, float> cases[] = {
        { 1.2f, 1.1772703f }, { -1.2f, -1.1772703f }, { 1.5f, 1.3569565f }, { -3.0f, -1.4989067f },
        { 1000.0f, 1.5f }, { 0.9f, 0.9f }, { -0.9f, -0.9f }, { 0.5f, 0.5f }, { 0.0f, 0.0f },
    };

    // A dry mix leaves the clip as the only stage that changes the signal. For 1.2 the curve gives
    // 0.9 + 0.6 * tanh (0.5) = 0.9 + 0.2772703.
    setReal ("feathers", 0.0f);
    processor->prepareToPlay (44100.0, 64);

    juce::AudioBuffer<float> buffer (2, (int) std::size (cases));

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, cases[i].first);
        // The right channel carries the negated input, which checks that the curve is symmetric
        // around zero.
        buffer.setSample (1, i, -cases[i].first);
    }

    process (buffer);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        EXPECT_NEAR (buffer.getSample (0, i), cases[i].second, 1.0e-6f) << cases[i].first;
        EXPECT_NEAR (buffer.getSample (1, i), -cases[i].second, 1.0e-6f) << -cases[i].first;
        // The tanh term stays at or below 1, so the ceiling is 0.9 + 0.6 = 1.5, which the input of
        // 1000 reaches.
        EXPECT_LE (std::abs (buffer.getSample (0, i)), 1.5f);
    }
}

//==============================================================================
TEST_F (EngineTest, BypassCrossfadesOver441SamplesAtEachSwitch)
{
    // The bare delay line is silent for its first 661 samples (the settled bypassed block
    // that it takes is silence too), so while it is the processed signal the output is the
    // constant input times the crossfade weight.
    const struct { const char* name; float bypassAtPrepare, bypassAfter; } cases[] = {
        { "switching on",  0.0f, 1.0f },
        { "switching off", 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        processor = std::make_unique<QuavelAudioProcessor>();
        useBareDelay();
        // Set before preparing, so the case starts with bypass fully on or fully off and no ramp
        // under way.
        setReal ("bypass", c.bypassAtPrepare);
        processor->prepareToPlay (44100.0, 1024);

        if (c.bypassAtPrepare > 0.5f)
        {
            // Runs one settled block first, so that switching off starts from a processor that has
            // already been passing input through. Silence keeps the delay line empty for the check
            // that follows.
            auto settled = constantBuffer (2, 256, 0.0f);
            const auto input = settled;
            process (settled);
            EXPECT_EQ (firstDifference (settled, input), -1) << c.name;
        }

        setReal ("bypass", c.bypassAfter);
        auto buffer = constantBuffer (2, 1024, 0.5f);
        process (buffer);

        // Stops at 661 because from there on the delayed constant begins to come out of the line
        // and the output is no longer input times weight.
        for (int i = 0; i < 661; ++i)
        {
            // The weight has already moved at the first sample: 1 / 441 at index 0 and exactly 1
            // at index 440.
            const auto progress = juce::jmin (1.0f, (float) (i + 1) / 441.0f);
            const auto weight = c.bypassAfter > 0.5f ? progress : 1.0f - progress;

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_NEAR (buffer.getSample (ch, i), 0.5f * weight, 1.0e-5f) << c.name << " at " << i;
        }

        const auto endOfRamp = c.bypassAfter > 0.5f ? 0.5f : 0.0f;
        // Index 440 must hold the exact end value and index 439 must not, which pins the ramp to
        // 441 samples. When switching on, index 439 still has 0.5 * 440 / 441, about 0.4989.
        EXPECT_EQ (buffer.getSample (0, 440), endOfRamp) << c.name;
        EXPECT_NE (buffer.getSample (0, 439), endOfRamp) << c.name;
    }
}

TEST_F (EngineTest, SettledBypassPassesInputAndFreezesTheEngine)
{
    processor->prepareToPlay (44100.0, 512);

    // Gives the engine some history, so that the frozen state compared below is not simply the
    // state after preparing.
    auto warmUp = noiseBuffer (2, 2048, 0.5f, 11);
    process (warmUp);

    setReal ("bypass", 1.0f);
    // This block of 512 samples outlasts the 441-sample ramp, so the bypass is settled before the
    // snapshot is taken.
    auto ramp = noiseBuffer (2, 512, 0.5f, 12);
    process (ramp);

    const auto frozen = inspect.engineState (false);
    const auto display = displayValues();
    const auto firstWrite = inspect.delayWriteIndex();

    // Targets still follow the parameters while bypassed, but nothing moves except the delay
    // line, which goes on taking the input.
    setReal ("quavel", 0.9f);
    setReal ("seed", 4242.0f);
    // A reseed request that arrives while bypassed must stay waiting; the value is checked again
    // at the end.
    processor->pendingReseed = 77;

    for (int block = 0; block < 4; ++block)
    {
        const auto input = noiseBuffer (2, 512, 0.9f, 20 + block);
        auto buffer = input;
        process (buffer);
        EXPECT_EQ (firstDifference (buffer, input), -1) << "block " << block;

        // The line must hold the raw input at wrapped positions. Writing starts at index 2048 +
        // 512 = 2560 of 2650, so the first of these blocks wraps after 90 samples.
        for (int i = 0; i < 512; ++i)
            for (int lane = 0; lane < 2; ++lane)
                ASSERT_EQ (inspect.delaySample (lane, (firstWrite + block * 512 + i) % inspect.delayLength()),
                           input.getSample (lane, i)) << "block " << block << ", sample " << i;
    }

    // Four blocks on from 2560 is 4608, which wraps to 1958.
    EXPECT_EQ (inspect.delayWriteIndex(), (firstWrite + 4 * 512) % inspect.delayLength());
    EXPECT_EQ (inspect.engineState (false), frozen);
    EXPECT_EQ (displayValues(), display);
    EXPECT_EQ (processor->pendingReseed.load(), 77);
    // The target has moved to the new setting although the frozen state has not, so a ramp to it
    // can begin once bypass ends.
    EXPECT_FLOAT_EQ (inspect.smoother ("quavel").getTargetValue(), 0.9f);
}

// Turning bypass off is as clean as running steadily: with a sine in, the largest step from
// one sample to the next in the 100 ms after the switch stays within 1.5 times the largest
// step of either steady side of the crossfade, the same settings processed without a bypass
// or the input passed through. (A delay line frozen while bypassed would join seconds-old
// audio to new audio one delay time after the switch, unfaded.)
TEST_F (EngineTest, TurningBypassOffIsAsSmoothAsSteadyProcessing)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;
    // One second of normal running, two seconds bypassed and one second after the switch.
    constexpr int switchOnAt = (int) rate, switchOffAt = 3 * (int) rate, total = 4 * (int) rate;
    // The first 0.2 s are left out of the steady measurement, since the wet signal only starts
    // there once the delay has filled.
    constexpr int afterSwitch = (int) (0.1 * rate), settling = (int) (0.2 * rate);

    using Settings = std::vector<std::pair<const char*, float>>;
    const struct { const char* name; Settings settings; } cases[] = {
        { "fixed delay",              { { "quavel", 0.0f }, { "chirp", 0.0f }, { "beak", 0.0f }, { "flutter", 0.0f }, { "feathers", 1.0f } } },
        { "fixed delay, the rest on", { { "quavel", 0.0f }, { "chirp", 0.0f }, { "beak", 1.0f }, { "flutter", 1.0f }, { "feathers", 1.0f } } },
        { "everything on",            { { "quavel", 1.0f }, { "chirp", 1.0f }, { "beak", 1.0f }, { "flutter", 1.0f }, { "feathers", 1.0f } } },
    };

    const auto sine = [] (int i) { return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 * i / rate); };

    // The left output for a 220 Hz sine at half scale, bypassed from switchOnAt to switchOffAt
    // when asked.
    const auto render = [&] (const Settings& settings, bool withBypass)
    {
        // Each render starts from a new processor, so the runs with and without bypass share no
        // history.
        processor = std::make_unique<QuavelAudioProcessor>();

        for (const auto& [id, value] : settings)
            setReal (id, value);

        processor->prepareToPlay (rate, blockSize);
        std::vector<float> output;

        for (int start = 0; start < total; start += blockSize)
        {
            // Parameters change only between blocks, so a switch takes effect at the first block
            // start at or after the wanted sample.
            if (withBypass)
                setReal ("bypass", start >= switchOnAt && start < switchOffAt ? 1.0f : 0.0f);

            juce::AudioBuffer<float> block (2, blockSize);

            for (int i = 0; i < blockSize; ++i)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, i, sine (start + i));

            process (block);
            output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
        }

        return output;
    };

    const auto largestStep = [] (const std::vector<float>& signal, int from, int to)
    {
        auto largest = 0.0f;

        // Starts one past from, because each step looks back at the previous sample.
        for (int i = from + 1; i < to; ++i)
            largest = juce::jmax (largest, std::abs (signal[(size_t) i] - signal[(size_t) i - 1]));

        return largest;
    };

    // The switch falls on the first block that starts at or after switchOffAt.
    const auto switchedOff = (switchOffAt + blockSize - 1) / blockSize * blockSize;

    std::vector<float> input;

    for (int i = 0; i < total; ++i)
        input.push_back (sine (i));

    for (const auto& c : cases)
    {
        // During the crossfade the output is a blend of processed signal and input, so the larger
        // step of the two is the yardstick. The sine alone moves by up to about 0.0157 per sample,
        // so the limit is never below about 0.0235.
        const auto steady = juce::jmax (largestStep (render (c.settings, false), settling, total),
                                        largestStep (input, 0, total));
        const auto bypassed = render (c.settings, true);

        // Starting one sample early includes the step across the block border where the switch
        // happens.
        EXPECT_LE (largestStep (bypassed, switchedOff - 1, switchedOff + afterSwitch), 1.5f * steady) << c.name;
    }
}

//==============================================================================
TEST_F (EngineTest, TempoComesFromThePlayHead)
{
    FakePlayHead head;

    const struct { const char* name; bool attach, hasPosition; std::optional<double> bpm; double expected; } cases[] = {
        { "no play head",        false, true,  std::nullopt, 120.0 },
        { "no position",         true,  false, std::nullopt, 120.0 },
        { "no tempo",            true,  true,  std::nullopt, 120.0 },
        { "zero tempo",          true,  true,  0.0,          120.0 },
        { "negative tempo",      true,  true,  -90.0,        120.0 },
        { "host tempo",          true,  true,  93.5,         93.5 },
        { "slow tempo, unclamped", true, true, 10.0,         10.0 },
        { "fast tempo, unclamped", true, true, 500.0,        500.0 },
    };

    for (const auto& c : cases)
    {
        head.hasPosition = c.hasPosition;
        head.bpm = c.bpm ? juce::Optional<double> (*c.bpm) : juce::Optional<double>();
        processor->setPlayHead (c.attach ? &head : nullptr);
        // Preparing returns the tempo to 120, so a case cannot pass or fail on the tempo left by
        // the one before it.
        processor->prepareToPlay (44100.0, 256);

        auto buffer = noiseBuffer (2, 256, 0.5f, 5);
        process (buffer);
        EXPECT_DOUBLE_EQ (inspect.hostBpm(), c.expected) << c.name;
    }

    // A missing tempo keeps the last one; preparing returns to 120.
    head.bpm = 140.0;
    processor->setPlayHead (&head);
    auto buffer = noiseBuffer (2, 256, 0.5f, 5);
    process (buffer);
    // The play head stays attached but reports no tempo, and there is no prepare in between, so
    // 140 has to survive.
    head.bpm = {};
    process (buffer);
    EXPECT_DOUBLE_EQ (inspect.hostBpm(), 140.0);

    // Detaching alone would keep the last tempo; the prepare that follows is what brings back 120.
    processor->setPlayHead (nullptr);
    processor->prepareToPlay (44100.0, 256);
    EXPECT_DOUBLE_EQ (inspect.hostBpm(), 120.0);
}

TEST_F (EngineTest, LfoRateFollowsSpeedChoiceAndClampedTempo)
{
    // At 120 bpm there are 2 beats per second, so speed 0 is one cycle in four beats, speeds 1 to
    // 4 double from there, and speeds 5 and 6 give 3 and 6 cycles per beat. At 10 bpm, speed 6
    // counts as 20 / 60 * 6 = 2 Hz. Speed 7 uses the free rate, which the other rows leave at 2 to
    // show it has no effect on them.
    const struct { double bpm; int speed; float freeSpeed; double hz; } cases[] = {
        { 120.0, 0, 2.0f, 0.5 },  { 120.0, 1, 2.0f, 1.0 },  { 120.0, 2, 2.0f, 2.0 },
        { 120.0, 3, 2.0f, 4.0 },  { 120.0, 4, 2.0f, 8.0 },  { 120.0, 5, 2.0f, 6.0 },
        { 120.0, 6, 2.0f, 12.0 },
        { 10.0,  6, 2.0f, 2.0 },           // counts as 20 bpm
        { 500.0, 6, 2.0f, 40.0 },          // counts as 400 bpm
        { 500.0, 0, 2.0f, 400.0 / 240.0 },
        { 90.0,  7, 2.0f, 2.0 },           // free rate ignores the tempo
        { 120.0, 7, 15.0f, 15.0 },
        { 120.0, 7, 0.1f, 0.1 },
    };

    FakePlayHead head;
    processor->setPlayHead (&head);
    constexpr double rate = 44100.0;

    for (const auto& c : cases)
    {
        head.bpm = c.bpm;
        setReal ("speed", (float) c.speed);
        setReal ("freeSpeed", c.freeSpeed);
        // The expected phase is counted from zero, so the LFO has to restart for every case.
        processor->prepareToPlay (rate, 441);

        constexpr int blocks = 10;

        for (int block = 0; block < blocks; ++block)
        {
            auto buffer = noiseBuffer (2, 441, 0.5f, block);
            process (buffer);
        }

        // Ten blocks of 441 samples are 0.1 s, so 12 Hz makes 1.2 cycles and a phase of 0.2.
        const auto cycles = c.hz * blocks * 441 / rate;
        const auto distance = std::abs (processor->displayLfoPhase.load() - (cycles - std::floor (cycles)));
        // Phase is circular: at 40 Hz exactly 4 cycles have passed, and a reading of 0.999999 is
        // as right as 0. Taking the shorter way round accepts both.
        EXPECT_LT (juce::jmin (distance, 1.0 - distance), 1.0e-5) << c.bpm << " bpm, speed " << c.speed;
    }
}

TEST_F (EngineTest, BeatPhaseRunsOncePerBeatWhateverTheSpeed)
{
    for (int speed = 0; speed < 8; ++speed)
    {
        setReal ("speed", (float) speed);
        processor->prepareToPlay (44100.0, 512);

        // 0.3 s at 120 bpm: 0.6 beats.
        auto buffer = noiseBuffer (2, 13230, 0.5f, 9);
        // The block is far longer than the prepared 512 samples and is processed in 26 chunks, so
        // the phase must also carry over chunk borders.
        process (buffer);
        EXPECT_NEAR (processor->displayBeatPhase.load(), 0.6f, 1.0e-5f) << "speed " << speed;
        // The internal phase is held to a tighter limit than the displayed one, which is only a
        // float.
        EXPECT_NEAR (inspect.beatPhase(), 0.6, 1.0e-9) << "speed " << speed;
    }
}

//==============================================================================
TEST_F (EngineTest, MonoBufferRunsBothLanesFromItsOnlyChannel)
{
    auto stereoProcessor = std::make_unique<QuavelAudioProcessor>();
    juce::MidiBuffer midi;
    setReal ("quavel", 0.7f);
    setReal ("beak", 0.8f);
    // The helpers act on the fixture's processor, so the second one gets the same normalised
    // values copied across by hand.
    stereoProcessor->parameters.getParameter ("quavel")->setValueNotifyingHost (param ("quavel").getValue());
    stereoProcessor->parameters.getParameter ("beak")->setValueNotifyingHost (param ("beak").getValue());

    processor->prepareToPlay (44100.0, 512);
    stereoProcessor->prepareToPlay (44100.0, 512);

    for (int block = 0; block < 6; ++block)
    {
        // A level of 1.2 goes past the soft clip's 0.9 threshold, so the comparison covers that
        // stage as well.
        auto mono = noiseBuffer (1, 512, 1.2f, 40 + block);
        juce::AudioBuffer<float> stereo (2, 512);
        stereo.copyFrom (0, 0, mono, 0, 0, 512);
        stereo.copyFrom (1, 0, mono, 0, 0, 512);

        process (mono);
        stereoProcessor->processBlock (stereo, midi);

        // The left channel is copied into a one-channel buffer so that it has the same shape as
        // the mono result.
        juce::AudioBuffer<float> left (1, 512);
        left.copyFrom (0, 0, stereo, 0, 0, 512);
        ASSERT_EQ (firstDifference (mono, left), -1) << "block " << block;
        // Equal input on both channels must give bit-identical lanes, otherwise comparing mono
        // with the left channel alone would prove too little.
        ASSERT_EQ (std::memcmp (stereo.getReadPointer (0), stereo.getReadPointer (1), 512 * sizeof (float)), 0);
    }
}

TEST_F (EngineTest, StereoKeepsTheLanesApart)
{
    // Left output depends on the left input only; a silent right lane stays silent.
    auto otherProcessor = std::make_unique<QuavelAudioProcessor>();
    juce::MidiBuffer midi;
    processor->prepareToPlay (44100.0, 512);
    otherProcessor->prepareToPlay (44100.0, 512);

    for (int block = 0; block < 6; ++block)
    {
        auto left = noiseBuffer (1, 512, 0.8f, 60 + block);
        // Uses the same seed as the mono buffer, and the test relies on the first channel coming
        // out the same whether one or two channels are filled.
        auto withSilence = noiseBuffer (2, 512, 0.8f, 60 + block);
        withSilence.clear (1, 0, 512);
        auto withNoise = noiseBuffer (2, 512, 0.8f, 90 + block);
        // The right lane keeps noise from another seed, so the two processors differ only in their
        // right input.
        withNoise.copyFrom (0, 0, left, 0, 0, 512);

        process (withSilence);
        otherProcessor->processBlock (withNoise, midi);

        EXPECT_EQ (std::memcmp (withSilence.getReadPointer (0), withNoise.getReadPointer (0), 512 * sizeof (float)), 0);
        EXPECT_EQ (withSilence.getMagnitude (1, 0, 512), 0.0f);
        // Guards against an empty pass: two silent left outputs would also compare equal.
        EXPECT_GT (withSilence.getMagnitude (0, 0, 512), 0.0f);
    }
}
