#include "QuavelAudioProcessor.h"

// Placeholder until preset files land.
juce::File QuavelAudioProcessor::getPresetRootFolder() const    { return {}; }
juce::File QuavelAudioProcessor::getFactoryPresetFolder() const { return {}; }
juce::File QuavelAudioProcessor::getUserPresetFolder() const    { return {}; }
void QuavelAudioProcessor::installFactoryPresets()              {}
bool QuavelAudioProcessor::saveUserPreset (const juce::String&) { return false; }
bool QuavelAudioProcessor::loadPreset (const juce::File&)       { return false; }
bool QuavelAudioProcessor::deleteUserPreset (const juce::File&) { return false; }
