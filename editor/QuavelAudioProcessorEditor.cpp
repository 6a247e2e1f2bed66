#include "QuavelAudioProcessorEditor.h"

QuavelAudioProcessorEditor::QuavelAudioProcessorEditor (QuavelAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p)
{
    audioProcessor.installFactoryPresets();
    setSize (850, 580);
}

QuavelAudioProcessorEditor::~QuavelAudioProcessorEditor() = default;

void QuavelAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1b2233));
}

void QuavelAudioProcessorEditor::resized() {}
