/*
 * Prepares the audio state for a sample rate and runs the host's blocks through it. processBlock
 * splits a block into chunks that fit the work buffer; for a chunk, a finite copy of the input
 * goes there, renderVoice makes that copy wet in place, and writeOutput blends it with the dry
 * audio still in the host's buffer. A chunkSize or delayLength of zero marks the unprepared state.
 * The delay line and its write index carry over from chunk to chunk, in bypass too.
 */
#include "QuavelAudioProcessor.h"
#include "FiniteLimit.h"

#include <cmath>

namespace
{
// The parameter arrives as a float and is split at 0.5; a NaN fails the comparison and counts as
// not bypassed.
float bypassTargetFor (float rawBypass) noexcept
{
    return rawBypass > 0.5f ? 1.0f : 0.0f;
}

// The engine works at rates from 1 kHz to 768 kHz; at any other rate it passes audio through.
constexpr double lowestSampleRate  = 1000.0;
constexpr double highestSampleRate = 768000.0;

bool isUsableSampleRate (double rate) noexcept
{
    // A NaN rate fails both comparisons, so it is unusable too.
    return rate >= lowestSampleRate && rate <= highestSampleRate;
}

// A sample that is not finite enters the wet path as silence, so the delay line and the filter
// never hold one; the dry path still carries it.
void copyFiniteSamples (float* destination, const float* source, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        destination[i] = std::isfinite (source[i]) ? source[i] : 0.0f;
}

float softClip (float y) noexcept
{
    const auto magnitude = std::abs (y);

    // Below the 0.9 knee the sample passes unchanged, and a NaN also leaves here. Above it the
    // curve starts with slope 1, so there is no corner, and flattens towards 1.5: an input of 1.5
    // gives 0.9 + 0.6 * tanh (1), about 1.357.
    if (! (magnitude > 0.9f))
        return y;

    const auto clipped = 0.9f + 0.6f * std::tanh ((magnitude - 0.9f) / 0.6f);
    return y > 0.0f ? clipped : -clipped;
}
} // namespace

//==============================================================================
void QuavelAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    if (! isUsableSampleRate (newSampleRate))
    {
        // Unprepared: processBlock leaves the audio untouched until a usable rate comes.
        chunkSize = 0;
        delayLength = 0;
        return;
    }

    sampleRate = newSampleRate;
    chunkSize = juce::jmax (64, maximumExpectedSamplesPerBlock);

    workBuffer.setSize (2, chunkSize, false, true, true);
    workBuffer.clear();

    // At 48 kHz this is 2880 + 4 = 2884 samples. The voice aims for at most 0.015 + 1.5 * 0.006 =
    // 0.024 s of delay, well within the line.
    delayLength = juce::jmax (64, (int) std::ceil (sampleRate * 0.06)) + 4;
    delayBuffer.setSize (2, delayLength, false, true, true);
    delayBuffer.clear();

    delayWriteIndex = 0;

    for (auto& lane : filterState)
        lane[0] = lane[1] = 0.0f;

    lfoPhase = 0.0;
    beatPhase = 0.0;
    hostBpm = 120.0;
    smoothedDelay = (float) (sampleRate * 0.015);

    const std::pair<juce::SmoothedValue<float>*, std::atomic<float>*> unitSmoothers[] = {
        { &quavelSmoother, quavelValue }, { &chirpSmoother, chirpValue }, { &beakSmoother, beakValue },
        { &flutterSmoother, flutterValue }, { &feathersSmoother, feathersValue }
    };

    for (const auto& [smoother, value] : unitSmoothers)
    {
        smoother->reset (sampleRate, 0.03);
        // Starts on the parameter's present value, so the first block does not ramp from an old
        // one.
        smoother->setCurrentAndTargetValue (limitFinite (0.0f, 1.0f, value->load()));
    }

    bypassSmoother.reset (sampleRate, 0.01);
    bypassSmoother.setCurrentAndTargetValue (bypassTargetFor (bypassValue->load()));

    // Has to follow the lines above: scheduling the first chirp reads sampleRate and hostBpm.
    reseedRandom (seedParameterValue());
}

//==============================================================================
void QuavelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // The host has handed over whatever it held for the processor before this block.
    valuesAnnouncedSinceBlock.store (false, std::memory_order_relaxed);

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0 || buffer.getNumChannels() <= 0 || chunkSize <= 0 || delayLength <= 0)
        return;

    readHostTempo();

    for (int position = 0; position < numSamples;)
    {
        // With a chunkSize of 512, a block of 1200 samples runs as 512, 512 and 176, so a block
        // longer than announced still fits the buffers.
        const auto n = juce::jmin (chunkSize, numSamples - position);
        processChunk (buffer, position, n);
        position += n;
    }
}

// Keeps the last tempo when the host gives none or one that is not positive; until a first one
// comes, the 120 from prepareToPlay holds.
void QuavelAudioProcessor::readHostTempo()
{
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                if (*bpm > 0.0)
                    hostBpm = *bpm;
}

//==============================================================================
void QuavelAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (numSamples < 1 || buffer.getNumChannels() < 1 || delayLength < 1)
        return;

    const auto n = juce::jmin (numSamples, chunkSize);
    const auto stereo = buffer.getNumChannels() >= 2;

    const auto* dryLeft  = buffer.getReadPointer (0, startSample);
    const auto* dryRight = buffer.getReadPointer (stereo ? 1 : 0, startSample);
    copyFiniteSamples (workBuffer.getWritePointer (0), dryLeft, n);
    copyFiniteSamples (workBuffer.getWritePointer (1), dryRight, n);

    quavelSmoother.setTargetValue (limitFinite (0.0f, 1.0f, quavelValue->load()));
    chirpSmoother.setTargetValue (limitFinite (0.0f, 1.0f, chirpValue->load()));
    beakSmoother.setTargetValue (limitFinite (0.0f, 1.0f, beakValue->load()));
    flutterSmoother.setTargetValue (limitFinite (0.0f, 1.0f, flutterValue->load()));
    feathersSmoother.setTargetValue (limitFinite (0.0f, 1.0f, feathersValue->load()));
    bypassSmoother.setTargetValue (bypassTargetFor (bypassValue->load()));

    // The shortcut waits for the 10 ms fade to end, because writeOutput needs wet audio to fade
    // from. The host's buffer already holds the dry input, so nothing is written to it.
    if (! bypassSmoother.isSmoothing() && bypassSmoother.getCurrentValue() >= 0.9999f)
    {
        writeDelayLine (n);
        return;
    }

    renderVoice (n);

    writeOutput (buffer, startSample, n);
}

// While bypassed the delay line alone goes on taking the input, so that processing resumes on
// recent audio: a line frozen with audio from before the bypass would join it to the new
// audio one delay time after the switch, unfaded.
void QuavelAudioProcessor::writeDelayLine (int n)
{
    for (int lane = 0; lane < 2; ++lane)
    {
        auto* line = delayBuffer.getWritePointer (lane);
        const auto* input = workBuffer.getReadPointer (lane);

        for (int i = 0, index = delayWriteIndex; i < n; ++i)
        {
            line[index] = input[i];

            if (++index >= delayLength)
                index = 0;
        }
    }

    // Moves on once, after both lanes have written from the same index. With a length of 2884,
    // index 2800 and 512 samples give 3312 % 2884 = 428, where the loop above also ended.
    delayWriteIndex = (int) ((delayWriteIndex + (juce::int64) n) % delayLength);
}

void QuavelAudioProcessor::writeOutput (juce::AudioBuffer<float>& buffer, int startSample, int n)
{
    const auto stereo = buffer.getNumChannels() >= 2;
    auto* left  = buffer.getWritePointer (0, startSample);
    auto* right = stereo ? buffer.getWritePointer (1, startSample) : left;
    const auto* wetLeft  = workBuffer.getReadPointer (0);
    const auto* wetRight = workBuffer.getReadPointer (1);

    for (int i = 0; i < n; ++i)
    {
        // Both dry samples are read before either output is written, since in mono left and right
        // point to the same channel.
        const auto dryL = left[i];
        const auto dryR = right[i];

        const auto m = feathersSmoother.getNextValue();
        const auto yL = softClip (m * wetLeft[i] + (1.0f - m) * dryL);
        const auto yR = softClip (m * wetRight[i] + (1.0f - m) * dryR);

        const auto b = bypassSmoother.getNextValue();
        // At b = 0 this is the clipped mix and at b = 1 the dry input, so bypass takes out the
        // soft clip as well.
        const auto outL = (dryL - yL) * b + yL;
        const auto outR = (dryR - yR) * b + yR;

        if (stereo)
        {
            left[i] = outL;
            right[i] = outR;
        }
        else
        {
            left[i] = (outR + outL) * 0.5f;
        }
    }
}
