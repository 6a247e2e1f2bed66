/*
 * Declares the editor, which owns its controls, the attachments that bind some of them to the
 * processor's parameters, and the state of the background and animation. The timer base is
 * private, so outside code cannot start or stop the animation. The order of the members matters,
 * because C++ destroys them in reverse.
 */
#pragma once

#include "../processor/QuavelAudioProcessor.h"
#include "BirdComponent.h"
#include "FeatherParticle.h"
#include "InitComboBox.h"
#include "InitSlider.h"
#include "QuavelLookAndFeel.h"

#include <array>
#include <memory>
#include <vector>

// The plug-in's view: a fixed 850 by 580 window with the bird, the knobs and the preset,
// compare and hatch controls, animated by a 30 Hz display timer.
class QuavelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   private juce::Timer
{
public:
    explicit QuavelAudioProcessorEditor (QuavelAudioProcessor&);
    ~QuavelAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    static constexpr int displayRateHz = 30;
    // Nominal length of a tick, derived from the rate so that the two agree. At 60 pixels per
    // second, one tick of 1 / 30 s covers 2 pixels.
    static constexpr float tickSeconds = 1.0f / (float) displayRateHz;

    void timerCallback() override;

    void setupKnob (juce::Slider& knob, juce::Label& caption, const juce::String& text, const char* parameterID);
    void styleSmallButton (juce::TextButton& button, const juce::String& text);

    // Background.
    void generateFeathers();
    void stepFeathers();

    // Preset bar.
    void refreshPresetList();
    void syncPresetCombo();
    void selectPresetEntry (int index);
    void loadSelectedPreset();
    void showSavePresetDialog();
    void savePresetDialogFinished (int result, juce::AlertWindow& dialog);
    void showDeletePresetDialog();
    void deletePresetDialogFinished (int result, const juce::File& file);

    // Compare, seed and hatch.
    void toggleCompareSlot();
    void copyToOtherSlot();
    void commitSeedText();
    void hatchBird();
    void hatchHistoryBack();
    void hatchHistoryForward();
    void updateHistoryButtons();
    void syncSeedBox();

    // INIT menus.
    void installKnobMenus();
    void showInitMenu (juce::Component* target, const juce::String& parameterID);

    //==============================================================================
    QuavelAudioProcessor& audioProcessor;
    // Declared before the controls so that it is destroyed after them, as they draw with it.
    QuavelLookAndFeel editorLookAndFeel;
    BirdComponent bird;

    InitSlider quavelKnob, chirpKnob, beakKnob, flutterKnob, feathersKnob, freeSpeedKnob;
    juce::Label quavelLabel, chirpLabel, beakLabel, flutterLabel, feathersLabel, freeSpeedLabel;
    InitComboBox speedBox;
    juce::Label speedLabel;

    juce::ComboBox presetCombo;
    juce::TextButton saveButton, deleteButton;
    juce::TextButton abButton, copyButton, bypassButton;
    juce::TextButton hatchButton { "HATCH!" }, backButton { "<" }, forwardButton { ">" };
    juce::Array<juce::File> presetFiles;
    int factoryFileCount = 0;
    juce::TextEditor seedBox;
    juce::Label seedLabel;

    // The attachments refer to the controls above and unregister from them when destroyed. They
    // must stay declared after those controls, so that they go first.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> knobAttachments;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> speedAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    std::array<FeatherParticle, 12> feathers;
    float bobAngle = 0.0f;
    float smoothedWobble = 0.0f;
    float chirpHold = 0.0f;

    // Lets this struct reach private members such as timerCallback() without making them public.
    friend struct QuavelEditorInspector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuavelAudioProcessorEditor)
};
