#include "QuavelAudioProcessor.h"

// Placeholder until A/B and hatch history land.
void QuavelAudioProcessor::toggleAB()             {}
void QuavelAudioProcessor::copyStateToOtherSlot() {}
void QuavelAudioProcessor::pushHatchHistory()     {}
void QuavelAudioProcessor::historyBack()          {}
void QuavelAudioProcessor::historyForward()       {}
