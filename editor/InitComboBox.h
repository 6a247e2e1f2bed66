#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A combo box whose right-click (or Ctrl-click) calls onRightClick instead of opening its list.
class InitComboBox : public juce::ComboBox
{
public:
    InitComboBox() = default;
    ~InitComboBox() override = default;

    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onRightClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InitComboBox)
};
