/*
 * Checks the drifting feathers and the painted background against numbers worked out by hand. The
 * feather tests pin the seeded start values and move the feathers one tick at a time, writing
 * straight into the editor's own feathers. The paint tests take a snapshot and compare single
 * pixels with colours rebuilt layer by layer from the sky upwards. They clear the feathers away
 * before the snapshot, because one lying over a sampled pixel would change its colour.
 */
#include "QuavelTestFixture.h"

#include <cmath>

namespace
{
// Answers the palette position of a colour whatever its alpha, or -1 for a colour outside the
// palette. The alpha is set to 255 first because the feathers are translucent and the table holds
// opaque values.
int paletteIndex (juce::Colour colour)
{
    const juce::uint32 palette[] { 0xff19c2a2, 0xff2a9df4, 0xffb44df4, 0xffff8c1a, 0xffff5f7a };

    for (int i = 0; i < 5; ++i)
        if (colour.withAlpha ((juce::uint8) 255).getARGB() == palette[i])
            return i;

    return -1;
}

// The tolerance is inclusive and applies to each channel on its own; alpha is not compared.
bool near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

// Colour a over b with a's alpha.
juce::Colour over (juce::Colour a, juce::Colour b)
{
    // JUCE's call is made on the background. In nested uses the innermost pair is painted first
    // and the outermost colour last.
    return b.overlaidWith (a);
}

// The sky of a 580 px high editor at a height: the two stops around its proportion, mixed
// linearly.
juce::Colour skyAt (int y)
{
    const juce::Colour top { 0xffffe3a3 }, warm { 0xffffc46b }, sea { 0xff5fd4c2 }, bottom { 0xff8fe8d5 };
    // Measures at the pixel's middle. Row 261 gives 261.5 / 580 = 0.4509, just past the warm stop,
    // and row 435 gives 0.7509, just past the sea stop, so both fall into the next stretch of the
    // gradient.
    const auto p = ((float) y + 0.5f) / 580.0f;

    if (p < 0.45f)
        return top.interpolatedWith (warm, p / 0.45f);

    if (p < 0.75f)
        return warm.interpolatedWith (sea, (p - 0.45f) / 0.3f);

    return sea.interpolatedWith (bottom, (p - 0.75f) / 0.25f);
}

void hideFeathers (QuavelEditorInspector& inspect)
{
    // Sizes stay below 18, so a feather at -100 lies wholly above the visible area. The other
    // fields keep their values.
    for (auto& feather : inspect.feathers())
        feather.y = -100.0f;
}
} // namespace

//==============================================================================
TEST_F (EditorTest, FeathersComeFromTheFixedSeed)
{
    const auto& feathers = inspectEditor->feathers();

    // Exact values for the first two feathers catch a changed seed or a changed order of draws,
    // which the range checks further down would let through.
    const auto& first = feathers[0];
    EXPECT_NEAR (first.x, 323.00f, 0.01f);
    EXPECT_NEAR (first.y, 444.46f, 0.01f);
    EXPECT_NEAR (first.fallSpeed, 19.68f, 0.01f);
    EXPECT_NEAR (first.swayAmount, 32.40f, 0.01f);
    EXPECT_NEAR (first.phase, 1.023f, 0.001f);
    EXPECT_NEAR (first.size, 11.73f, 0.01f);
    EXPECT_EQ (paletteIndex (first.colour), 3);
    // Alpha is held in 8 bits, so one step is 1/255, about 0.004; the tolerance is just wider than
    // that.
    EXPECT_NEAR (first.colour.getFloatAlpha(), 0.624f, 0.005f);

    EXPECT_NEAR (feathers[1].x, 79.29f, 0.01f);
    EXPECT_NEAR (feathers[1].y, 444.76f, 0.01f);
    EXPECT_EQ (paletteIndex (feathers[1].colour), 1);

    for (const auto& f : feathers)
    {
        EXPECT_TRUE (f.x >= 0.0f && f.x < 850.0f && f.y >= 0.0f && f.y < 580.0f);
        EXPECT_TRUE (f.fallSpeed >= 8.0f && f.fallSpeed < 22.0f);
        EXPECT_TRUE (f.swayAmount >= 10.0f && f.swayAmount < 34.0f);
        EXPECT_TRUE (f.phase >= 0.0f && f.phase < 6.28f);
        EXPECT_TRUE (f.size >= 8.0f && f.size < 18.0f);
        EXPECT_NE (paletteIndex (f.colour), -1);
        EXPECT_TRUE (f.colour.getFloatAlpha() >= 0.34f && f.colour.getFloatAlpha() <= 0.66f);
    }
}

TEST_F (EditorTest, EveryOpeningStartsWithTheSameFeathers)
{
    inspectEditor->tick();
    // This is a copy, not a reference: closing the editor below ends the life of the feathers it
    // was taken from.
    const auto moved = inspectEditor->feathers();

    closeEditor();
    openEditor();
    const auto second = inspectEditor->feathers();

    // The other editor's first feather had moved; this one starts again.
    EXPECT_NE (moved[0].y, second[0].y);
    EXPECT_NEAR (second[0].y, 444.46f, 0.01f);

    // A second editor on the same processor, open beside the first. Its feathers must match
    // exactly, so the random sequence can't be shared between editors or carry on from one to the
    // next.
    QuavelAudioProcessorEditor other (*processor);
    QuavelEditorInspector inspectOther (other);

    for (size_t i = 0; i < second.size(); ++i)
    {
        const auto& a = second[i];
        const auto& b = inspectOther.feathers()[i];
        EXPECT_EQ (a.x, b.x) << i;
        EXPECT_EQ (a.y, b.y) << i;
        EXPECT_EQ (a.fallSpeed, b.fallSpeed) << i;
        EXPECT_EQ (a.swayAmount, b.swayAmount) << i;
        EXPECT_EQ (a.phase, b.phase) << i;
        EXPECT_EQ (a.size, b.size) << i;
        EXPECT_EQ (a.colour, b.colour) << i;
    }
}

TEST_F (EditorTest, FeathersFallSwayAndWrapPastTheBottom)
{
    // dt is 1/30 s as a float; the sway phase grows by 1.7 dt.
    const auto dt = 1.0f / 30.0f;

    // A feather wraps to -20 once it is more than 20 px below the bottom edge. At 580 px high the
    // limit is 600: 599.9 + 8/30 = 600.17 wraps, while 590 + 22/30 = 590.73 falls on. At 400 px
    // high it is 420, and 419.5 + 20/30 = 420.17 wraps.
    const struct { int height; float y, fallSpeed; float expectedY; } cases[] {
        { 580, 100.0f, 15.0f, 100.0f + 15.0f * dt },
        { 580, 599.0f, 8.0f,  599.0f + 8.0f * dt },   // 599.27: not past 600 yet
        { 580, 599.9f, 8.0f,  -20.0f },
        { 580, 590.0f, 22.0f, 590.0f + 22.0f * dt },
        { 400, 419.5f, 20.0f, -20.0f },                  // the wrap follows the current height
        { 400, 500.0f, 8.0f,  -20.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " px high, y " + juce::String (c.y));
        editor->setSize (850, c.height);
        // A reference into the editor's own feathers, so the values set here are the ones the tick
        // moves. x and phase are copied before the tick for the comparison after it.
        auto& feather = inspectEditor->feathers()[5];
        feather.y = c.y;
        feather.fallSpeed = c.fallSpeed;
        const auto x = feather.x;
        const auto phase = feather.phase;

        inspectEditor->tick();

        EXPECT_FLOAT_EQ (feather.y, c.expectedY);
        // The sway is not added to x; a tick advances the phase alone, so a feather can't drift
        // sideways over time.
        EXPECT_EQ (feather.x, x);
        EXPECT_EQ (feather.phase, phase + 1.7f * dt);
    }
}

//==============================================================================
// The background's colours, read from a snapshot with the feathers moved out of sight.
TEST_F (EditorTest, PaintsSkyPanelAndHeader)
{
    hideFeathers (*inspectEditor);
    // At scale 1 a pixel of the image is a pixel of the editor, so the coordinates below can be
    // used as they are.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto white = juce::Colours::white;
    const auto sky = skyAt;

    // Each expected colour repeats the paint order. The rim, for example, is the sky, then white
    // at 0.35 for the panel, then white at 0.5 for the line on top.
    const struct { const char* what; juce::Point<int> at; juce::Colour expected; } cases[] {
        { "sky, top left",            { 3, 2 },     sky (2) },
        { "sky, at the warm stop",    { 465, 261 }, sky (261) },
        { "sky, at the sea stop",     { 465, 435 }, sky (435) },
        { "sky, bottom right",        { 845, 577 }, sky (577) },
        { "sun over the sky",         { 700, 5 },   over (juce::Colour (0x33ff8c1a), over (white.withAlpha (0.25f), sky (5))) },
        { "panel over the sky",       { 478, 295 }, over (white.withAlpha (0.35f), sky (295)) },
        { "panel's rim",              { 470, 300 }, over (white.withAlpha (0.5f), over (white.withAlpha (0.35f), sky (300))) },
        { "a grass blade",            { 30, 575 },  over (juce::Colour (0x3306604f), sky (575)) },
    };

    for (const auto& c : cases)
    {
        const auto actual = image.getPixelAt (c.at.x, c.at.y);
        EXPECT_TRUE (near (actual, c.expected, 3))
            << c.what << " at " << c.at.toString() << ": " << actual.toDisplayString (true) << ", expected " << c.expected.toDisplayString (true);
    }

    // The header texts draw in their colours somewhere in their boxes.
    const auto hasInk = [&] (juce::Rectangle<int> box, juce::Colour ink)
    {
        // Where the glyphs fall depends on the font, so one pixel close to the ink colour anywhere
        // in the box is enough.
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                if (near (image.getPixelAt (x, y), ink, 12))
                    return true;
        return false;
    };

    EXPECT_TRUE (hasInk ({ 24, 14, 240, 36 }, juce::Colour (0xff074a3e))) << "title";
    // The ink is translucent, so it is mixed with the sky at the middle row of the 16 px box: 48 +
    // 8 = 56 here and 20 + 8 = 28 for the credit. The sky changes so little within 8 rows that the
    // tolerance of 12 covers it.
    EXPECT_TRUE (hasInk ({ 26, 48, 320, 16 }, over (juce::Colour (0xcc074a3e), sky (56)))) << "tagline";
    EXPECT_TRUE (hasInk ({ 850 - 190, 20, 170, 16 }, over (juce::Colour (0xcc074a3e), sky (28)))) << "credit";
}

TEST_F (EditorTest, FeathersDrawOverTheSkyButUnderThePanel)
{
    auto& feathers = inspectEditor->feathers();
    // This has to come before the two feathers are placed, or it would move them out of sight as
    // well.
    hideFeathers (*inspectEditor);

    // One large upright feather at rest (phase 0), one under the panel.
    feathers[0] = { 465.0f, 200.0f, 8.0f, 10.0f, 0.0f, 18.0f, juce::Colour (0xffb44df4).withAlpha (0.6f) };
    feathers[1] = { 478.0f, 295.0f, 8.0f, 10.0f, 0.0f, 18.0f, juce::Colour (0xff19c2a2).withAlpha (0.6f) };

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    const auto body = over (feathers[0].colour, skyAt (210));
    EXPECT_TRUE (near (image.getPixelAt (462, 210), body, 4)) << image.getPixelAt (462, 210).toDisplayString (true);

    // The feather goes on the sky first and the panel's white on top. In the opposite order red
    // would come out about 48 lower, far outside the tolerance of 4.
    const auto underPanel = over (juce::Colours::white.withAlpha (0.35f), over (feathers[1].colour, skyAt (305)));
    EXPECT_TRUE (near (image.getPixelAt (475, 305), underPanel, 4)) << image.getPixelAt (475, 305).toDisplayString (true);
}
