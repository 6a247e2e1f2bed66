#include "QuavelTestFixture.h"

#include <cmath>

namespace
{
struct BirdFields
{
    float phase = 0.0f, wobble = 0.0f, beat = 0.0f, chirp = 0.0f, amount = 0.6f, bob = 0.0f;
};

// The bird at a size, drawn into a transparent image with a margin around the component.
juce::Image drawBird (juce::Point<int> size, const BirdFields& fields, int margin = 0)
{
    BirdComponent bird;
    bird.setSize (size.x, size.y);
    bird.phase = fields.phase;
    bird.wobble = fields.wobble;
    bird.beat = fields.beat;
    bird.chirp = fields.chirp;
    bird.amount = fields.amount;
    bird.bob = fields.bob;

    juce::Image image (juce::Image::ARGB, size.x + 2 * margin, size.y + 2 * margin, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setOrigin ({ margin, margin });
    bird.paint (g);
    return image;
}

// The smallest rectangle holding every pixel that is not fully transparent.
juce::Rectangle<int> drawnArea (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}

// The largest difference of any premultiplied channel between b and the part of a that it
// would cover; the last bits of the float geometry may shade an edge pixel a step differently.
int largestDifference (const juce::Image& a, const juce::Image& b, juce::Point<int> offsetOfBInA)
{
    int largest = 0;

    for (int y = 0; y < b.getHeight(); ++y)
        for (int x = 0; x < b.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x + offsetOfBInA.x, y + offsetOfBInA.y).getPixelARGB();
            const auto q = b.getPixelAt (x, y).getPixelARGB();
            largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  juce::jmax (std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha())));
        }

    return largest;
}

const juce::Point<int> birdSize { 450, 470 };   // the editor's place for it
const float e = 450.0f / 340.0f;
} // namespace

//==============================================================================
TEST (BirdComponent, StartsFromItsRestValues)
{
    BirdComponent bird;
    EXPECT_EQ (bird.phase, 0.0f);
    EXPECT_EQ (bird.wobble, 0.0f);
    EXPECT_EQ (bird.beat, 0.0f);
    EXPECT_EQ (bird.chirp, 0.0f);
    EXPECT_EQ (bird.amount, 0.6f);
    EXPECT_EQ (bird.bob, 0.0f);
}

// Every field at the ends of its range (the phase also between them): the bird stays inside
// its 450 x 470 component.
TEST (BirdComponent, StaysInsideItsComponentAcrossTheFieldRanges)
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    const int margin = 40;
    const juce::Rectangle<int> component (margin, margin, birdSize.x, birdSize.y);

    for (const auto phase : { 0.0f, 0.25f * twoPi, 0.5f * twoPi, 0.75f * twoPi, twoPi })
    {
        for (int corner = 0; corner < 32; ++corner)
        {
            BirdFields fields;
            fields.phase = phase;
            fields.wobble = (corner & 1) != 0 ? 1.0f : 0.0f;
            fields.beat = (corner & 2) != 0 ? 1.0f : -1.0f;
            fields.chirp = (corner & 4) != 0 ? 1.0f : 0.0f;
            fields.amount = (corner & 8) != 0 ? 1.0f : 0.0f;
            fields.bob = (corner & 16) != 0 ? 1.0f : -1.0f;

            const auto drawn = drawnArea (drawBird (birdSize, fields, margin));
            ASSERT_TRUE (component.contains (drawn))
                << "phase " << phase << " wobble " << fields.wobble << " beat " << fields.beat << " chirp " << fields.chirp
                << " amount " << fields.amount << " bob " << fields.bob << ": drawn " << drawn.toString();
        }
    }
}

// The bird scales with the smaller side and sits 30 px below the component's centre: drawn in
// a wider or taller component of the same smaller side, it is the same picture, moved.
TEST (BirdComponent, ScalesByTheSmallerSideAroundACentreBelowTheMiddle)
{
    const BirdFields fields { 1.0f, 0.5f, 0.3f, 0.6f, 0.8f, -0.4f };
    const auto reference = drawBird ({ 450, 450 }, fields);

    const struct { juce::Point<int> size; juce::Point<int> offset; } cases[] {
        { { 900, 450 }, { 225, 0 } },
        { { 450, 800 }, { 0, 175 } },
    };

    for (const auto& c : cases)
        EXPECT_LE (largestDifference (drawBird (c.size, fields), reference, c.offset), 8) << c.size.toString();

    // The belly's lower edge lies 73 e below the centre, which is 30 px (not 30 e) below the
    // middle of the component.
    const juce::uint32 belly = 0xfffff0c2;
    const struct { juce::Point<int> size; float unit; } sizes[] { { { 340, 340 }, 1.0f }, { { 680, 680 }, 2.0f }, { birdSize, e } };

    for (const auto& c : sizes)
    {
        const auto image = drawBird (c.size, {});
        const auto x = c.size.x / 2;
        const auto edge = (float) c.size.y * 0.5f + 30.0f + 73.0f * c.unit;
        EXPECT_EQ (image.getPixelAt (x, (int) edge - 3).getARGB(), belly) << c.size.toString();
        EXPECT_NE (image.getPixelAt (x, (int) edge + 3).getARGB(), belly) << c.size.toString();
    }
}

TEST (BirdComponent, MusicNoteShowsAboveTheThreshold)
{
    // The note head's middle, with the other fields at rest.
    const auto bx = 225.0f + 34.0f * e + 0.72f * 62.0f * e;
    const auto by = 265.0f - 92.0f * e + 16.0f * e;
    const auto headAt = [&] (float chirp) { return juce::Point<float> (bx + 56.0f * e, by - 30.0f * e - 20.0f * e * chirp + 4.5f * e); };

    const struct { float chirp; int alpha; } cases[] {
        { 0.0f, 0 }, { 0.05f, 0 }, { 0.06f, juce::roundToInt (0.06f * 255.0f) }, { 1.0f, 255 },
    };

    for (const auto& c : cases)
    {
        BirdFields fields;
        fields.chirp = c.chirp;
        const auto p = headAt (c.chirp).toInt();
        const auto colour = drawBird (birdSize, fields).getPixelAt (p.x, p.y);
        EXPECT_NEAR (colour.getAlpha(), c.alpha, 1) << "chirp " << c.chirp;

        if (c.alpha == 255)

        {

            EXPECT_EQ (colour.getARGB(), 0xff0a5c50u);

        }
    }
}

TEST (BirdComponent, WobbleOpensTheBeak)
{
    // A point inside the closed upper beak lies in the gap when the beak is wide open.
    const auto bx = 225.0f + 34.0f * e + 0.72f * 62.0f * e;
    const auto by = 265.0f - 92.0f * e + 16.0f * e;
    const auto probe = juce::Point<float> (bx + 10.0f * e, by - 8.0f * e).toInt();
    const juce::Colour upperBeak { 0xffe8542a };

    BirdFields closed, open;
    open.wobble = 1.0f;

    EXPECT_EQ (drawBird (birdSize, closed).getPixelAt (probe.x, probe.y), upperBeak);
    EXPECT_NE (drawBird (birdSize, open).getPixelAt (probe.x, probe.y), upperBeak);
}
