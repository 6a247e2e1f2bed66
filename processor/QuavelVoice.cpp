#include "QuavelAudioProcessor.h"
#include "FiniteLimit.h"

#include <cmath>

namespace
{
// LFO cycles per beat for the tempo-synced speed choices; index 7 is the free rate.
constexpr double rateMultipliers[] = { 0.25, 0.5, 1.0, 2.0, 4.0, 3.0, 6.0 };
constexpr int freeSpeedIndex = 7;
constexpr float highestSeed = 99999.0f;   // top of the "seed" range

// Samples per span of the voice's passes (see VoiceSpan).
constexpr int spanLength = 128;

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
    float bandGain, a1, a2, a3;   // bandGain = 0.6 Q + 1
};

// Trapezoidal state-variable filter, band-pass blended into the dry lane.
float runBeak (float x, float* state, BeakCoefficients c, float beakAmount) noexcept
{
    auto& s1 = state[0];
    auto& s2 = state[1];

    const auto e  = x - s2;
    const auto bp = s1 * c.a1 + c.a2 * e;
    const auto lp = s1 * c.a2 + s2 + c.a3 * e;
    s1 = 2.0f * bp - s1;
    s2 = 2.0f * lp - s2;

    return (c.bandGain * bp - x) * beakAmount + x;
}
} // namespace

//==============================================================================
// Values fixed for one chunk.
struct QuavelAudioProcessor::VoiceSettings
{
    double lfoStep, beatStep;
    float delayBase, delayDepth;
    int driftInterval;
    float maxCutoff, sampleRateF, readLimit, lengthF;
};

// The voice works through a chunk in spans. Each pass below runs its steps for every sample
// of the span before the next pass starts; a sample's values only depend on earlier steps of
// the same sample or on earlier samples, so the results are those of one sample at a time,
// while the math calls of a pass run back to back.
struct QuavelAudioProcessor::VoiceSpan
{
    // LFO and tremolo sines.
    float lfo[spanLength], tremolo[spanLength];

    // Smoothed beak and flutter, filter position.
    float beak[spanLength], flutter[spanLength], position[spanLength];

    // Delay-line taps.
    int writeIndex[spanLength], i0[spanLength], i1[spanLength];
    float frac[spanLength];

    // Shared by both lanes.
    float g[spanLength], bandGain[spanLength], a1[spanLength], a2[spanLength], a3[spanLength];
    float beakAmount[spanLength], flutterGain[spanLength];

    BeakCoefficients coefficients (int i) const noexcept { return { bandGain[i], a1[i], a2[i], a3[i] }; }

    float lastModulation = 0.0f, lastChirp = 0.0f;
};

void QuavelAudioProcessor::renderVoice (int numSamples)
{
    takeReseedRequests();

    const auto speedIndex = (int) limitFinite (0.0f, (float) freeSpeedIndex, speedValue->load());
    const auto bpm = usableTempo (hostBpm);
    const auto rate = speedIndex >= freeSpeedIndex
                        ? (double) limitFinite (0.05f, 20.0f, freeSpeedValue->load())
                        : bpm / 60.0 * rateMultipliers[juce::jmax (0, speedIndex)];

    const VoiceSettings settings { rate / sampleRate,
                                   bpm / 60.0 / sampleRate,
                                   (float) (sampleRate * 0.015),
                                   (float) (sampleRate * 0.006),
                                   juce::jmax (64, (int) (sampleRate / 30.0)),
                                   (float) juce::jmin (sampleRate * 0.45, 16000.0),
                                   (float) sampleRate,
                                   (float) (delayLength - 3),
                                   (float) delayLength };

    VoiceSpan span;

    for (int start = 0; start < numSamples; start += spanLength)
    {
        const auto n = juce::jmin (spanLength, numSamples - start);
        runOscillators (settings, span, n);
        runModulation (settings, span, n);
        runCutoffs (settings, span, n);
        runBeakCoefficients (span, n);
        runLanes (span, start, n);
    }

    publishDisplayValues (span.lastModulation, span.lastChirp);
}

// LFO sine, tremolo sine, and both phases.
void QuavelAudioProcessor::runOscillators (const VoiceSettings& settings, VoiceSpan& span, int n)
{
    auto phi = lfoPhase;
    auto theta = beatPhase;

    for (int i = 0; i < n; ++i)
    {
        span.lfo[i] = std::sin ((float) (phi * twoPi));
        span.tremolo[i] = std::sin ((float) (phi * 1.5) * twoPiF);

        phi += settings.lfoStep;

        if (phi >= 1.0)
            phi -= 1.0;

        theta += settings.beatStep;

        if (theta >= 1.0)
            theta -= 1.0;
    }

    lfoPhase = phi;
    beatPhase = theta;
}

// Smoothers, drift, chirp, the modulation F, the delay time and read position.
void QuavelAudioProcessor::runModulation (const VoiceSettings& settings, VoiceSpan& span, int n)
{
    const auto length = delayLength;
    auto writeIndex = delayWriteIndex;
    auto delayTime = smoothedDelay;

    for (int i = 0; i < n; ++i)
    {
        const auto J = quavelSmoother.getNextValue();
        const auto L = chirpSmoother.getNextValue();
        span.beak[i] = beakSmoother.getNextValue();
        span.flutter[i] = flutterSmoother.getNextValue();

        if (--driftCountdown < 1)
        {
            driftTarget = 2.0f * dspRandom.nextFloat() - 1.0f;
            driftCountdown = settings.driftInterval;
        }

        drift += (driftTarget - drift) * 0.0015f;

        auto chirpShape = 0.0f;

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

        const auto modulation = juce::jlimit (-1.5f, 1.5f, J * drift * 0.5f + J * span.lfo[i] + L * chirpShape * 1.2f);

        span.writeIndex[i] = writeIndex;
        delayTime += (modulation * settings.delayDepth + settings.delayBase - delayTime) * 0.002f;

        auto pos = (float) writeIndex - limitFinite (2.0f, settings.readLimit, delayTime);

        if (pos < 0.0f)
            pos += settings.lengthF;

        const auto p0 = (int) pos;
        const auto i0 = p0 < length ? p0 : p0 - length;
        span.frac[i] = pos - (float) p0;
        span.i0[i] = i0;
        span.i1[i] = i0 + 1 < length ? i0 + 1 : 0;

        if (++writeIndex >= length)
            writeIndex = 0;

        span.position[i] = juce::jlimit (0.0f, 1.0f, modulation * 0.5f + 0.5f);
        span.lastModulation = modulation;
        span.lastChirp = chirpShape;
    }

    delayWriteIndex = writeIndex;
    smoothedDelay = delayTime;
}

// Beak filter cutoff and its tangent.
void QuavelAudioProcessor::runCutoffs (const VoiceSettings& settings, VoiceSpan& span, int n)
{
    for (int i = 0; i < n; ++i)
    {
        auto cutoff = exp2f (span.position[i] * 1.2f - 0.6f) * (exp2f (span.beak[i] * 3.0f) * 400.0f);
        cutoff = cutoff < 80.0f ? 80.0f : juce::jmin (cutoff, settings.maxCutoff);

        span.g[i] = tanf (cutoff * piF / settings.sampleRateF);
    }
}

// Beak filter coefficients and flutter gain, shared by both lanes.
void QuavelAudioProcessor::runBeakCoefficients (VoiceSpan& span, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const auto N = span.beak[i];
        const auto g = span.g[i];
        const auto q = N * 4.0f + 0.8f;
        const auto k = 1.0f / q;
        const auto a1 = 1.0f / ((k + g) * g + 1.0f);
        const auto a2 = a1 * g;

        span.bandGain[i] = q * 0.6f + 1.0f;
        span.a1[i] = a1;
        span.a2[i] = a2;
        span.a3[i] = g * a2;
        span.beakAmount[i] = N * 0.85f;

        span.flutterGain[i] = 1.0f - (span.tremolo[i] * 0.5f + 0.5f) * span.flutter[i] * 0.7f;
    }
}

// Delay write and interpolated read, beak filter and flutter gain, per lane.
void QuavelAudioProcessor::runLanes (const VoiceSpan& span, int start, int n)
{
    float* lines[] = { delayBuffer.getWritePointer (0), delayBuffer.getWritePointer (1) };
    float* work[]  = { workBuffer.getWritePointer (0, start), workBuffer.getWritePointer (1, start) };
    float state[2][2] = { { filterState[0][0], filterState[0][1] }, { filterState[1][0], filterState[1][1] } };

    for (int i = 0; i < n; ++i)
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            lines[lane][span.writeIndex[i]] = work[lane][i];

            const auto x = readInterpolated (lines[lane], span.i0[i], span.i1[i], span.frac[i]);
            work[lane][i] = runBeak (x, state[lane], span.coefficients (i), span.beakAmount[i]) * span.flutterGain[i];
        }
    }

    // A lane that overflowed (a burst of huge samples) starts again from rest.
    for (int lane = 0; lane < 2; ++lane)
    {
        const auto finite = std::isfinite (state[lane][0]) && std::isfinite (state[lane][1]);

        for (int k = 0; k < 2; ++k)
            filterState[lane][k] = finite ? state[lane][k] : 0.0f;
    }
}

void QuavelAudioProcessor::takeReseedRequests()
{
    const auto requested = pendingReseed.exchange (-1);

    if (requested >= 0)
        reseedRandom (requested);

    const auto seed = seedParameterValue();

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

int QuavelAudioProcessor::seedParameterValue() const noexcept
{
    return (int) limitFinite (0.0f, highestSeed, seedValue->load());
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
    const auto amount = (double) limitFinite (0.0f, 1.0f, chirpValue->load());
    const auto bpm = usableTempo (hostBpm);

    chirpCountdown = juce::jmax (256, (int) ((dspRandom.nextDouble() + 0.5) * ((1.0 - amount) * 6.0 + 0.5)
                                             * (60.0 / bpm) * sampleRate));
}
