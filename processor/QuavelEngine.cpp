#include "QuavelAudioProcessor.h"

// Placeholder until the engine lands: audio passes through unchanged.

void QuavelAudioProcessor::prepareToPlay (double, int) {}

void QuavelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void QuavelAudioProcessor::processChunk (juce::AudioBuffer<float>&, int, int) {}
