#include "QuavelAudioProcessor.h"

#include <cmath>

namespace
{
// LFO cycles per beat for the tempo-synced speed choices; index 7 is the free rate.
constexpr double rateMultipliers[] = { 0.25, 0.5, 1.0, 2.0, 4.0, 3.0, 6.0 };
constexpr int freeSpeedIndex = 7;

constexpr double twoPi  = juce::MathConstants<double>::twoPi;
constexpr float twoPiF  = juce::MathConstants<float>::twoPi;
constexpr float piF     = juce::MathConstants<float>::pi;

double usableTempo (double bpm) noexcept
{
    return juce::jlimit (20.0, 400.0, bpm);
}

// One lane of the delay line, read at a fractional position by linear interpolation.
float readInterpolated (const float* line, int i0, int i1, float frac) noexcept
{
    return (line[i1] - line[i0]) * frac + line[i0];
}

struct BeakCoefficients
{
    float q, a1, a2, a3;
};

// Trapezoidal state-variable filter, band-pass blended into the dry lane.
float runBeak (float x, float* state, const BeakCoefficients& c, float beakAmount) noexcept
{
    auto& s1 = state[0];
    auto& s2 = state[1];

    const auto e  = x - s2;
    const auto bp = s1 * c.a1 + c.a2 * e;
    const auto lp = s1 * c.a2 + s2 + c.a3 * e;
    s1 = 2.0f * bp - s1;
    s2 = 2.0f * lp - s2;

    return ((c.q * 0.6f + 1.0f) * bp - x) * beakAmount + x;
}
} // namespace

//==============================================================================
void QuavelAudioProcessor::renderVoice (int numSamples)
{
    takeReseedRequests();

    const auto speedIndex = (int) speedValue->load();
    const auto bpm = usableTempo (hostBpm);
    const auto rate = speedIndex >= freeSpeedIndex
                        ? (double) juce::jlimit (0.05f, 20.0f, freeSpeedValue->load())
                        : bpm / 60.0 * rateMultipliers[juce::jmax (0, speedIndex)];
    const auto lfoStep  = rate / sampleRate;
    const auto beatStep = bpm / 60.0 / sampleRate;
    const auto delayBase  = (float) (sampleRate * 0.015);
    const auto delayDepth = (float) (sampleRate * 0.006);

    const auto driftInterval = juce::jmax (64, (int) (sampleRate / 30.0));
    const auto maxCutoff     = (float) juce::jmin (sampleRate * 0.45, 16000.0);
    const auto sampleRateF   = (float) sampleRate;
    const auto readLimit     = (float) (delayLength - 3);
    const auto lengthF       = (float) delayLength;

    float* work[]  = { workBuffer.getWritePointer (0), workBuffer.getWritePointer (1) };
    float* lines[] = { delayBuffer.getWritePointer (0), delayBuffer.getWritePointer (1) };

    auto phi = lfoPhase;
    auto theta = beatPhase;
    auto writeIndex = delayWriteIndex;
    auto delayTime = smoothedDelay;
    float modulation = 0.0f, chirpShape = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto J = quavelSmoother.getNextValue();
        const auto L = chirpSmoother.getNextValue();
        const auto N = beakSmoother.getNextValue();
        const auto P = flutterSmoother.getNextValue();

        const auto lfo = std::sin ((float) (phi * twoPi));

        if (--driftCountdown < 1)
        {
            driftTarget = 2.0f * dspRandom.nextFloat() - 1.0f;
            driftCountdown = driftInterval;
        }

        drift += (driftTarget - drift) * 0.0015f;

        chirpShape = 0.0f;

        if (chirpPhase < 1.0f)
        {
            const auto s = std::sin (chirpPhase * piF);
            chirpShape = s * s * chirpSign;
            chirpPhase += chirpIncrement;
        }
        else if (--chirpCountdown < 1)
        {
            startChirp();
        }

        modulation = juce::jlimit (-1.5f, 1.5f, J * drift * 0.5f + J * lfo + L * chirpShape * 1.2f);

        for (int c = 0; c < 2; ++c)
            lines[c][writeIndex] = work[c][i];

        delayTime += (modulation * delayDepth + delayBase - delayTime) * 0.002f;

        auto pos = (float) writeIndex - juce::jlimit (2.0f, readLimit, delayTime);

        if (pos < 0.0f)
            pos += lengthF;

        const auto p0 = (int) pos;
        const auto frac = pos - (float) p0;
        const auto i0 = p0 < delayLength ? p0 : p0 - delayLength;
        const auto i1 = i0 + 1 < delayLength ? i0 + 1 : 0;

        if (++writeIndex >= delayLength)
            writeIndex = 0;

        const auto G = juce::jlimit (0.0f, 1.0f, modulation * 0.5f + 0.5f);

        auto cutoff = exp2f (G * 1.2f - 0.6f) * (exp2f (N * 3.0f) * 400.0f);
        cutoff = cutoff < 80.0f ? 80.0f : juce::jmin (cutoff, maxCutoff);

        const auto g = tanf (cutoff * piF / sampleRateF);
        const auto q = N * 4.0f + 0.8f;
        const auto k = 1.0f / q;
        const auto a1 = 1.0f / ((k + g) * g + 1.0f);
        const auto a2 = a1 * g;
        const BeakCoefficients coefficients { q, a1, a2, g * a2 };
        const auto beakAmount = N * 0.85f;

        const auto flutterGain = 1.0f - (std::sin ((float) (phi * 1.5) * twoPiF) * 0.5f + 0.5f) * P * 0.7f;

        for (int c = 0; c < 2; ++c)
        {
            const auto x = readInterpolated (lines[c], i0, i1, frac);
            work[c][i] = runBeak (x, filterState[c], coefficients, beakAmount) * flutterGain;
        }

        phi += lfoStep;

        if (phi >= 1.0)
            phi -= 1.0;

        theta += beatStep;

        if (theta >= 1.0)
            theta -= 1.0;
    }

    lfoPhase = phi;
    beatPhase = theta;
    delayWriteIndex = writeIndex;
    smoothedDelay = delayTime;

    publishDisplayValues (modulation, chirpShape);
}

void QuavelAudioProcessor::takeReseedRequests()
{
    const auto requested = pendingReseed.exchange (-1);

    if (requested >= 0)
        reseedRandom (requested);

    const auto seed = (int) seedValue->load();

    if (seed != appliedSeed)
        reseedRandom (seed);
}

void QuavelAudioProcessor::publishDisplayValues (float lastModulation, float lastChirp)
{
    displayLfoPhase.store ((float) lfoPhase);
    displayModulation.store (juce::jlimit (-1.0f, 1.0f, lastModulation));
    displayChirpLevel.store (juce::jlimit (0.0f, 1.0f, std::abs (lastChirp)));
    displayBeatPhase.store ((float) beatPhase);
}

//==============================================================================
void QuavelAudioProcessor::reseedRandom (int seed)
{
    dspRandom.setSeed ((juce::int64) ((juce::uint64) (juce::int64) seed * 2654435761ULL + 12345ULL));

    drift = 0.0f;
    driftTarget = 2.0f * dspRandom.nextFloat() - 1.0f;
    driftCountdown = 0;
    chirpPhase = 1.0f;
    chirpSign = dspRandom.nextBool() ? 1.0f : -1.0f;
    scheduleNextChirp();
    appliedSeed = seed;
}

void QuavelAudioProcessor::startChirp()
{
    chirpPhase = 0.0f;
    chirpIncrement = (float) (1.0 / ((dspRandom.nextDouble() * 0.1 + 0.04) * sampleRate));
    chirpSign = dspRandom.nextBool() ? 1.0f : -1.0f;
    scheduleNextChirp();
}

void QuavelAudioProcessor::scheduleNextChirp()
{
    const auto amount = (double) juce::jlimit (0.0f, 1.0f, chirpValue->load());
    const auto bpm = usableTempo (hostBpm);

    chirpCountdown = juce::jmax (256, (int) ((dspRandom.nextDouble() + 0.5) * ((1.0 - amount) * 6.0 + 0.5)
                                             * (60.0 / bpm) * sampleRate));
}
