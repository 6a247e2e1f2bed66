/*
 * Advances an editor by a fixed count of ticks, takes a snapshot and compares single pixels with a
 * table of reference colours.
 */
#include "tools/EditorPicture.h"
#include "tools/WobblingEditor.h"

// The render tool's picture: the editor mid-wobble after a few ticks of a wobbling program.
TEST (EditorPicture, ShowsTheColoursTheDrawingFixes)
{
    const auto home = juce::File (QUAVEL_TEST_HOME).getChildFile ("EditorPicture");
    WobblingEditor wobbling (home);
    wobbling.advance (quavel::picture::ticks);

    EXPECT_GT (wobbling.inspect->bird().wobble, 0.05f) << "the bird is mid-wobble";

    const auto image = wobbling.snapshot();
    // ASSERT stops here on a wrong size, because the reference coordinates only make sense in an
    // 850 by 580 image.
    ASSERT_EQ (image.getWidth(), 850);
    ASSERT_EQ (image.getHeight(), 580);

    for (const auto& p : quavel::picture::referencePixels)
    {
        const auto actual = image.getPixelAt (p.x, p.y);
        // EXPECT lets one run report each differing pixel.
        EXPECT_TRUE (quavel::picture::matches (actual, p.argb))
            << p.what << " at " << p.x << ", " << p.y << ": " << actual.toDisplayString (true).toStdString()
            << ", expected " << juce::Colour (p.argb).toDisplayString (true).toStdString();
    }
}
