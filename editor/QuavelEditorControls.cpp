/*
 * Carries the editor's button and seed box actions to the processor and brings the widgets into
 * line with the result. Handlers that switch slot or step through the history change the processor
 * first and reread it afterwards, so the widgets show the new state. Typed and hatched seeds go
 * both to the parameter and to a pending reseed value.
 */
#include "QuavelAudioProcessorEditor.h"

namespace
{
const juce::Colour seedTextColour { 0xff7a4a10 };
constexpr float unavailableAlpha = 0.4f;
constexpr int maxSeed = 99999;

void showAvailable (juce::Button& button, bool available)
{
    button.setEnabled (available);
    button.setAlpha (available ? 1.0f : unavailableAlpha);
}
} // namespace

//==============================================================================
void QuavelAudioProcessorEditor::syncSeedBox()
{
    // Passing false keeps this refresh from sending a text change message as typing would.
    seedBox.setText (juce::String ((int) audioProcessor.parameters.getRawParameterValue ("seed")->load()), false);
    seedBox.applyColourToAllText (seedTextColour, true);
}

void QuavelAudioProcessorEditor::updateHistoryButtons()
{
    showAvailable (backButton, ! audioProcessor.backHistory.empty());
    showAvailable (forwardButton, ! audioProcessor.forwardHistory.empty());
}

//==============================================================================
void QuavelAudioProcessorEditor::toggleCompareSlot()
{
    audioProcessor.toggleAB();
    abButton.setButtonText (audioProcessor.showingSlotB ? "B" : "A");
    syncSeedBox();
}

void QuavelAudioProcessorEditor::copyToOtherSlot()
{
    audioProcessor.copyStateToOtherSlot();
}

// The typed seed, clamped, becomes the parameter and the engine's next reseed.
void QuavelAudioProcessorEditor::commitSeedText()
{
    // Text that doesn't start with a number reads as 0; -5 also becomes 0, and 123456 becomes
    // 99999.
    const auto seed = juce::jlimit (0, maxSeed, seedBox.getText().getIntValue());
    audioProcessor.setParameterWithGesture ("seed", (float) seed);
    seedBox.setText (juce::String (seed), false);
    audioProcessor.pendingReseed.store (seed);
}

// A new random bird: every sound parameter drawn afresh, then a new seed.
void QuavelAudioProcessorEditor::hatchBird()
{
    // Has to run before the first new value is set, while the processor still holds the old bird.
    audioProcessor.pushHatchHistory();

    auto& random = juce::Random::getSystemRandom();
    const auto setParameterWithGesture = [this] (const char* id, float value)
    {
        audioProcessor.setParameterWithGesture (id, value);
    };

    // quavel, chirp and feathers have floors of 0.25, 0.1 and 0.35, while beak and flutter may
    // fall to 0.
    setParameterWithGesture ("quavel", random.nextFloat() * 0.75f + 0.25f);
    setParameterWithGesture ("chirp", random.nextFloat() * 0.9f + 0.1f);
    setParameterWithGesture ("beak", random.nextFloat());
    setParameterWithGesture ("flutter", random.nextFloat());
    setParameterWithGesture ("feathers", random.nextFloat() * 0.65f + 0.35f);

    constexpr int freeSpeedChoice = 7;
    // Gives 0 to 7. Only on 7 is freeSpeed redrawn, from 0.5 up to 10; otherwise it keeps its old
    // value.
    const auto speed = random.nextInt (8);
    setParameterWithGesture ("speed", (float) speed);

    if (speed == freeSpeedChoice)
        setParameterWithGesture ("freeSpeed", random.nextFloat() * 9.5f + 0.5f);

    const auto seed = random.nextInt (maxSeed + 1);
    seedBox.setText (juce::String (seed), false);
    setParameterWithGesture ("seed", (float) seed);
    audioProcessor.pendingReseed.store (seed);

    // The name is removed first because syncPresetCombo reads it, and shows no preset once it is
    // gone.
    audioProcessor.parameters.state.removeProperty ("presetName", nullptr);
    syncPresetCombo();
    // Comes after the last parameter change, so the snapshot sees the whole new bird.
    audioProcessor.snapshotInitValues();
    updateHistoryButtons();
}

void QuavelAudioProcessorEditor::hatchHistoryBack()
{
    audioProcessor.historyBack();
    syncSeedBox();
    syncPresetCombo();
    updateHistoryButtons();
}

void QuavelAudioProcessorEditor::hatchHistoryForward()
{
    audioProcessor.historyForward();
    syncSeedBox();
    syncPresetCombo();
    updateHistoryButtons();
}
