#include "QuavelAudioProcessor.h"

// Placeholder until the factory bank lands.
const FactoryPreset factoryPresets[16] = {};

int QuavelAudioProcessor::factoryPresetCount()                          { return 16; }
int QuavelAudioProcessor::getNumPrograms()                              { return 16; }
int QuavelAudioProcessor::getCurrentProgram()                           { return currentProgram; }
void QuavelAudioProcessor::setCurrentProgram (int)                      {}
const juce::String QuavelAudioProcessor::getProgramName (int)           { return {}; }
void QuavelAudioProcessor::changeProgramName (int, const juce::String&) {}
void QuavelAudioProcessor::getStateInformation (juce::MemoryBlock&)     {}
void QuavelAudioProcessor::setStateInformation (const void*, int)       {}
