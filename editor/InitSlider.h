#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A slider whose right-click (or Ctrl-click) calls onRightClick instead of dragging.
class InitSlider : public juce::Slider
{
public:
    InitSlider() = default;
    ~InitSlider() override = default;

    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onRightClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InitSlider)
};
