/*
 * Paints the editor's backdrop in layers from back to front: a vertical sky gradient, the sun,
 * grass blades, drifting feathers, the header text and the pale panel behind the controls. The
 * feathers are shared state: one method lays them out from a fixed seed, another moves them by one
 * tick, and painting only reads them. They have to be laid out before the first paint that is to
 * show them.
 */
#include "QuavelAudioProcessorEditor.h"
#include "../processor/JuceCompat.h"

namespace
{
// The feathers are laid out over the editor's fixed size.
constexpr float featherFieldWidth = 850.0f;
constexpr float featherFieldHeight = 580.0f;
constexpr juce::int64 featherSeed = 4242;
constexpr float featherSwayRate = 1.7f;
constexpr float featherWrapMargin = 20.0f;

const juce::Colour featherPalette[] { juce::Colour (0xff19c2a2), juce::Colour (0xff2a9df4), juce::Colour (0xffb44df4),
                                      juce::Colour (0xffff8c1a), juce::Colour (0xffff5f7a) };

namespace sky
{
const juce::Colour top    { 0xffffe3a3 };
const juce::Colour warm   { 0xffffc46b };
const juce::Colour sea    { 0xff5fd4c2 };
const juce::Colour bottom { 0xff8fe8d5 };
}

const juce::Colour sunGlow { 0x33ff8c1a };
const juce::Colour grass   { 0x3306604f };
const juce::Colour title   { 0xff074a3e };
const juce::Colour tagline { 0xcc074a3e };
} // namespace

//==============================================================================
void QuavelAudioProcessorEditor::generateFeathers()
{
    juce::Random random (featherSeed);

    for (auto& feather : feathers)
    {
        // All draws come from one generator in a fixed order, so each run gives the same layout.
        // Adding, removing or swapping a draw changes the values after it.
        feather.x = random.nextFloat() * featherFieldWidth;
        feather.y = random.nextFloat() * featherFieldHeight;
        feather.fallSpeed = random.nextFloat() * 14.0f + 8.0f;
        feather.swayAmount = random.nextFloat() * 24.0f + 10.0f;
        feather.phase = random.nextFloat() * 6.28f;
        feather.size = random.nextFloat() * 10.0f + 8.0f;
        // nextInt excludes its upper bound, so the index stays inside the palette even if colours
        // are added.
        const auto& colour = featherPalette[random.nextInt ((int) std::size (featherPalette))];
        feather.colour = colour.withAlpha (random.nextFloat() * 0.3f + 0.35f);
    }
}

// One display tick of fall and sway; a feather that leaves the bottom comes in again at the top.
void QuavelAudioProcessorEditor::stepFeathers()
{
    for (auto& feather : feathers)
    {
        feather.y += feather.fallSpeed * tickSeconds;
        feather.phase += featherSwayRate * tickSeconds;

        // A feather reaches at most its size, under 18, from its centre, so the 20 pixel margin
        // hides the jump at both ends. At height 580 it jumps once y passes 600, back to -20.
        if (feather.y > (float) getHeight() + featherWrapMargin)
            feather.y = -featherWrapMargin;
    }
}

//==============================================================================
void QuavelAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto right = bounds.getRight();
    const auto bottom = bounds.getBottom();

    // Sky.
    juce::ColourGradient background (sky::top, 0.0f, 0.0f, sky::bottom, 0.0f, bottom, false);
    // Stops are fractions of the height: at 580 pixels these two fall at 261 and 435.
    background.addColour (0.45, sky::warm);
    background.addColour (0.75, sky::sea);
    g.setGradientFill (background);
    g.fillAll();

    // Sun, rising over the top right corner.
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    // Both discs are centred 90 pixels in from the right edge and 50 down, so the white one shows
    // as a 20 pixel ring round the glow.
    g.fillEllipse (right - 240.0f, -100.0f, 300.0f, 300.0f);
    g.setColour (sunGlow);
    g.fillEllipse (right - 220.0f, -80.0f, 260.0f, 260.0f);

    // Grass blades rooted below the bottom edge.
    g.setColour (grass);

    for (int i = 0; i < 5; ++i)
    {
        juce::Path blade;
        // Built round the origin so that the rotation turns the blade about its own middle before
        // it is moved into place. Blade 0 leans by -0.9 radians at x 20, blade 4 by 0.5 at x 156.
        blade.addEllipse (-16.0f, -70.0f, 32.0f, 140.0f);
        g.fillPath (blade, juce::AffineTransform::rotation (0.35f * (float) i - 0.9f)
                               .translated (34.0f * (float) i + 20.0f, bottom + 30.0f));
    }

    // Feathers.
    for (const auto& feather : feathers)
    {
        const auto s = feather.size;
        // Sway shifts only the drawn position; feather.x stays the middle line, so no sideways
        // drift builds up.
        const auto fx = feather.x + std::sin (feather.phase) * feather.swayAmount;

        juce::Path body;
        body.addEllipse (-0.35f * s, -s, 0.7f * s, 2.0f * s);
        g.setColour (feather.colour);
        g.fillPath (body, juce::AffineTransform::rotation (0.8f * std::sin (0.7f * feather.phase)).translated (fx, feather.y));

        g.setColour (feather.colour.withAlpha (0.6f));
        g.drawLine (fx, feather.y - s, fx, feather.y + s, 1.2f);
    }

    // Header.
    g.setColour (title);
    g.setFont (juce::FontOptions (30.0f, juce::Font::bold));
    g.drawText ("QUAVEL", 24, 14, 240, 36, juce::Justification::left, true);

    g.setFont (juce::FontOptions (12.0f, juce::Font::bold));
    g.setColour (tagline);
    g.drawText ("DRUNK SONGBIRD PITCH WOBBLER", 26, 48, 320, 16, juce::Justification::left, true);
    g.drawText ("PELLORY", getWidth() - 190, 20, 170, 16, juce::Justification::right, true);

    // Panel behind the controls.
    const juce::Rectangle<float> panel (470.0f, 90.0f, 356.0f, 424.0f);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillRoundedRectangle (panel, 22.0f);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.drawRoundedRectangle (panel, 22.0f, 2.0f);
}
