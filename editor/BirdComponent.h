#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The cartoon songbird, drawn from six animation fields that the editor's timer writes.
class BirdComponent : public juce::Component
{
public:
    BirdComponent() = default;
    ~BirdComponent() override = default;

    void paint (juce::Graphics&) override;

    float phase = 0.0f;     // LFO phase, 0 to 2 pi
    float wobble = 0.0f;    // smoothed pitch modulation, 0 to 1
    float beat = 0.0f;      // host beat, -1 to 1
    float chirp = 0.0f;     // held chirp level, 0 to 1
    float amount = 0.6f;    // the QUAVEL knob, 0 to 1
    float bob = 0.0f;       // free-running sway, -1 to 1

private:
    static void drawEye (juce::Graphics&, float x, float y, float r, float pupilAngle);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BirdComponent)
};
