/*
 * Recolours JUCE's dark scheme from a table and draws rotary sliders as glossy round knobs. The
 * constructor applies the table once, so widgets using this look pick their colours up by id. The
 * knob drawing takes its own colours from constants instead, and works from one centre, radius and
 * angle shared by the body, arcs and pointer.
 */
#include "QuavelLookAndFeel.h"

namespace
{
// Pairs a JUCE colour id with its value as 0xAARRGGBB; a leading 00 makes the colour fully
// transparent.
struct ColourEntry
{
    int colourId;
    juce::uint32 argb;
};

// Set in this order over the base's dark scheme.
const ColourEntry colourTable[] = {
    { juce::Slider::rotarySliderFillColourId,            0xffff8c1a },
    { juce::Slider::rotarySliderOutlineColourId,         0xffffe0b3 },
    { juce::Slider::thumbColourId,                       0xffff5f2a },
    { juce::Slider::textBoxTextColourId,                 0xff5a3a10 },
    { juce::Slider::textBoxOutlineColourId,              0x00000000 },
    { juce::Label::textColourId,                         0xff0a5c50 },
    { juce::ComboBox::backgroundColourId,                0xfffff3d6 },
    { juce::ComboBox::textColourId,                      0xff7a4a10 },
    { juce::ComboBox::outlineColourId,                   0xffffb84d },
    { juce::ComboBox::arrowColourId,                     0xffff8c1a },
    { juce::PopupMenu::backgroundColourId,               0xfffff7e6 },
    { juce::PopupMenu::textColourId,                     0xff7a4a10 },
    { juce::PopupMenu::highlightedBackgroundColourId,    0xffffd280 },
    { juce::PopupMenu::highlightedTextColourId,          0xff4a2a00 },
    { juce::TextEditor::backgroundColourId,              0xfffff3d6 },
    { juce::TextEditor::textColourId,                    0xff7a4a10 },
    { juce::TextEditor::outlineColourId,                 0xffffb84d },
    { juce::TextEditor::focusedOutlineColourId,          0xffff8c1a },
    { juce::TextButton::buttonColourId,                  0xff19c2a2 },
    { juce::TextButton::textColourOffId,                 0xffffffff },
};

namespace knob
{
const juce::Colour bodyLight { 0xffffd280 };
const juce::Colour bodyDark  { 0xffff9e2a };
const juce::Colour track     { 0x55ffffff };
const juce::Colour value     { 0xffe8542a };
const juce::Colour pointer   { 0xffe8542a };
// The margin and the arc thickness are in pixels, while arcRadius and pointerDistance are
// fractions of the knob's radius and scale with it.
constexpr float margin = 4.0f;
constexpr float arcRadius = 0.86f;
constexpr float arcThickness = 3.5f;
constexpr float pointerDistance = 0.6f;
}
} // namespace

QuavelLookAndFeel::QuavelLookAndFeel()
{
    for (const auto& entry : colourTable)
        setColour (entry.colourId, juce::Colour (entry.argb));
}

QuavelLookAndFeel::~QuavelLookAndFeel() = default;

void QuavelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider&)
{
    // Geometry: the area less the margin, a round knob of its smaller side.
    const juce::Rectangle<float> area ((float) x + knob::margin, (float) y + knob::margin,
                                       juce::jmax ((float) width - 2.0f * knob::margin, 0.0f),
                                       juce::jmax ((float) height - 2.0f * knob::margin, 0.0f));
    const auto cx = area.getCentreX();
    const auto cy = area.getCentreY();
    // A 60 by 80 area leaves 52 by 72 inside the margins, so r is 26. Below 8 pixels the clamp
    // above gives 0 instead of a negative size.
    const auto r = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    // Position 0 gives the start angle, 1 the end angle and 0.5 the middle of the sweep.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // Body.
    g.setGradientFill (juce::ColourGradient (knob::bodyLight, cx - 0.4f * r, cy - 0.6f * r,
                                             knob::bodyDark, cx + 0.5f * r, cy + 0.7f * r, true));
    g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);

    // Gloss.
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    // Sits up and to the left, on the side where the body's radial gradient is lightest.
    g.fillEllipse (cx - 0.55f * r, cy - 0.75f * r, 0.8f * r, 0.5f * r);

    // Track, then the value arc over it.
    const juce::PathStrokeType arcStroke (knob::arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    // Drawn over the whole sweep, so the part beyond the current value stays visible as the pale
    // track.
    track.addCentredArc (cx, cy, knob::arcRadius * r, knob::arcRadius * r, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (knob::track);
    g.strokePath (track, arcStroke);

    juce::Path value;
    // Shares the track's centre, radius and start angle, so it covers the track exactly up to the
    // current position.
    value.addCentredArc (cx, cy, knob::arcRadius * r, knob::arcRadius * r, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (knob::value);
    g.strokePath (value, arcStroke);

    // Pointer: fixed pixel sizes, whatever the knob's size.
    const auto px = cx + std::sin (angle) * knob::pointerDistance * r;
    // Angles run clockwise from straight up and y grows downwards, hence sin for x and a
    // subtracted cos for y. At angle 0 with r 50 the pointer sits 30 pixels above the centre.
    const auto py = cy - std::cos (angle) * knob::pointerDistance * r;
    g.setColour (juce::Colours::white);
    g.fillEllipse (px - 5.0f, py - 5.0f, 10.0f, 10.0f);
    g.setColour (knob::pointer);
    // The 6 pixel dot over the 10 pixel disc leaves a white rim 2 pixels wide.
    g.fillEllipse (px - 3.0f, py - 3.0f, 6.0f, 6.0f);
}
