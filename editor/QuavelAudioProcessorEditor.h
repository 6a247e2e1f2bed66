#pragma once

#include "../processor/QuavelAudioProcessor.h"

// The plug-in's view: a fixed 850 by 580 window.
class QuavelAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit QuavelAudioProcessorEditor (QuavelAudioProcessor&);
    ~QuavelAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    QuavelAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuavelAudioProcessorEditor)
};
