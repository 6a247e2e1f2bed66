#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's colours over JUCE's dark scheme, and its own drawing of the rotary knobs.
class QuavelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuavelLookAndFeel();
    ~QuavelLookAndFeel() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuavelLookAndFeel)
};
