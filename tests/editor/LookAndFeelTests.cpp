/*
 * Checks the look-and-feel in two ways: by looking up its colours, and by drawing knobs into an
 * empty image and reading pixels back. The geometry tests compute points from a centre, an angle
 * and a distance, then ask whether the colour there matches. Angles run clockwise from twelve
 * o'clock in radians, as JUCE's rotary sliders use them. The editor tests add which controls take
 * the shared colours and which set their own.
 */
#include "QuavelTestFixture.h"

#include <cmath>

namespace
{
// 1.2 pi is 216 degrees and 2.8 pi is 504, that is 144 degrees after a full turn. The sweep is 288
// degrees, with the gap at the bottom.
constexpr float startAngle = 1.2f * juce::MathConstants<float>::pi;
constexpr float endAngle = 2.8f * juce::MathConstants<float>::pi;

const juce::Colour valueColour { 0xffe8542a };

// One knob drawn into a transparent image of its own.
juce::Image drawKnob (juce::Rectangle<int> area, float position, juce::Point<int> imageSize,
                      float start = startAngle, float end = endAngle)
{
    QuavelLookAndFeel lookAndFeel;
    juce::Slider slider;
    // The image starts cleared, so alpha above 0 means something was drawn. The software type
    // keeps the pixels independent of the platform's own renderer.
    juce::Image image (juce::Image::ARGB, imageSize.x, imageSize.y, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    lookAndFeel.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), position, start, end, slider);
    return image;
}

juce::Colour pixel (const juce::Image& image, juce::Point<float> p)
{
    // Floor differs from a plain cast below zero: -0.5 becomes -1, outside the image, where a cast
    // would read column 0.
    return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
}

// Each channel may differ by the tolerance, alpha included, so a transparent pixel does not match
// an opaque colour. The channels are promoted to int, so the differences can go negative before
// abs.
bool near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
        && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

// The point at a knob angle (clockwise from twelve o'clock) and distance from a centre.
juce::Point<float> atAngle (juce::Point<float> centre, float angle, float distance)
{
    // Y grows downwards, hence the minus: angle 0 lies straight above the centre and pi / 2 to its
    // right.
    return { centre.x + std::sin (angle) * distance, centre.y - std::cos (angle) * distance };
}
} // namespace

//==============================================================================
TEST (QuavelLookAndFeel, SetsTheTwentyColoursOverTheDarkScheme)
{
    // The zero entry has alpha 0, so the slider's text box gets no visible outline.
    const std::pair<int, juce::uint32> table[] {
        { juce::Slider::rotarySliderFillColourId,         0xffff8c1a },
        { juce::Slider::rotarySliderOutlineColourId,      0xffffe0b3 },
        { juce::Slider::thumbColourId,                    0xffff5f2a },
        { juce::Slider::textBoxTextColourId,              0xff5a3a10 },
        { juce::Slider::textBoxOutlineColourId,           0x00000000 },
        { juce::Label::textColourId,                      0xff0a5c50 },
        { juce::ComboBox::backgroundColourId,             0xfffff3d6 },
        { juce::ComboBox::textColourId,                   0xff7a4a10 },
        { juce::ComboBox::outlineColourId,                0xffffb84d },
        { juce::ComboBox::arrowColourId,                  0xffff8c1a },
        { juce::PopupMenu::backgroundColourId,            0xfffff7e6 },
        { juce::PopupMenu::textColourId,                  0xff7a4a10 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffffd280 },
        { juce::PopupMenu::highlightedTextColourId,       0xff4a2a00 },
        { juce::TextEditor::backgroundColourId,           0xfffff3d6 },
        { juce::TextEditor::textColourId,                 0xff7a4a10 },
        { juce::TextEditor::outlineColourId,              0xffffb84d },
        { juce::TextEditor::focusedOutlineColourId,       0xffff8c1a },
        { juce::TextButton::buttonColourId,               0xff19c2a2 },
        { juce::TextButton::textColourOffId,              0xffffffff },
    };

    QuavelLookAndFeel lookAndFeel;

    for (const auto& [id, argb] : table)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << "colour id 0x" << juce::String::toHexString (id);

    // The rest of the dark scheme stays.
    juce::LookAndFeel_V4 dark;
    // The table has no entry for this id, so it must still match an untouched LookAndFeel_V4.
    EXPECT_EQ (lookAndFeel.findColour (juce::TextButton::textColourOnId), dark.findColour (juce::TextButton::textColourOnId));
}

TEST_F (EditorTest, ControlsTakeTheTableUnlessTheySetTheirOwnColour)
{
    // These lookups go through the live controls, so they also prove that the editor's
    // look-and-feel reaches them.
    EXPECT_EQ (inspectEditor->speedLabel().findColour (juce::Label::textColourId).getARGB(), 0xff0a5c50u);
    EXPECT_EQ (inspectEditor->speedBox().findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xfffff3d6u);
    EXPECT_EQ (inspectEditor->hatchButton().findColour (juce::TextButton::textColourOffId).getARGB(), 0xffffffffu);

    // Their own colours win, for them only.
    EXPECT_EQ (inspectEditor->hatchButton().findColour (juce::TextButton::buttonColourId).getARGB(), 0xffe8542au);
    // The alpha 0xcc is 204 of 255, so the bypass button lets 20 % of the background through.
    EXPECT_EQ (inspectEditor->bypassButton().findColour (juce::TextButton::buttonColourId).getARGB(), 0xccfff3d6u);
    EXPECT_EQ (inspectEditor->presetCombo().findColour (juce::ComboBox::backgroundColourId).getARGB(), 0xfffff3d6u);
}

TEST_F (EditorTest, SmallButtonsShareOneStyle)
{
    // The list holds pointers because an initializer list cannot hold references. The on-state
    // colours checked below are not among the twenty of the shared table.
    for (auto* button : { &inspectEditor->saveButton(), &inspectEditor->deleteButton(), &inspectEditor->abButton(),
                          &inspectEditor->copyButton(), &inspectEditor->backButton(), &inspectEditor->forwardButton() })
    {
        EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId).getARGB(), 0xff19c2a2u) << button->getButtonText();
        EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xffe8542au) << button->getButtonText();
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOffId).getARGB(), 0xffffffffu) << button->getButtonText();
        EXPECT_EQ (button->findColour (juce::TextButton::textColourOnId).getARGB(), 0xffffffffu) << button->getButtonText();
    }
}

//==============================================================================
// Knob geometry, read back from the drawing: the body's edge gives the radius, the value arc
// its radius and the pointer its distance from the centre.
TEST (QuavelLookAndFeel, KnobGeometryFollowsTheArea)
{
    // The radius is half the smaller side less a margin of 4: 130 / 2 - 4 = 61 and 76 / 2 - 4 =
    // 34. The third centre is 10 + 65 = 75 across and 20 + 38 = 58 down.
    const struct { juce::Rectangle<int> area; juce::Point<float> centre; float radius; } cases[] {
        { { 0, 0, 130, 130 }, { 65.0f, 65.0f }, 61.0f },
        { { 0, 0, 76, 76 },   { 38.0f, 38.0f }, 34.0f },
        { { 10, 20, 130, 76 }, { 75.0f, 58.0f }, 34.0f },   // round, of the smaller side, centred
        { { 0, 0, 76, 130 },  { 38.0f, 65.0f }, 34.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString());
        // The image is larger than the areas, so the points just outside a body still fall on real
        // pixels, the furthest at 65 + 62.5 = 127.5.
        const auto image = drawKnob (c.area, 1.0f, { 160, 160 });

        // Body: opaque inside its radius, nothing outside it (away from the pointer, at 6 o'clock
        // and 3 o'clock).
        for (const auto angle : { juce::MathConstants<float>::pi, juce::MathConstants<float>::halfPi })
        {
            // Staying 1.5 pixels to either side of the edge avoids its blended pixels.
            EXPECT_EQ (pixel (image, atAngle (c.centre, angle, c.radius - 1.5f)).getAlpha(), 255) << angle;
            EXPECT_EQ (pixel (image, atAngle (c.centre, angle, c.radius + 1.5f)).getAlpha(), 0) << angle;
        }

        // At position 1 the value arc covers the track, at 0.86 r.
        EXPECT_TRUE (near (pixel (image, atAngle (c.centre, juce::MathConstants<float>::halfPi, 0.86f * c.radius)), valueColour, 40));
        // Four pixels further in the arc has ended, which bounds its width as well as its radius.
        EXPECT_FALSE (near (pixel (image, atAngle (c.centre, juce::MathConstants<float>::halfPi, 0.86f * c.radius - 4.0f)), valueColour, 40));

        // Pointer at 0.6 r on the end angle: its inner dot.
        EXPECT_TRUE (near (pixel (image, atAngle (c.centre, endAngle, 0.6f * c.radius)), valueColour));
    }
}

TEST (QuavelLookAndFeel, ValueArcRunsFromTheStartToThePosition)
{
    const juce::Point<float> centre { 65.0f, 65.0f };
    // The arc's radius here is 0.86 * 61, about 52.5 pixels.
    const auto onArc = [&] (const juce::Image& image, float angle)
    {
        return near (pixel (image, atAngle (centre, angle, 0.86f * 61.0f)), valueColour, 40);
    };

    // Position 0.5 lands on 2 pi, twelve o'clock. The reversed case lands on 2.8 pi - 0.25 * 1.6
    // pi = 2.4 pi, 72 degrees clockwise from the top.
    const struct { float position, start, end; } cases[] {
        { 0.0f,  startAngle, endAngle },
        { 0.5f,  startAngle, endAngle },
        { 1.0f,  startAngle, endAngle },
        { 0.25f, endAngle,   startAngle },   // reversed: counter-clockwise from the start
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        const auto image = drawKnob ({ 0, 0, 130, 130 }, c.position, { 130, 130 }, c.start, c.end);
        const auto angle = c.start + c.position * (c.end - c.start);
        // The sign follows the direction of travel, so "before" and "past" also hold for the
        // reversed knob. 0.15 radians is about 8 pixels along the arc, enough to clear its end.
        const auto step = (c.end > c.start ? 1.0f : -1.0f) * 0.15f;

        EXPECT_TRUE (near (pixel (image, atAngle (centre, angle, 0.6f * 61.0f)), valueColour)) << "pointer";

        // At position 0 there is no arc behind the pointer to look for.
        if (c.position > 0.1f)

        {

            EXPECT_TRUE (onArc (image, angle - step)) << "just before the position";

        }

        // At position 1 the next step would lie in the gap, beyond the end angle.
        if (c.position < 0.9f)
        {
            EXPECT_FALSE (onArc (image, angle + step)) << "just past the position";
        }
    }
}

TEST (QuavelLookAndFeel, TinyKnobDrawsOnlyThePointerDots)
{
    // The areas shrink to nothing in at least one direction: radius 0, the dots on the centre of
    // the area less its margin.
    const struct { juce::Rectangle<int> area; juce::Point<float> centre; } cases[] {
        { { 20, 20, 8, 8 },  { 24.0f, 24.0f } },
        { { 10, 20, 40, 6 }, { 30.0f, 24.0f } },
        { { 20, 5, 3, 40 },  { 24.0f, 25.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString());
        // The pointer sits at 0.6 of a zero radius, so the position has no effect on where the
        // dots land.
        const auto image = drawKnob (c.area, 0.3f, { 60, 60 });

        EXPECT_TRUE (near (pixel (image, c.centre), valueColour)) << "inner dot";
        // Four pixels to the side is past the inner dot but still on the outer one.
        EXPECT_TRUE (near (pixel (image, c.centre + juce::Point<float> (4.0f, 0.0f)), juce::Colours::white, 40)) << "outer dot";

        int drawn = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    ++drawn;
                    // Half a pixel is added to measure from the pixel's middle. A body or arc
                    // drawn by mistake would show up beyond 6.5 pixels.
                    EXPECT_LE (c.centre.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f }), 6.5f) << x << ", " << y;
                }

        // An empty image would pass the distance check, so at least one pixel must be drawn.
        EXPECT_GT (drawn, 0);
    }
}
