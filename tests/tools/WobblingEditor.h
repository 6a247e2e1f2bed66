#pragma once

#include "QuavelTestFixture.h"

#include <cmath>

// An editor open on a processor that plays a tone through a strongly wobbling program, its
// display timer driven tick by tick: 1/30 s of audio, then one tick. The preset folders go
// to a home of its own.
struct WobblingEditor
{
    static constexpr double sampleRate = 44100.0;
    static constexpr int samplesPerTick = 1470;   // 1/30 s
    static constexpr int program = 12;             // "Drunk Flamingo"

    explicit WobblingEditor (const juce::File& home)
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        processor.setCurrentProgram (program);
        processor.prepareToPlay (sampleRate, samplesPerTick);
        editor.reset (dynamic_cast<QuavelAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        jassert (editor != nullptr);
        inspect = std::make_unique<QuavelEditorInspector> (*editor);
    }

    ~WobblingEditor()
    {
        inspect.reset();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // 1/30 s of the tone through the processor, as the audio thread would play it.
    void play()
    {
        for (int i = 0; i < samplesPerTick; ++i, ++sampleIndex)
            for (int c = 0; c < 2; ++c)
                tone.setSample (c, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 330.0 * (double) sampleIndex / sampleRate));

        processor.processBlock (tone, midi);
    }

    void advance (int ticks)
    {
        for (int t = 0; t < ticks; ++t)
        {
            play();
            inspect->tick();
        }
    }

    // The whole editor through the software renderer, children included.
    juce::Image snapshot() const
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    QuavelAudioProcessor processor;
    std::unique_ptr<QuavelAudioProcessorEditor> editor;
    std::unique_ptr<QuavelEditorInspector> inspect;
    juce::AudioBuffer<float> tone { 2, samplesPerTick };
    juce::MidiBuffer midi;
    juce::int64 sampleIndex = 0;
};
