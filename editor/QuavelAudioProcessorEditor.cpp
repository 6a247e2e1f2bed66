/*
 * Builds the plug-in's window and binds it to the processor. The constructor styles the controls,
 * ties the knobs, speed box and bypass button to parameters through attachments, and gives the
 * other controls callbacks into the editor's preset, compare, seed and hatch methods. Attached
 * values then pass both ways by themselves, while the seed box has no attachment and relies on
 * syncSeedBox() and commitSeedText(). Setting the size comes last and makes resized() place the
 * children from its table.
 */
#include "QuavelAudioProcessorEditor.h"
#include "../processor/JuceCompat.h"

namespace
{
// resized() uses absolute positions made for this size, so a change here needs new numbers in its
// table.
constexpr int editorWidth = 850;
constexpr int editorHeight = 580;

const juce::Colour smallButtonColour    { 0xff19c2a2 };
const juce::Colour smallButtonOnColour  { 0xffe8542a };

namespace bypassColours
{
const juce::Colour off     { 0xccfff3d6 };
const juce::Colour on      { 0xffe8542a };
const juce::Colour textOff { 0xff7a4a10 };
const juce::Colour textOn  { 0xffffffff };
}

const juce::Colour hatchColour { 0xffe8542a };

namespace seedColours
{
const juce::Colour background     { 0xfffff3d6 };
const juce::Colour text           { 0xff7a4a10 };
const juce::Colour outline        { 0xffffb84d };
const juce::Colour focusedOutline { 0xffff8c1a };
}

juce::FontOptions captionFont()   { return { 12.0f, juce::Font::bold }; }
} // namespace

QuavelAudioProcessorEditor::QuavelAudioProcessorEditor (QuavelAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p)
{
    setLookAndFeel (&editorLookAndFeel);

    addAndMakeVisible (bird);
    // The bird is only a picture: clicks on it go through to the editor behind.
    bird.setInterceptsMouseClicks (false, false);

    setupKnob (quavelKnob,    quavelLabel,    "QUAVEL",   "quavel");
    setupKnob (chirpKnob,     chirpLabel,     "CHIRP",    "chirp");
    setupKnob (beakKnob,      beakLabel,      "BEAK",     "beak");
    setupKnob (flutterKnob,   flutterLabel,   "FLUTTER",  "flutter");
    setupKnob (feathersKnob,  feathersLabel,  "FEATHERS", "feathers");
    setupKnob (freeSpeedKnob, freeSpeedLabel, "FREE HZ",  "freeSpeed");

    // Speed: item i + 1 is choice i of the parameter.
    speedBox.addItemList ({ "1/1", "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T", "Free" }, 1);
    addAndMakeVisible (speedBox);
    // Made after the list is filled, because the attachment selects the current choice at once and
    // would find no item in an empty box. Choice 3, for example, shows item 4, "1/8".
    speedAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (audioProcessor.parameters, "speed", speedBox);

    speedLabel.setText ("SPEED", juce::dontSendNotification);
    speedLabel.setJustificationType (juce::Justification::centred);
    speedLabel.setFont (captionFont());
    addAndMakeVisible (speedLabel);

    // Preset bar.
    presetCombo.setTextWhenNothingSelected ("PRESETS");
    // This callback and those below hold a bare this. It lasts as long as they do, because the
    // controls are members of the editor.
    presetCombo.onChange = [this] { loadSelectedPreset(); };
    addAndMakeVisible (presetCombo);

    styleSmallButton (saveButton, "SAVE");
    saveButton.onClick = [this] { showSavePresetDialog(); };

    styleSmallButton (deleteButton, "DEL");
    deleteButton.setTooltip ("Delete the selected preset (your presets only - factory bank is protected)");
    deleteButton.setEnabled (false);
    deleteButton.onClick = [this] { showDeletePresetDialog(); };

    // Compare.
    styleSmallButton (abButton, "A");
    styleSmallButton (copyButton, "COPY");
    abButton.setTooltip ("A/B compare: flip between two parameter snapshots");
    abButton.onClick = [this] { toggleCompareSlot(); };
    copyButton.setTooltip ("Copy current settings to the other slot");
    copyButton.onClick = [this] { copyToOtherSlot(); };

    // Bypass, bound to its parameter.
    bypassButton.setButtonText ("BYPASS");
    bypassButton.setColour (juce::TextButton::buttonColourId, bypassColours::off);
    bypassButton.setColour (juce::TextButton::buttonOnColourId, bypassColours::on);
    bypassButton.setColour (juce::TextButton::textColourOffId, bypassColours::textOff);
    bypassButton.setColour (juce::TextButton::textColourOnId, bypassColours::textOn);
    bypassButton.setTooltip ("Bypass Quavel completely (click-free)");
    // The attachment passes on the button's toggle state, so a click has to flip that state;
    // without this line clicking would leave the parameter as it was.
    bypassButton.setClickingTogglesState (true);
    addAndMakeVisible (bypassButton);
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (audioProcessor.parameters, "bypass", bypassButton);

    // Seed.
    seedBox.setColour (juce::TextEditor::backgroundColourId, seedColours::background);
    seedBox.setColour (juce::TextEditor::textColourId, seedColours::text);
    seedBox.setColour (juce::TextEditor::outlineColourId, seedColours::outline);
    seedBox.setColour (juce::TextEditor::focusedOutlineColourId, seedColours::focusedOutline);
    seedBox.setColour (juce::TextEditor::highlightedTextColourId, seedColours::text);
    // Limits typing to five digits, so 99999 is the largest entry. An empty box and leading zeros
    // still get through, and commitSeedText() has to cope with both.
    seedBox.setInputRestrictions (5, "0123456789");
    seedBox.setJustification (juce::Justification::centred);
    seedBox.setFont (juce::FontOptions (15.0f, juce::Font::bold));
    syncSeedBox();
    seedBox.onReturnKey = [this] { commitSeedText(); };
    // Leaving the box commits as well, so text entered with Return is committed a second time when
    // the focus goes.
    seedBox.onFocusLost = [this] { commitSeedText(); };
    addAndMakeVisible (seedBox);

    seedLabel.setText ("SEED", juce::dontSendNotification);
    seedLabel.setJustificationType (juce::Justification::centred);
    seedLabel.setFont (juce::FontOptions (11.0f, juce::Font::bold));
    addAndMakeVisible (seedLabel);

    // Hatch and its history.
    hatchButton.setColour (juce::TextButton::buttonColourId, hatchColour);
    hatchButton.onClick = [this] { hatchBird(); };
    addAndMakeVisible (hatchButton);

    styleSmallButton (backButton, "<");
    styleSmallButton (forwardButton, ">");
    backButton.setTooltip ("Back to the previous bird (hatch history)");
    backButton.onClick = [this] { hatchHistoryBack(); };
    forwardButton.setTooltip ("Forward again (redo hatch)");
    forwardButton.onClick = [this] { hatchHistoryForward(); };

    updateHistoryButtons();

    generateFeathers();

    // The order counts: the factory presets are installed before the list is built, and the combo
    // can only show an entry that the list already holds.
    audioProcessor.installFactoryPresets();
    refreshPresetList();
    syncPresetCombo();

    installKnobMenus();

    startTimerHz (displayRateHz);

    setSize (editorWidth, editorHeight);
}

QuavelAudioProcessorEditor::~QuavelAudioProcessorEditor()
{
    // editorLookAndFeel is a member and is destroyed before the Component base class, so the base
    // has to let go of it here, while it still exists.
    setLookAndFeel (nullptr);
}

//==============================================================================
void QuavelAudioProcessorEditor::setupKnob (juce::Slider& knob, juce::Label& caption, const juce::String& text, const char* parameterID)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addAndMakeVisible (knob);
    knobAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (audioProcessor.parameters, parameterID, knob));

    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (captionFont());
    addAndMakeVisible (caption);
}

// Also adds the button to the editor, so callers need no addAndMakeVisible() of their own. Text is
// white in both states; only the background shows that a button is on.
void QuavelAudioProcessorEditor::styleSmallButton (juce::TextButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.setColour (juce::TextButton::buttonColourId, smallButtonColour);
    button.setColour (juce::TextButton::buttonOnColourId, smallButtonOnColour);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    addAndMakeVisible (button);
}

//==============================================================================
void QuavelAudioProcessorEditor::resized()
{
    // Fixed places in editor pixels, whatever the editor's own size.
    const std::pair<juce::Component*, juce::Rectangle<int>> layout[] = {
        { &bird,           { 10,  60,  450, 470 } },
        { &presetCombo,    { 486, 104, 158, 26 } },
        { &saveButton,     { 652, 104, 76,  26 } },
        { &deleteButton,   { 734, 104, 70,  26 } },
        { &quavelKnob,     { 494, 142, 130, 130 } },
        { &quavelLabel,    { 494, 272, 130, 16 } },
        { &speedBox,       { 654, 168, 130, 26 } },
        { &speedLabel,     { 654, 146, 130, 16 } },
        { &freeSpeedKnob,  { 682, 200, 76,  76 } },
        { &freeSpeedLabel, { 672, 274, 96,  14 } },
        { &chirpKnob,      { 488, 300, 76,  76 } },
        { &chirpLabel,     { 488, 376, 76,  14 } },
        { &beakKnob,       { 568, 300, 76,  76 } },
        { &beakLabel,      { 568, 376, 76,  14 } },
        { &flutterKnob,    { 648, 300, 76,  76 } },
        { &flutterLabel,   { 648, 376, 76,  14 } },
        { &feathersKnob,   { 728, 300, 76,  76 } },
        { &feathersLabel,  { 728, 376, 76,  14 } },
        { &seedLabel,      { 486, 420, 44,  20 } },
        { &seedBox,        { 528, 414, 80,  30 } },
        { &backButton,     { 616, 410, 34,  38 } },
        { &hatchButton,    { 654, 410, 112, 38 } },
        { &forwardButton,  { 770, 410, 34,  38 } },
        { &bypassButton,   { 486, 460, 100, 30 } },
        { &abButton,       { 596, 460, 44,  30 } },
        { &copyButton,     { 648, 460, 70,  30 } },
    };

    // Bounds are x, y, width and height. The QUAVEL knob, for example, ends at y = 142 + 130 =
    // 272, where its caption starts. A new control needs a row in the table besides
    // addAndMakeVisible(): without one it keeps its empty bounds and does not appear.
    for (const auto& [child, bounds] : layout)
        child->setBounds (bounds);
}
