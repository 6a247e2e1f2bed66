#include "QuavelAudioProcessor.h"

void QuavelAudioProcessor::renderVoice (int) {}
void QuavelAudioProcessor::reseedRandom (int) {}
void QuavelAudioProcessor::scheduleNextChirp() {}
