/*
 * Draws the bird afresh on each paint, back to front, so that later shapes cover earlier ones.
 * paint() only reads the six public animation fields and keeps nothing between calls, so a changed
 * field shows at the next repaint. Coordinates are design units times one scale, measured from the
 * body's centre or, for the head's parts, from the head's centre, so that these move as one.
 */
#include "BirdComponent.h"

namespace
{
namespace colours
{
const juce::Colour legs        { 0xffe8862a };
// paint() takes one entry per feather, with indices 0 to 2, so this list may not be shorter than
// its loop.
const juce::Colour tail[]      { juce::Colour (0xff19c2a2), juce::Colour (0xff2a9df4), juce::Colour (0xffb44df4) };
const juce::Colour bodyLight   { 0xffffd23a };
const juce::Colour bodyDark    { 0xffff9e2a };
const juce::Colour outline     { 0xffd97a10 };
const juce::Colour belly       { 0xfffff0c2 };
const juce::Colour wing        { 0xffff7f2a };
const juce::Colour wingOutline { 0xffd95f10 };
const juce::Colour head        { 0xffffc93a };
const juce::Colour crest       { 0xff19c2a2 };
const juce::Colour beakUpper   { 0xffe8542a };
const juce::Colour beakLower   { 0xffc23e1a };
const juce::Colour note        { 0xff0a5c50 };
const juce::Colour cheek       { 0x66ff5f7a };
const juce::Colour eyeOutline  { 0xff3a2a10 };
const juce::Colour pupil       { 0xff1a120a };
}

constexpr float noteThreshold = 0.05f;

juce::Path triangle (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path path;
    path.addTriangle (a, b, c);
    return path;
}
} // namespace

void BirdComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // One design unit in pixels. The drawing is laid out on a 340-unit square and follows the
    // shorter side, which keeps its proportions: 450 x 470 gives 450 / 340 = 1.32.
    const auto e = juce::jmin (w, h) / 340.0f;
    const auto cx = w * 0.5f;
    const auto cy = h * 0.5f + 30.0f;
    const auto beatY = beat * 8.0f * e;
    const auto bobX = bob * 6.0f * e;
    // Vertical stretch of body and belly. With amount 1 and beat 1 it is 1.05: the body's top goes
    // from 55 to 57.75 units above cy and its bottom from 80 to 84 below.
    const auto t = 1.0f + amount * beat * 0.05f;

    // Legs and feet.
    g.setColour (colours::legs);
    // Only the foot ends carry bobX, so the legs tilt from fixed hips; the feet below use the same
    // offset to stay joined.
    g.drawLine (cx - 22.0f * e, cy + 70.0f * e, cx - 28.0f * e + bobX, cy + 105.0f * e, 5.0f * e);
    g.drawLine (cx + 20.0f * e, cy + 70.0f * e, cx + 30.0f * e + bobX, cy + 105.0f * e, 5.0f * e);
    g.drawLine (cx - 44.0f * e + bobX, cy + 105.0f * e, cx - 12.0f * e + bobX, cy + 105.0f * e, 5.0f * e);
    g.drawLine (cx + 14.0f * e + bobX, cy + 105.0f * e, cx + 46.0f * e + bobX, cy + 105.0f * e, 5.0f * e);

    // Tail: three feathers fanned out behind the body.
    for (int i = 0; i < 3; ++i)
    {
        const auto u = (58.0f - 8.0f * (float) i) * e;
        juce::Path feather;
        feather.addEllipse (-u, -9.0f * e, 2.0f * u, 18.0f * e);
        g.setColour (colours::tail[i].withAlpha (0.9f));
        // The feather is built around the origin so that it turns about its own centre before it
        // is moved into place.
        g.fillPath (feather, juce::AffineTransform::rotation (2.6f + 0.35f * (float) i + 0.12f * bob)
                                 .translated (cx - 78.0f * e, cy + 24.0f * e));
    }

    // Body.
    juce::Path body;
    body.addEllipse (cx - 85.0f * e, cy - 55.0f * e * t, 170.0f * e, 135.0f * e * t);
    g.setGradientFill (juce::ColourGradient (colours::bodyLight, cx - 40.0f * e, cy - 50.0f * e,
                                             colours::bodyDark, cx + 60.0f * e, cy + 70.0f * e, true));
    g.fillPath (body);
    g.setColour (colours::outline);
    g.strokePath (body, juce::PathStrokeType (3.0f * e));

    // Belly.
    g.setColour (colours::belly);
    g.fillEllipse (cx - 48.0f * e, cy - 5.0f * e, 96.0f * e, 78.0f * e * t);

    // Wing, lifted by the chirp.
    const auto lift = chirp * 24.0f * e;
    juce::Path wing;
    wing.startNewSubPath (cx - 60.0f * e, cy + 5.0f * e);
    // The lift raises the first control point and the tip but not the two ends at the body, so the
    // wing stays attached.
    wing.quadraticTo (cx - 110.0f * e, cy - 30.0f * e - lift, cx - 70.0f * e, cy - 42.0f * e - lift);
    wing.quadraticTo (cx - 30.0f * e, cy - 40.0f * e, cx - 18.0f * e, cy + 2.0f * e);
    wing.closeSubPath();
    g.setColour (colours::wing);
    g.fillPath (wing);
    g.setColour (colours::wingOutline);
    g.strokePath (wing, juce::PathStrokeType (2.5f * e));

    // Head.
    const auto hx = cx + 34.0f * e + bobX;
    const auto hy = cy - 92.0f * e + beatY;
    g.setColour (colours::head);
    g.fillEllipse (hx - 62.0f * e, hy - 62.0f * e, 124.0f * e, 124.0f * e);
    g.setColour (colours::outline);
    g.drawEllipse (hx - 62.0f * e, hy - 62.0f * e, 124.0f * e, 124.0f * e, 3.0f * e);

    // Crest: three curls swaying with the LFO.
    const juce::PathStrokeType crestStroke (4.0f * e, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (colours::crest);

    for (int j = -1; j <= 1; ++j)
    {
        const auto fj = (float) j;
        juce::Path curl;
        curl.startNewSubPath (hx + 10.0f * e * fj, hy - 56.0f * e);
        curl.quadraticTo (hx + 22.0f * e * fj + 4.0f * e * std::sin (0.5f * phase + fj), hy - 88.0f * e,
                          hx + 14.0f * e * fj + (0.4f * fj + 0.2f * bob) * 10.0f * e, hy - 96.0f * e);
        g.strokePath (curl, crestStroke);
    }

    // Eyes.
    drawEye (g, hx - 26.0f * e, hy - 12.0f * e, 30.0f * e, phase);
    // The second pupil starts 1.1 radians on and turns the other way, 1.3 times as fast.
    drawEye (g, hx + 26.0f * e, hy - 16.0f * e, 22.0f * e, 1.1f - 1.3f * phase);

    // Beak, gaping with the wobble.
    const auto bx = hx + 0.72f * 62.0f * e;
    const auto by = hy + 16.0f * e;
    // Half the gape at the base: 2 units at wobble 0, so the beak keeps a slit open, and 24 at
    // wobble 1. The tips take only 0.3 of it.
    const auto o = (2.0f + 22.0f * wobble) * e;
    g.setColour (colours::beakUpper);
    g.fillPath (triangle ({ bx - 6.0f * e, by - o }, { bx + 46.0f * e, by - 0.3f * o - 4.0f * e }, { bx - 4.0f * e, by - o - 14.0f * e }));
    g.setColour (colours::beakLower);
    g.fillPath (triangle ({ bx - 6.0f * e, by + o }, { bx + 38.0f * e, by + 0.3f * o + 3.0f * e }, { bx - 4.0f * e, by + o + 11.0f * e }));

    // Music note while a chirp sounds.
    if (chirp > noteThreshold)
    {
        const auto nx = bx + 56.0f * e;
        const auto ny = by - 30.0f * e - 20.0f * e * chirp;
        g.setColour (colours::note.withAlpha (chirp));
        g.fillEllipse (nx - 6.0f * e, ny, 12.0f * e, 9.0f * e);
        g.drawLine (nx + 5.0f * e, ny + 4.0f * e, nx + 5.0f * e, ny - 22.0f * e, 3.0f * e);
        g.drawLine (nx + 5.0f * e, ny - 22.0f * e, nx + 16.0f * e, ny - 18.0f * e, 3.0f * e);
    }

    // Cheek.
    g.setColour (colours::cheek);
    g.fillEllipse (hx - 6.0f * e, hy + 22.0f * e, 20.0f * e, 12.0f * e);
}

void BirdComponent::drawEye (juce::Graphics& g, float x, float y, float r, float pupilAngle)
{
    g.setColour (juce::Colours::white);
    g.fillEllipse (x - r, y - r, 2.0f * r, 2.0f * r);
    g.setColour (colours::eyeOutline);
    g.drawEllipse (x - r, y - r, 2.0f * r, 2.0f * r, 0.14f * r);

    // The pupil's centre circles at 0.48 r and its radius is 0.42 r, so it reaches 0.90 r. The
    // outline's inner edge lies at 0.93 r, which keeps the pupil inside at every angle.
    const auto px = x + std::cos (pupilAngle) * 0.48f * r;
    const auto py = y + std::sin (pupilAngle) * 0.48f * r;
    const auto q = 0.42f * r;
    g.setColour (colours::pupil);
    g.fillEllipse (px - q, py - q, 2.0f * q, 2.0f * q);

    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.fillEllipse (px - 0.35f * q, py - 0.6f * q, 0.55f * q, 0.45f * q);
}
