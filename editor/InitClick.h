#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A right-click, or any click with Ctrl held, goes to the control's callback instead of the
// control. Answers whether the click was taken.
inline bool divertInitClick (const juce::MouseEvent& event, const std::function<void()>& onRightClick)
{
    if (! (event.mods.isRightButtonDown() || event.mods.isCtrlDown()))
        return false;

    if (onRightClick)
        onRightClick();

    return true;
}
