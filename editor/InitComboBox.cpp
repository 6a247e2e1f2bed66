/*
 * Opens the list only for presses that divertInitClick() leaves alone.
 */
#include "InitComboBox.h"
#include "InitClick.h"

void InitComboBox::mouseDown (const juce::MouseEvent& event)
{
    if (! divertInitClick (event, onRightClick))
        juce::ComboBox::mouseDown (event);
}
