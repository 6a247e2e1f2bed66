/*
 * Gives the six knobs and the speed box a right-click menu whose single item sets that control's
 * parameter back to its INIT value through the processor.
 */
#include "QuavelAudioProcessorEditor.h"

namespace
{
constexpr int initItemId = 1;
constexpr int menuMinimumWidth = 60;
} // namespace

void QuavelAudioProcessorEditor::installKnobMenus()
{
    const std::pair<InitSlider*, const char*> knobs[] = {
        { &quavelKnob, "quavel" }, { &chirpKnob, "chirp" }, { &beakKnob, "beak" },
        { &flutterKnob, "flutter" }, { &feathersKnob, "feathers" }, { &freeSpeedKnob, "freeSpeed" }
    };

    // The id text is copied into a String and the knob pointer into its own capture, so the
    // handler needs nothing from this local table later.
    for (const auto& [knob, id] : knobs)
        knob->onRightClick = [this, knob = knob, id = juce::String (id)] { showInitMenu (knob, id); };

    speedBox.onRightClick = [this] { showInitMenu (&speedBox, "speed"); };
}

// One item, "INIT": the parameter's INIT value as it is when the item is chosen.
void QuavelAudioProcessorEditor::showInitMenu (juce::Component* target, const juce::String& parameterID)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&editorLookAndFeel);
    menu.addItem (initItemId, "INIT");

    const auto options = juce::PopupMenu::Options().withTargetComponent (target).withMinimumWidth (menuMinimumWidth);

    // The menu returns at once and answers later, when the editor may be gone, so the callback
    // holds a SafePointer and its own copy of the ID. Dismissing the menu gives result 0.
    menu.showMenuAsync (options, [editor = juce::Component::SafePointer<QuavelAudioProcessorEditor> (this), parameterID] (int result)
    {
        if (result != initItemId || editor == nullptr)
            return;

        auto& quavel = editor->audioProcessor;
        quavel.setParameterWithGesture (parameterID, quavel.getInitValue (parameterID));
    });
}
