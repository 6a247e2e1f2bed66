/*
 * Builds the parameter list for the value-tree state; the programs, the factory presets and the
 * recorded init values look parameters up by these IDs, so a change to one has to be made there
 * too.
 */
#include "QuavelAudioProcessor.h"

namespace
{
std::unique_ptr<juce::AudioParameterFloat> makeUnitParameter (const juce::String& id,
                                                              const juce::String& name,
                                                              float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name,
                                                        juce::NormalisableRange<float> (0.0f, 1.0f, 0.0001f, 1.0f),
                                                        defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout QuavelAudioProcessor::createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    params.push_back (makeUnitParameter ("quavel", "Quavel", 0.15f));
    // The order has to match the voice's rateMultipliers, with "Free" last at index 7. The default
    // 2 is "1/4", one LFO cycle per beat, or 2 Hz at 120 BPM.
    params.push_back (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "speed", 1 }, "Speed",
        juce::StringArray { "1/1", "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T", "Free" }, 2));
    // The skew of 0.5 gives slow rates more of the control's travel: its midpoint is 0.1 + 14.9 *
    // 0.25 = 3.825, not 7.55.
    params.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "freeSpeed", 1 }, "Free Speed",
        juce::NormalisableRange<float> (0.1f, 15.0f, 0.01f, 0.5f, false), 2.0f));
    params.push_back (makeUnitParameter ("chirp", "Chirp", 0.05f));
    params.push_back (makeUnitParameter ("beak", "Beak", 0.3f));
    params.push_back (makeUnitParameter ("flutter", "Flutter", 0.1f));
    params.push_back (makeUnitParameter ("feathers", "Feathers", 0.55f));
    params.push_back (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "seed", 1 }, "Seed", 0, 99999, 11711));
    params.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));

    return { params.begin(), params.end() };
}
