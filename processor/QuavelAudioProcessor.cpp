/*
 * Sets up the plugin's side towards the host: its buses, parameters, fixed properties, editor and
 * factory function. Construction builds the parameter tree first, then caches pointers into it,
 * and last names the starting preset and takes the INIT snapshot.
 */
#include "QuavelAudioProcessor.h"
#include "../editor/QuavelAudioProcessorEditor.h"

QuavelAudioProcessor::QuavelAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, juce::Identifier ("QuavelState"), createParameterLayout())
{
    // Cached so that later reads need no lookup by ID. The atomics belong to the parameter tree,
    // so these pointers must not be deleted or used after it.
    quavelValue    = parameters.getRawParameterValue ("quavel");
    speedValue     = parameters.getRawParameterValue ("speed");
    freeSpeedValue = parameters.getRawParameterValue ("freeSpeed");
    chirpValue     = parameters.getRawParameterValue ("chirp");
    beakValue      = parameters.getRawParameterValue ("beak");
    flutterValue   = parameters.getRawParameterValue ("flutter");
    feathersValue  = parameters.getRawParameterValue ("feathers");
    seedValue      = parameters.getRawParameterValue ("seed");
    bypassValue    = parameters.getRawParameterValue ("bypass");

    // The cast gives null unless "bypass" is declared as a bool parameter, and getBypassParameter
    // hands this pointer to the host.
    bypassParameter = dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter ("bypass"));

    // The editor's preset box looks for an entry under this name.
    parameters.state.setProperty ("presetName", "Init", nullptr);
    snapshotInitValues();
}

QuavelAudioProcessor::~QuavelAudioProcessor() = default;

//==============================================================================
const juce::String QuavelAudioProcessor::getName() const         { return "Quavel"; }
void QuavelAudioProcessor::releaseResources()                     {}
double QuavelAudioProcessor::getTailLengthSeconds() const         { return 0.1; }
bool QuavelAudioProcessor::acceptsMidi() const                    { return false; }
bool QuavelAudioProcessor::producesMidi() const                   { return false; }
juce::AudioProcessorParameter* QuavelAudioProcessor::getBypassParameter() const { return bypassParameter; }
bool QuavelAudioProcessor::hasEditor() const                      { return true; }

juce::AudioProcessorEditor* QuavelAudioProcessor::createEditor()
{
    // The caller takes ownership of the new editor.
    return new QuavelAudioProcessorEditor (*this);
}

bool QuavelAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input  = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    // Input and output have to match, so mono to stereo is refused, as is a layout with either
    // main bus disabled.
    if (input.size() == 0 || output.size() == 0 || input != output)
        return false;

    return input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuavelAudioProcessor();
}
