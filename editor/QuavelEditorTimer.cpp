/*
 * Runs once per display tick, smoothing the processor's atomic display values into the bird's pose
 * before it asks for the bird and the backdrop to be repainted.
 */
#include "QuavelAudioProcessorEditor.h"

namespace
{
constexpr float wobbleSmoothing = 0.25f;
constexpr float chirpRelease = 0.86f;
constexpr float bobRate = 0.8f;
constexpr float bobWrap = 1000.0f;

float clampUnit (float v)   { return juce::jlimit (0.0f, 1.0f, v); }
} // namespace

// Turns the engine's display values into the bird's animation, then moves the feathers.
void QuavelAudioProcessorEditor::timerCallback()
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;

    bird.phase = audioProcessor.displayLfoPhase.load() * twoPi;

    // Closes a quarter of the gap each tick: from 0 towards 1 it goes 0.25, then 0.4375.
    smoothedWobble += (std::abs (audioProcessor.displayModulation.load()) - smoothedWobble) * wobbleSmoothing;
    bird.wobble = clampUnit (smoothedWobble);

    bird.beat = std::sin (audioProcessor.displayBeatPhase.load() * twoPi);

    // Rises at once with a louder chirp, then decays by 14 percent a tick: 1, 0.86, 0.74.
    chirpHold = juce::jmax (chirpHold * chirpRelease, audioProcessor.displayChirpLevel.load());
    bird.chirp = clampUnit (chirpHold);

    bobAngle += bobRate * tickSeconds;

    if (bobAngle > bobWrap)
        bobAngle -= bobWrap;

    bird.bob = std::sin (bobAngle);

    bird.amount = (float) quavelKnob.getValue();

    abButton.setButtonText (audioProcessor.showingSlotB ? "B" : "A");

    stepFeathers();

    bird.repaint();
    repaint();
}
