/*
 * Starts a drag only for presses that divertInitClick() leaves alone.
 */
#include "InitSlider.h"
#include "InitClick.h"

void InitSlider::mouseDown (const juce::MouseEvent& event)
{
    if (! divertInitClick (event, onRightClick))
        juce::Slider::mouseDown (event);
}
