/*
 * Records the listed parameters' values in their own ranges for getInitValue, which falls back to
 * the default for a parameter with no record, such as the unlisted seed and bypass, and to 0 for
 * an unknown ID.
 */
#include "QuavelAudioProcessor.h"

namespace
{
const char* const initParameterIDs[] = { "quavel", "speed", "freeSpeed", "chirp", "beak", "flutter", "feathers" };
}

void QuavelAudioProcessor::snapshotInitValues()
{
    for (const auto* id : initParameterIDs)
        if (auto* param = parameters.getParameter (id))
            initValues[id] = param->convertFrom0to1 (param->getValue());
}

float QuavelAudioProcessor::getInitValue (const juce::String& parameterID) const
{
    if (const auto entry = initValues.find (parameterID); entry != initValues.end())
        return entry->second;

    if (auto* param = parameters.getParameter (parameterID))
        return param->convertFrom0to1 (param->getDefaultValue());

    return 0.0f;
}
