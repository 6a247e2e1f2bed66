// Times the processor on stereo audio and compares it with a floor loop that makes only
// the math calls the voice needs per sample.

#include "BenchmarkNote.h"
#include "processor/QuavelAudioProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double secondsPerRun = 2.0;
constexpr int runsPerCase = 15;

volatile float floorSink = 0.0f;

double nanosecondsOf (const std::function<void()>& run)
{
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::nano> (Clock::now() - start).count();
}

// The processor over a few seconds of stereo noise, block by block.
struct EngineRun
{
    EngineRun (double sampleRate, int blockSize)
        : source (2, blockSize * 64), block (2, blockSize), blockLength (blockSize),
          blocks (std::max (1, (int) (secondsPerRun * sampleRate) / blockSize))
    {
        processor.prepareToPlay (sampleRate, blockSize);
        juce::Random random (1);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < source.getNumSamples(); ++i)
                source.setSample (c, i, random.nextFloat() - 0.5f);
    }

    int frames() const { return blocks * blockLength; }

    void operator()()
    {
        for (int b = 0; b < blocks; ++b)
        {
            const auto offset = (b % 64) * blockLength;
            block.copyFrom (0, 0, source, 0, offset, blockLength);
            block.copyFrom (1, 0, source, 1, offset, blockLength);
            processor.processBlock (block, midi);
        }
    }

    QuavelAudioProcessor processor;
    juce::AudioBuffer<float> source, block;
    juce::MidiBuffer midi;
    int blockLength, blocks;
};

// Per sample: two exp2f and one tanf for the filter, the LFO and tremolo sines, and the
// chirp sine while a chirp runs (a 90 ms chirp after each 3.1 s of silence, as with the
// default settings). The beak value creeps so that its power is not taken out of the loop.
struct FloorRun
{
    explicit FloorRun (double rate) : sampleRate (rate), samples ((int) (secondsPerRun * rate)) {}

    int frames() const { return samples; }

    void operator()() const
    {
        const auto lfoStep = 2.0 / sampleRate;
        const auto chirpLength = (int) (0.09 * sampleRate), chirpPeriod = (int) (3.19 * sampleRate);
        const auto chirpStep = 1.0f / (float) chirpLength;
        const auto sampleRateF = (float) sampleRate;
        constexpr float pi = juce::MathConstants<float>::pi;

        auto phi = 0.0;
        auto sum = 0.0f;
        auto beak = 0.3f;

        for (int i = 0; i < samples; ++i)
        {
            const auto lfo = std::sin ((float) (phi * juce::MathConstants<double>::twoPi));
            const auto position = i % chirpPeriod;
            const auto chirp = position < chirpLength ? std::sin ((float) position * chirpStep * pi) : 0.0f;

            const auto cutoff = exp2f (lfo * 0.6f) * exp2f (beak * 3.0f) * 400.0f;
            const auto g = tanf (cutoff * pi / sampleRateF);
            const auto tremolo = std::sin ((float) (phi * 1.5) * juce::MathConstants<float>::twoPi);

            sum += g + tremolo + chirp;
            beak = beak + 1.0e-9f;
            phi += lfoStep;

            if (phi >= 1.0)
                phi -= 1.0;
        }

        floorSink = sum;
    }

    double sampleRate;
    int samples;
};
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    noteBuildType();

    std::printf ("%-8s %-6s %12s %10s %12s %10s %14s\n",
                 "rate", "block", "ns/frame", "x realtime", "floor ns", "floor x", "engine/floor");

    // Engine and floor runs alternate, so both see the same machine; the fastest run of each counts.
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto realtimeNanos = 1.0e9 / sampleRate;

        for (const auto blockSize : { 64, 512, 2048 })
        {
            EngineRun engine (sampleRate, blockSize);
            FloorRun floor (sampleRate);
            engine();
            floor();

            auto engineNanos = 1.0e300, floorNanos = 1.0e300;

            for (int run = 0; run < runsPerCase; ++run)
            {
                floorNanos = std::min (floorNanos, nanosecondsOf (floor) / floor.frames());
                engineNanos = std::min (engineNanos, nanosecondsOf (std::ref (engine)) / engine.frames());
            }

            std::printf ("%-8.0f %-6d %12.2f %10.0f %12.2f %10.0f %14.3f\n",
                         sampleRate, blockSize, engineNanos, realtimeNanos / engineNanos,
                         floorNanos, realtimeNanos / floorNanos, engineNanos / floorNanos);
        }
    }

    return 0;
}
