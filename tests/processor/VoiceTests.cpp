/*
 * Checks the audio engine against a second implementation and against figures worked out by hand.
 * The model reads the processor's live parameters but has its own delay line, filter, smoothers
 * and random generator, so samples and state stay identical only while both take the same steps
 * and random draws in the same order. It has to be prepared after the starting parameters are set
 * and before it processes audio. The other tests look at seeds, bypass, chirp timing, flutter and
 * the beak filter separately, using the inspector and rendered noise or constant input.
 */
#include "QuavelTestFixture.h"

#include <cmath>
#include <functional>

namespace
{
// Exact equality of two floating-point values, meant: the sample must be the very value
// worked out, not one close to it.
bool exactlyEqual (float a, float b)
{
    // NaN equals nothing here, not even itself, while 0 and -0 count as equal.
    return std::equal_to<float>() (a, b);
}

//==============================================================================
// A plain, sample-by-sample model of the engine, written out step by step with the same
// number formats, used to check the processor's output to the last bit.
class ReferenceEngine
{
public:
    // Holds a reference to the processor's parameters, so a change reaches both engines at once
    // and the processor must outlive the model.
    explicit ReferenceEngine (QuavelAudioProcessor& source) : parameters (source.parameters) {}

    // -1 means no request. A value from 0 up is taken once, by the next chunk that is not
    // bypassed.
    int pendingReseed = -1;
    double hostBpm = 120.0;

    void prepare (double rate, int maximumBlock)
    {
        sampleRate = rate;
        chunkSize = std::max (64, maximumBlock);
        // Room for 60 ms plus 4 samples, 2884 at 48 kHz. The longest delay the modulation asks for
        // is 15 ms plus 1.5 times 6 ms, or 24 ms, so the buffer leaves ample space.
        delayLength = std::max (64, (int) std::ceil (sampleRate * 0.06)) + 4;

        for (auto& line : delayLine)
            line.assign ((size_t) delayLength, 0.0f);

        writeIndex = 0;
        filter = {};
        lfoPhase = beatPhase = 0.0;
        // The tempo goes back to 120 before the reseed below, which spaces the first chirp by it.
        // A host tempo must therefore be set after this call, or it is lost.
        hostBpm = 120.0;
        // Starts at the resting delay of 15 ms, 661.5 samples at 44.1 kHz, so that the read
        // position does not slide at the start.
        delayTime = (float) (sampleRate * 0.015);

        for (auto* id : unitIds)
        {
            smoothers[id].reset (sampleRate, 0.03);
            // Current value and target start equal, so the first block does not ramp up from zero.
            // Later changes take 30 ms, or 1323 samples at 44.1 kHz.
            smoothers[id].setCurrentAndTargetValue (raw (id));
        }

        bypass.reset (sampleRate, 0.01);
        bypass.setCurrentAndTargetValue (raw ("bypass") > 0.5f ? 1.0f : 0.0f);

        // Comes last because spacing the first chirp needs the sample rate and the tempo.
        reseed ((int) raw ("seed"));
    }

    void processBlock (juce::AudioBuffer<float>& buffer)
    {
        // With a chunk size of 64, a buffer of 100 samples is done as 64 and 36. The split affects
        // the result: targets, seed and reseed request are read once per chunk, not once per
        // sample.
        for (int start = 0; start < buffer.getNumSamples(); start += chunkSize)
            processChunk (buffer, start, std::min (chunkSize, buffer.getNumSamples() - start));
    }

    // Both hold the values of the last sample that was not bypassed, to be compared with what the
    // processor displays.
    float lastModulation = 0.0f, lastChirp = 0.0f;
    double lfoPhase = 0.0, beatPhase = 0.0;

    // The engine's running state next to this model's, field by field.
    void expectSameState (const QuavelProcessorInspector& engine, const char* context) const
    {
        EXPECT_EQ (engine.lfoPhase(), lfoPhase) << context;
        EXPECT_EQ (engine.beatPhase(), beatPhase) << context;
        EXPECT_EQ (engine.smoothedDelay(), delayTime) << context;
        EXPECT_EQ (engine.delayWriteIndex(), writeIndex) << context;
        // The random generator is not compared here. An extra or missing draw shows in the drift
        // target and in the chirp values instead.
        EXPECT_EQ (engine.drift(), drift) << context;
        EXPECT_EQ (engine.driftTarget(), driftTarget) << context;
        EXPECT_EQ (engine.driftCountdown(), driftCountdown) << context;
        EXPECT_EQ (engine.chirpCountdown(), chirpCountdown) << context;
        EXPECT_EQ (engine.chirpPhase(), chirpPhase) << context;
        EXPECT_EQ (engine.chirpIncrement(), chirpIncrement) << context;
        EXPECT_EQ (engine.chirpSign(), chirpSign) << context;
        EXPECT_EQ (engine.appliedSeed(), appliedSeed) << context;

        for (int lane = 0; lane < 2; ++lane)
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ (engine.filterState (lane, k), filter[(size_t) lane][(size_t) k]) << context;
    }

private:
    // These five run from 0 to 1 and are smoothed over 30 ms. The speeds and the seed take effect
    // unsmoothed, and bypass has a shorter ramp of its own.
    static constexpr const char* unitIds[] = { "quavel", "chirp", "beak", "flutter", "feathers" };

    float raw (const char* id) const { return parameters.getRawParameterValue (id)->load(); }

    // Limits the tempo to 20 to 400 bpm; the test cases at 10 and 500 bpm land on these ends.
    double clampedBpm() const { return std::min (400.0, std::max (20.0, hostBpm)); }

    void reseed (int seed)
    {
        // The cast comes before the multiplication, because the product leaves the 32-bit range
        // already at seed 1. The draws that follow must stay in this order: a float, a bool, then
        // the double in scheduleChirp.
        random.setSeed ((juce::int64) seed * (juce::int64) 2654435761LL + 12345);
        drift = 0.0f;
        driftTarget = 2.0f * random.nextFloat() - 1.0f;
        // Zero makes the first sample draw another drift target, so the one drawn above is
        // replaced before it moves anything. Its draw still counts, since it shifts all later
        // random numbers.
        driftCountdown = 0;
        // A phase of 1 means that no chirp is sounding.
        chirpPhase = 1.0f;
        chirpSign = random.nextBool() ? 1.0f : -1.0f;
        scheduleChirp();
        appliedSeed = seed;
    }

    void scheduleChirp()
    {
        const double a = std::min (1.0f, std::max (0.0f, raw ("chirp")));
        // The silence in beats is 0.5 at "chirp" 1 and 6.5 at 0, times a random 0.5 to 1.5. At
        // "chirp" 0.5, 120 bpm and 44.1 kHz the middle is 3.5 beats of 22050 samples, or 77175,
        // and the range about 38587 to 115762.
        const auto silence = (random.nextDouble() + 0.5) * ((1.0 - a) * 6.0 + 0.5) * (60.0 / clampedBpm()) * sampleRate;
        // At 400 bpm and "chirp" 1 the shortest silence is 37.5 ms, 300 samples at 8 kHz, so the
        // floor of 256 comes into play only at lower rates.
        chirpCountdown = std::max (256, (int) silence);
    }

    void processChunk (juce::AudioBuffer<float>& buffer, int start, int n)
    {
        const bool stereo = buffer.getNumChannels() > 1;
        std::vector<float> lane[2];

        // A mono input fills both lanes. The lanes are overwritten with the wet signal, while the
        // buffer keeps the dry one until the mix at the end.
        for (int c = 0; c < 2; ++c)
            lane[c].assign (buffer.getReadPointer (stereo ? c : 0, start), buffer.getReadPointer (stereo ? c : 0, start) + n);

        // Targets are set even when the chunk turns out to be bypassed. The smoothers do not
        // advance then, so a knob turned during bypass makes its ramp once processing resumes.
        for (auto* id : unitIds)
            smoothers[id].setTargetValue (std::min (1.0f, std::max (0.0f, raw (id))));

        bypass.setTargetValue (raw ("bypass") > 0.5f ? 1.0f : 0.0f);

        // Bypassed: only the delay line goes on, taking the input.
        if (! bypass.isSmoothing() && bypass.getCurrentValue() >= 0.9999f)
        {
            // Without these writes, the first 15 ms after bypass would replay sound from before
            // it.
            for (int i = 0; i < n; ++i)
            {
                for (int c = 0; c < 2; ++c)
                    delayLine[c][(size_t) writeIndex] = lane[c][(size_t) i];

                writeIndex = writeIndex + 1 == delayLength ? 0 : writeIndex + 1;
            }

            // Leaving here keeps a pending reseed waiting and leaves the phases, the filter and
            // the smoothed values where they were.
            return;
        }

        // Reseed requests.
        const auto request = std::exchange (pendingReseed, -1);

        if (request >= 0)
            reseed (request);

        // Comes after the request, so the parameter wins. With request 555 and the parameter at
        // 11711, the generator is seeded with 555 and then at once with 11711.
        if ((int) raw ("seed") != appliedSeed)
            reseed ((int) raw ("seed"));

        // Rates.
        static constexpr double multipliers[] = { 0.25, 0.5, 1.0, 2.0, 4.0, 3.0, 6.0 };
        // Steps 0 to 6 pick a multiple of the beat rate, and 7 switches to "freeSpeed" in Hz. At
        // 120 bpm step 3 gives 2 beats per second times 2, or 4 Hz.
        const int idx = (int) raw ("speed");
        const double bpm = clampedBpm();
        const double t = idx >= 7 ? (double) std::min (20.0f, std::max (0.05f, raw ("freeSpeed")))
                                  : bpm / 60.0 * multipliers[std::max (0, idx)];
        const double w = t / sampleRate;
        const double beatStep = bpm / 60.0 / sampleRate;
        const float base = (float) (sampleRate * 0.015);
        const float depth = (float) (sampleRate * 0.006);

        for (int i = 0; i < n; ++i)
        {
            // A smoother has to advance exactly once per sample. "feathers" and bypass are read in
            // the mix loop below, which also runs n times, so all of them stay in step.
            const float J = smoothers["quavel"].getNextValue();
            const float L = smoothers["chirp"].getNextValue();
            const float N = smoothers["beak"].getNextValue();
            const float P = smoothers["flutter"].getNextValue();

            // The phase is scaled as a double and rounded to float once. Rounding it earlier could
            // change the last bit.
            const float lfo = std::sin ((float) (lfoPhase * (2.0 * 3.14159265358979323846)));

            driftCountdown = driftCountdown - 1;

            if (driftCountdown < 1)
            {
                driftTarget = 2.0f * random.nextFloat() - 1.0f;
                // A new target comes 30 times a second, every 1470 samples at 44.1 kHz.
                driftCountdown = std::max (64, (int) (sampleRate / 30.0));
            }

            // Moves 0.15 percent of the remaining way per sample. Starting from 0 with targets
            // between -1 and 1, the drift stays within those bounds.
            drift = drift + (driftTarget - drift) * 0.0015f;

            float S;

            if (chirpPhase < 1.0f)
            {
                // The squared sine rises from 0 to 1 and falls back to 0 as the phase goes from 0
                // to 1, so a chirp starts and ends without a jump. The sign makes it bend one way
                // or the other.
                const float sine = std::sin (chirpPhase * 3.14159265f);
                S = sine * sine * chirpSign;
                chirpPhase = chirpPhase + chirpIncrement;
            }
            else
            {
                S = 0.0f;
                // Counts down only while no chirp sounds, so the scheduled time is the silence
                // after a chirp and not the distance between two starts.
                chirpCountdown = chirpCountdown - 1;

                if (chirpCountdown < 1)
                {
                    chirpPhase = 0.0f;
                    // A chirp lasts 0.04 to 0.14 seconds, about 1764 to 6174 samples at 44.1 kHz.
                    // This draw, the sign and the next silence must keep their order, or the two
                    // random sequences part.
                    chirpIncrement = (float) (1.0 / ((random.nextDouble() * 0.1 + 0.04) * sampleRate));
                    chirpSign = random.nextBool() ? 1.0f : -1.0f;
                    scheduleChirp();
                }
            }

            // The terms can add up to 0.5 + 1 + 1.2 = 2.7 at full settings, which is why the limit
            // of 1.5 on the next line matters.
            float F = J * drift * 0.5f + J * lfo + L * S * 1.2f;
            F = std::min (1.5f, std::max (-1.5f, F));

            for (int c = 0; c < 2; ++c)
                delayLine[c][(size_t) writeIndex] = lane[c][(size_t) i];

            // Follows the wanted delay by 0.2 percent per sample, so a sudden change of modulation
            // becomes a glide in pitch and not a click.
            delayTime = delayTime + (F * depth + base - delayTime) * 0.002f;

            // At least 2 samples back, so that interpolation never touches the sample being
            // written, and at most delayLength - 3, so that it does not reach round the ring into
            // it.
            const float d = std::min ((float) (delayLength - 3), std::max (2.0f, delayTime));
            float pos = (float) writeIndex - d;

            if (pos < 0.0f)
                pos = pos + (float) delayLength;

            const int p0 = (int) pos;
            const float frac = pos - (float) p0;
            // A tiny negative position plus the length can round up to the length itself in float,
            // which would be one past the end; it becomes index 0.
            const int i0 = p0 >= delayLength ? p0 - delayLength : p0;
            const int i1 = i0 + 1 == delayLength ? 0 : i0 + 1;

            float x[2];

            // The sample at i1 is the newer one. With write index 1000 and a delay of 661.5 the
            // position is 338.5, so the result lies halfway between samples 338 and 339.
            for (int c = 0; c < 2; ++c)
                x[c] = (delayLine[c][(size_t) i1] - delayLine[c][(size_t) i0]) * frac + delayLine[c][(size_t) i0];

            writeIndex = writeIndex + 1 == delayLength ? 0 : writeIndex + 1;

            const float G = std::min (1.0f, std::max (0.0f, F * 0.5f + 0.5f));

            // "beak" moves the cutoff from 400 Hz at 0 to 3200 Hz at 1, and the modulation shifts
            // it by up to 0.6 octave either way, giving about 264 to 4850 Hz.
            float fc = exp2f (G * 1.2f - 0.6f) * (exp2f (N * 3.0f) * 400.0f);
            const float upper = (float) std::min (sampleRate * 0.45, 16000.0);
            // The upper limit is 3600 Hz at a rate of 8 kHz, so a wide open beak is held there.
            // The tangent below grows without bound as the cutoff nears half the sample rate.
            fc = fc < 80.0f ? 80.0f : std::min (fc, upper);

            const float g = tanf (fc * 3.14159265f / (float) sampleRate);
            const float Q = N * 4.0f + 0.8f;
            const float k = 1.0f / Q;
            const float a1 = 1.0f / ((k + g) * g + 1.0f);
            const float a2 = a1 * g;
            const float a3 = g * a2;

            // The sine makes one and a half turns per LFO cycle. At the wrap it jumps from 1.5
            // turns to 0, and the sine is 0 at both, so the gain has no step. At full flutter the
            // gain runs from 1 down to 0.3.
            const float gain = 1.0f - (std::sin ((float) (lfoPhase * 1.5) * 6.2831855f) * 0.5f + 0.5f) * P * 0.7f;

            for (int c = 0; c < 2; ++c)
            {
                float& s1 = filter[(size_t) c][0];
                float& s2 = filter[(size_t) c][1];
                const float e = x[c] - s2;
                const float bp = s1 * a1 + a2 * e;
                // Uses s1 and s2 as the previous sample left them, so both outputs must be worked
                // out before the two states are updated.
                const float lp = s1 * a2 + s2 + a3 * e;
                s1 = 2.0f * bp - s1;
                s2 = 2.0f * lp - s2;
                // With "beak" at 0 the filter's share is multiplied by zero and the delayed sample
                // passes unchanged apart from the gain, though the filter state keeps running.
                lane[c][(size_t) i] = (((Q * 0.6f + 1.0f) * bp - x[c]) * (N * 0.85f) + x[c]) * gain;
            }

            lfoPhase = lfoPhase + w;

            if (lfoPhase >= 1.0)
                lfoPhase = lfoPhase - 1.0;

            // No sound depends on this phase here; it is kept to be compared with the engine's
            // state and display.
            beatPhase = beatPhase + beatStep;

            if (beatPhase >= 1.0)
                beatPhase = beatPhase - 1.0;

            lastModulation = F;
            lastChirp = S;
        }

        // Mix, soft clip, crossfade.
        for (int i = 0; i < n; ++i)
        {
            // The buffer still holds the input at this point, so it has to be read before the
            // output is stored in the same place.
            const float dryL = buffer.getSample (0, start + i);
            const float dryR = stereo ? buffer.getSample (1, start + i) : dryL;

            const float m = smoothers["feathers"].getNextValue();
            float y[2] = { m * lane[0][(size_t) i] + (1.0f - m) * dryL, m * lane[1][(size_t) i] + (1.0f - m) * dryR };

            for (auto& v : y)
            {
                if (std::abs (v) > 0.9f)
                {
                    // Up to 0.9 the signal is untouched; above, it bends towards a ceiling of 1.5.
                    // An input of 1.5 gives 0.9 + 0.6 * tanh (1), about 1.357. The curve meets the
                    // straight part at 0.9 without a step.
                    const float bent = 0.9f + 0.6f * std::tanh ((std::abs (v) - 0.9f) / 0.6f);
                    v = v > 0.0f ? bent : -bent;
                }
            }

            const float b = bypass.getNextValue();
            // At 0 this is the processed signal and at 1 the dry input, which has not been through
            // the clipper.
            const float outL = (dryL - y[0]) * b + y[0];
            const float outR = (dryR - y[1]) * b + y[1];

            if (stereo)
            {
                buffer.setSample (0, start + i, outL);
                buffer.setSample (1, start + i, outR);
            }
            else
            {
                buffer.setSample (0, start + i, (outR + outL) * 0.5f);
            }
        }
    }

    juce::AudioProcessorValueTreeState& parameters;
    double sampleRate = 44100.0;
    int chunkSize = 0, delayLength = 0, writeIndex = 0;
    std::vector<float> delayLine[2];
    std::array<std::array<float, 2>, 2> filter {};
    float delayTime = 0.0f;
    std::map<std::string, juce::SmoothedValue<float>> smoothers;
    juce::SmoothedValue<float> bypass;
    juce::Random random;
    int appliedSeed = -999999;
    float drift = 0.0f, driftTarget = 0.0f;
    int driftCountdown = 0, chirpCountdown = 0;
    float chirpPhase = 1.0f, chirpIncrement = 0.0f, chirpSign = 1.0f;
};

struct Setting
{
    // The value is in the parameter's own units, such as 13.7 for "freeSpeed", and not normalised.
    const char* id;
    float value;
};
} // namespace

class VoiceTest : public ProcessorTest
{
protected:
    void apply (const std::vector<Setting>& settings)
    {
        for (const auto& s : settings)
            setReal (s.id, s.value);
    }

    // Renders blocks through a processor and returns them joined.
    static juce::AudioBuffer<float> render (QuavelAudioProcessor& p, int blocks, int blockSize, juce::int64 inputSeed)
    {
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> out (2, blocks * blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            // Each block has a noise seed of its own, yet equal arguments give equal input. Two
            // renders can be compared only if block count, block size and input seed all agree.
            auto buffer = noiseBuffer (2, blockSize, 0.7f, inputSeed + b);
            p.processBlock (buffer, midi);
            out.copyFrom (0, b * blockSize, buffer, 0, 0, blockSize);
            out.copyFrom (1, b * blockSize, buffer, 1, 0, blockSize);
        }

        return out;
    }
};

//==============================================================================
TEST_F (VoiceTest, OutputMatchesTheStepByStepModelToTheLastBit)
{
    // The rows differ in sample rate, block size and channels, and include tempos beyond both
    // limits, the free rate and a switch into bypass.
    const struct
    {
        const char* name;
        double rate;
        int maxBlock, channels;
        double bpm;
        std::vector<Setting> start, later;
    } cases[] = {
        { "defaults", 44100.0, 512, 2, 120.0, {}, { { "quavel", 0.6f }, { "feathers", 0.9f } } },
        { "everything up", 48000.0, 256, 2, 97.0,
          { { "quavel", 1.0f }, { "chirp", 1.0f }, { "beak", 1.0f }, { "flutter", 1.0f }, { "feathers", 1.0f } },
          { { "beak", 0.0f }, { "speed", 6.0f } } },
        { "free rate", 96000.0, 1024, 2, 500.0,
          { { "speed", 7.0f }, { "freeSpeed", 13.7f }, { "chirp", 0.8f }, { "seed", 0.0f } },
          { { "freeSpeed", 0.4f }, { "seed", 99999.0f }, { "flutter", 0.6f } } },
        { "mono, slow tempo", 22050.0, 64, 1, 10.0,
          { { "speed", 0.0f }, { "quavel", 0.4f }, { "beak", 0.7f } },
          { { "speed", 3.0f }, { "chirp", 0.5f }, { "bypass", 1.0f } } },
        { "bypass and back", 44100.0, 128, 2, 140.0, { { "chirp", 1.0f } }, { { "bypass", 1.0f } } },
        { "low rate, loud", 8000.0, 100, 2, 180.0, { { "beak", 1.0f }, { "quavel", 1.0f }, { "feathers", 1.0f } }, { { "speed", 5.0f } } },
    };

    for (const auto& c : cases)
    {
        processor = std::make_unique<QuavelAudioProcessor>();
        QuavelProcessorInspector engine { *processor };
        ReferenceEngine reference (*processor);
        FakePlayHead head;
        head.bpm = c.bpm;
        processor->setPlayHead (&head);

        // The settings go in before either engine is prepared, since prepare takes its first
        // values from them without a ramp.
        apply (c.start);
        processor->prepareToPlay (c.rate, c.maxBlock);
        reference.prepare (c.rate, c.maxBlock);
        reference.hostBpm = c.bpm;

        // About 1.5 s, with odd block sizes, a change of settings a third of the way in, a
        // reseed request half way and the first settings back at two thirds.
        const int totalSamples = (int) (c.rate * 1.5);
        // A fixed seed, so the block sizes are the same in every run and a failing block can be
        // found again.
        juce::Random sizes (17);
        int done = 0, block = 0;

        while (done < totalSamples)
        {
            const auto size = 1 + sizes.nextInt (c.maxBlock);

            // True for the single block that reaches the mark. At 44.1 kHz the run is 66150
            // samples and the marks are 22050, 33075 and 44100.
            if (done < totalSamples / 3 && done + size >= totalSamples / 3)
                apply (c.later);

            if (done < totalSamples / 2 && done + size >= totalSamples / 2)
                processor->pendingReseed = reference.pendingReseed = 4321;

            if (done < 2 * totalSamples / 3 && done + size >= 2 * totalSamples / 3)
            {
                apply (c.start);
                // None of the starting lists names bypass, so applying them again would not switch
                // it off.
                setReal ("bypass", 0.0f);
            }

            // An amplitude of 1.3 goes past 0.9, so the soft clipper is at work too.
            auto buffer = noiseBuffer (c.channels, size, 1.3f, 1000 + block);
            auto expected = buffer;
            process (buffer);
            reference.processBlock (expected);

            const auto mismatch = firstDifference (buffer, expected);
            ASSERT_EQ (mismatch, -1) << c.name << ": block " << block << " at sample " << done + mismatch
                                     << ": " << buffer.getSample (0, juce::jmax (0, mismatch))
                                     << " vs " << expected.getSample (0, juce::jmax (0, mismatch));
            reference.expectSameState (engine, c.name);

            // The state checks do not end the test by themselves. Once the engines differ, later
            // blocks would mostly repeat the same failure.
            if (HasFailure())
                return;
            done += size;
            ++block;
        }

        EXPECT_EQ (processor->displayLfoPhase.load(), (float) reference.lfoPhase) << c.name;
        EXPECT_EQ (processor->displayBeatPhase.load(), (float) reference.beatPhase) << c.name;
        // The modulation itself reaches 1.5 either way but is displayed within -1 to 1. The chirp
        // is displayed by its size, without its direction.
        EXPECT_EQ (processor->displayModulation.load(), juce::jlimit (-1.0f, 1.0f, reference.lastModulation)) << c.name;
        EXPECT_EQ (processor->displayChirpLevel.load(), juce::jlimit (0.0f, 1.0f, std::abs (reference.lastChirp))) << c.name;
        EXPECT_EQ (processor->pendingReseed.load(), -1) << c.name;
    }
}

//==============================================================================
TEST_F (VoiceTest, ReseedSeedsTheGeneratorAndRestartsDriftAndChirp)
{
    // seed * 2654435761 + 12345 in 64-bit arithmetic, the int seed sign-extended.
    const std::pair<int, juce::int64> cases[] = {
        { 0, 12345 },
        { 1, 2654448106LL },
        { -1, -2654423416LL },
        { 11711, 31086097209416LL },
        { 99999, 265440921676584LL },
        { std::numeric_limits<int>::max(), 5700357388759512712LL },
        { std::numeric_limits<int>::min(), -5700357391413923783LL },
    };

    setReal ("chirp", 1.0f);
    processor->prepareToPlay (44100.0, 512);

    for (const auto& [seed, expectedSeed] : cases)
    {
        inspect.reseedRandom (seed);

        // Repeats the engine's draws in the same order: a float for the drift target, a bool for
        // the sign and a double for the silence.
        juce::Random expected (expectedSeed);
        const auto target = 2.0f * expected.nextFloat() - 1.0f;
        const auto sign = expected.nextBool() ? 1.0f : -1.0f;
        // "chirp" 1 at 120 bpm: half a beat, times 0.5 to 1.5.
        const auto countdown = juce::jmax (256, (int) ((expected.nextDouble() + 0.5) * 0.5 * 0.5 * 44100.0));

        EXPECT_EQ (inspect.driftTarget(), target) << seed;
        EXPECT_EQ (inspect.chirpSign(), sign) << seed;
        EXPECT_EQ (inspect.chirpCountdown(), countdown) << seed;
        EXPECT_EQ (inspect.randomSeed(), expected.getSeed()) << seed;   // exactly three draws
        EXPECT_EQ (inspect.drift(), 0.0f) << seed;
        EXPECT_EQ (inspect.driftCountdown(), 0) << seed;
        EXPECT_EQ (inspect.chirpPhase(), 1.0f) << seed;
        EXPECT_EQ (inspect.appliedSeed(), seed);
    }
}

TEST_F (VoiceTest, SameSeedGivesTheSameRender)
{
    const auto renderWithSeed = [] (float seed)
    {
        QuavelAudioProcessor p;
        auto* parameter = p.parameters.getParameter ("seed");
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (seed));
        auto* chirp = p.parameters.getParameter ("chirp");
        chirp->setValueNotifyingHost (1.0f);
        p.prepareToPlay (44100.0, 512);
        return render (p, 100, 512, 1);
    };

    const auto first = renderWithSeed (123.0f);
    EXPECT_EQ (firstDifference (first, renderWithSeed (123.0f)), -1);
    // Neighbouring seeds must sound different, or the equality above would also hold for an engine
    // that ignored its seed.
    EXPECT_NE (firstDifference (first, renderWithSeed (124.0f)), -1);

    // Preparing again starts the same voice again.
    setReal ("seed", 123.0f);
    setReal ("chirp", 1.0f);
    processor->prepareToPlay (44100.0, 512);
    // Leaves other sound in the delay line and other random numbers behind, all of which the
    // second prepare has to clear.
    render (*processor, 30, 512, 77);
    processor->prepareToPlay (44100.0, 512);
    EXPECT_EQ (firstDifference (first, render (*processor, 100, 512, 1)), -1);
}

TEST_F (VoiceTest, ReseedRequestsAndSeedChangesAreTakenByTheNextProcessedChunk)
{
    // Each case: what happens between two renders, and the reseed that should be its effect.
    const struct { const char* name; int request; float seedParameter; int expectedReseed; } cases[] = {
        { "request of the seed in use", 11711, 11711.0f, 11711 },
        { "request of another seed, then the parameter wins", 555, 11711.0f, 11711 },
        { "changed seed parameter", -1, 42.0f, 42 },
        { "request and changed parameter", 7, 42.0f, 42 },
    };

    for (const auto& c : cases)
    {
        // Renders the same passage twice over: once the engine finds the request or the changed
        // parameter by itself, once it is reseeded by hand at the same moment. Equal output means
        // that the engine reseeded at the start of the next chunk and just once.
        const auto renderAround = [&] (bool viaEngine)
        {
            QuavelAudioProcessor p;
            QuavelProcessorInspector inspector { p };
            p.prepareToPlay (44100.0, 256);
            render (p, 20, 256, 3);

            auto* seed = p.parameters.getParameter ("seed");
            seed->setValueNotifyingHost (seed->convertTo0to1 (c.seedParameter));

            if (viaEngine)
                p.pendingReseed = c.request;
            else
                inspector.reseedRandom (c.expectedReseed);

            // Several chunks per block: a request reused by later chunks would show.
            auto out = render (p, 40, 1024, 9);
            EXPECT_EQ (p.pendingReseed.load(), -1) << c.name;
            EXPECT_EQ (inspector.appliedSeed(), c.expectedReseed) << c.name;
            return out;
        };

        EXPECT_EQ (firstDifference (renderAround (true), renderAround (false)), -1) << c.name;
    }

    // Without a request nothing restarts.
    processor->prepareToPlay (44100.0, 256);
    render (*processor, 20, 256, 3);
    const auto driftBefore = inspect.driftCountdown();
    render (*processor, 1, 64, 3);
    // A restart would reset the countdown. After 5120 samples it stands at 761, so 64 more bring
    // it to 697 without reaching the next draw, which would spoil the subtraction.
    EXPECT_EQ (inspect.driftCountdown(), driftBefore - 64);
}

TEST_F (VoiceTest, RequestWaitsWhileBypassed)
{
    // Set before preparing, so the bypass ramp starts at its end and the very first chunk counts
    // as bypassed.
    setReal ("bypass", 1.0f);
    processor->prepareToPlay (44100.0, 256);
    processor->pendingReseed = 321;
    // The same seed as the request; with another one the parameter would win as soon as processing
    // resumed.
    setReal ("seed", 321.0f);

    render (*processor, 4, 256, 1);
    EXPECT_EQ (processor->pendingReseed.load(), 321);
    EXPECT_EQ (inspect.appliedSeed(), 11711);

    setReal ("bypass", 0.0f);
    render (*processor, 1, 256, 1);
    EXPECT_EQ (processor->pendingReseed.load(), -1);
    EXPECT_EQ (inspect.appliedSeed(), 321);
}

//==============================================================================
TEST_F (VoiceTest, ChirpSpacingStaysInsideItsBeatRange)
{
    // At 120 bpm and 44.1 kHz a beat is 22050 samples: 0.25 to 0.75 beats at "chirp" 1,
    // 3.25 to 9.75 beats at "chirp" 0.
    const struct { float chirp; int lowest, highest; } cases[] = {
        { 1.0f, 5512, 16537 },
        { 0.0f, 71662, 214987 },
    };

    for (const auto& c : cases)
    {
        setReal ("chirp", c.chirp);
        processor->prepareToPlay (44100.0, 512);

        int lowest = std::numeric_limits<int>::max(), highest = 0;

        for (int draw = 0; draw < 5000; ++draw)
        {
            inspect.scheduleNextChirp();
            lowest = juce::jmin (lowest, inspect.chirpCountdown());
            highest = juce::jmax (highest, inspect.chirpCountdown());
        }

        EXPECT_GE (lowest, c.lowest) << c.chirp;
        EXPECT_LE (highest, c.highest) << c.chirp;
        // With 5000 draws it is next to impossible that none falls in the outer hundredth of the
        // range, about 110 samples wide at "chirp" 1. This shows that the range is used to its
        // ends and not just kept.
        EXPECT_LT (lowest, c.lowest + (c.highest - c.lowest) / 100) << c.chirp;
        EXPECT_GT (highest, c.highest - (c.highest - c.lowest) / 100) << c.chirp;
    }
}

TEST_F (VoiceTest, ChirpsRunAndShowEvenWhenTheyAddNothing)
{
    // "chirp" 0 still schedules chirps; their envelope reaches the display, F stays 0.
    setReal ("chirp", 0.0f);
    setReal ("quavel", 0.0f);
    processor->prepareToPlay (44100.0, 256);

    float highestLevel = 0.0f;

    // 2000 blocks are 11.6 seconds, and the longest silence at "chirp" 0 is 4.9 seconds, so a
    // chirp must come. Its level is above one half for at least 882 samples, which covers the end
    // of several blocks, where the display value is taken.
    for (int block = 0; block < 2000 && highestLevel < 0.5f; ++block)
    {
        render (*processor, 1, 256, block);
        highestLevel = juce::jmax (highestLevel, processor->displayChirpLevel.load());
        ASSERT_EQ (processor->displayModulation.load(), 0.0f);
    }

    EXPECT_GT (highestLevel, 0.5f);
}

TEST_F (VoiceTest, FlutterGainDipsToThreeTenthsAtFullDepth)
{
    // Bare delay line fed with a constant: the output is the constant times the tremolo gain.
    const struct { float flutter, lowest, highest; } cases[] = {
        { 1.0f, 0.3f, 1.0f },
        { 0.5f, 0.65f, 1.0f },
        { 0.0f, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        processor = std::make_unique<QuavelAudioProcessor>();
        apply ({ { "quavel", 0.0f }, { "chirp", 0.0f }, { "beak", 0.0f }, { "feathers", 1.0f }, { "flutter", c.flutter } });
        processor->prepareToPlay (48000.0, 1024);

        // At 48 kHz the delay is 720 samples, so this first block fills the line and the measured
        // blocks hold no silence from the start.
        auto settle = constantBuffer (2, 1024, 0.5f);
        process (settle);

        float lowest = 2.0f, highest = 0.0f;

        for (int block = 0; block < 47; ++block)   // one second: two LFO cycles at 1/4 and 120 bpm
        {
            auto buffer = constantBuffer (2, 1024, 0.5f);
            process (buffer);

            for (int i = 0; i < 1024; ++i)
            {
                // The input of 0.5 stays below the clipper's 0.9, so dividing by it gives the bare
                // gain.
                const auto gain = buffer.getSample (0, i) / 0.5f;
                lowest = juce::jmin (lowest, gain);
                highest = juce::jmax (highest, gain);
            }
        }

        // The samples may just miss the exact top or bottom of the sine, hence the tolerance.
        // Going beyond the bounds is held to much tighter limits below.
        EXPECT_NEAR (lowest, c.lowest, 1.0e-4f) << c.flutter;
        EXPECT_NEAR (highest, c.highest, 1.0e-4f) << c.flutter;
        EXPECT_GE (lowest, c.lowest - 1.0e-6f) << c.flutter;
        EXPECT_LE (highest, 1.0f) << c.flutter;

        if (exactlyEqual (c.flutter, 0.0f))
        {
            EXPECT_EQ (lowest, 1.0f);
        }
    }
}

TEST_F (VoiceTest, ClosedBeakPassesTheDelayedSignal)
{
    // With "beak" 0 and no tremolo the wet signal is the input read 661.5 samples back, even
    // while the filter state runs on a loud, wobbling input.
    apply ({ { "quavel", 0.0f }, { "chirp", 0.0f }, { "beak", 0.0f }, { "flutter", 0.0f }, { "feathers", 1.0f } });
    processor->prepareToPlay (44100.0, 4096);

    const auto input = noiseBuffer (2, 4096, 0.8f, 5);
    auto buffer = input;
    process (buffer);

    for (int c = 0; c < 2; ++c)
    {
        // Sample 662 is the first whose two neighbours, at 0 and 1, both lie in the input. Before
        // it the delay line still gives its initial zeros.
        for (int i = 662; i < 4096; ++i)
        {
            const auto older = input.getSample (c, i - 662), newer = input.getSample (c, i - 661);
            // Written in the same order as the engine's interpolation, so that even the rounding
            // agrees. The noise stays under 0.9 and therefore unclipped.
            ASSERT_EQ (buffer.getSample (c, i), (newer - older) * 0.5f + older) << "lane " << c << " at " << i;
        }
    }
}

TEST_F (VoiceTest, BeakFilterColoursTheSignalWhenOpen)
{
    // The same set-up with "beak" 1 changes the signal: the filter reaches the output.
    apply ({ { "quavel", 0.0f }, { "chirp", 0.0f }, { "beak", 1.0f }, { "flutter", 0.0f }, { "feathers", 1.0f } });
    processor->prepareToPlay (44100.0, 4096);

    const auto input = noiseBuffer (2, 4096, 0.3f, 5);
    auto buffer = input;
    process (buffer);

    int changed = 0;

    for (int i = 662; i < 4096; ++i)
    {
        const auto older = input.getSample (0, i - 662), newer = input.getSample (0, i - 661);
        changed += exactlyEqual (buffer.getSample (0, i), (newer - older) * 0.5f + older) ? 0 : 1;
    }

    // 3434 samples are compared, and the margin allows for some that happen to come out equal.
    EXPECT_GT (changed, 3000);
}
