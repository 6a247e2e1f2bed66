/*
 * Checks what one editor tick does with the values the processor shows it. A test writes display
 * values straight into the processor, calls tick() by hand and reads the resulting bird, feathers
 * or caption, so no real timer is involved. The smoother, the chirp hold and the bob angle carry
 * over from tick to tick, which makes the order and number of ticks part of each expected value.
 */
#include "QuavelTestFixture.h"

#include <cmath>

namespace
{
// The zero defaults matter: publish with {} means silence.
struct DisplayValues
{
    float lfoPhase = 0.0f, modulation = 0.0f, chirpLevel = 0.0f, beatPhase = 0.0f;
};

void publish (QuavelAudioProcessor& processor, const DisplayValues& values)
{
    processor.displayLfoPhase = values.lfoPhase;
    processor.displayModulation = values.modulation;
    processor.displayChirpLevel = values.chirpLevel;
    processor.displayBeatPhase = values.beatPhase;
}
} // namespace

//==============================================================================
TEST_F (EditorTest, BeforeAnyAudioOnlyTheBobMoves)
{
    for (int tick = 1; tick <= 3; ++tick)
    {
        inspectEditor->tick();
        const auto& bird = inspectEditor->bird();
        EXPECT_EQ (bird.phase, 0.0f);
        EXPECT_EQ (bird.wobble, 0.0f);
        EXPECT_EQ (bird.beat, 0.0f);
        EXPECT_EQ (bird.chirp, 0.0f);
        EXPECT_FLOAT_EQ (bird.amount, 0.15f) << "the QUAVEL knob's value";
        // The angle grows by 0.8 / 30 per tick, so the third tick expects sin (0.08).
        EXPECT_FLOAT_EQ (bird.bob, std::sin ((float) tick * 0.026666669f));
    }
}

TEST_F (EditorTest, TickTurnsDisplayValuesIntoTheBird)
{
    // Phases from 0 to 1 become radians: 0.25 * 2 pi = 1.5707964. The beat is the sine of its
    // phase, hence 1 at 0.25 and -1 at 0.75.
    const struct { DisplayValues values; float phase, beat; } cases[] {
        { { 0.25f, 0.0f, 0.0f, 0.25f }, 1.5707964f, 1.0f },
        { { 0.5f,  0.0f, 0.0f, 0.75f }, 3.1415927f, -1.0f },
        { { 0.9f,  0.0f, 0.0f, 0.0f },  5.654867f,  0.0f },
    };

    for (const auto& c : cases)
    {
        publish (*processor, c.values);
        inspectEditor->tick();
        EXPECT_FLOAT_EQ (inspectEditor->bird().phase, c.phase) << c.values.lfoPhase;
        EXPECT_NEAR (inspectEditor->bird().beat, c.beat, 1.0e-6f) << c.values.beatPhase;
    }

    // The synchronous notification finishes the parameter change before the tick reads it.
    inspectEditor->knob ("quavel").setValue (0.8, juce::sendNotificationSync);
    inspectEditor->tick();
    EXPECT_FLOAT_EQ (inspectEditor->bird().amount, 0.8f);
}

// One-pole smoothing of |modulation| by 0.25 per tick: 1 - 0.75^k of the level after k ticks.
TEST_F (EditorTest, WobbleSmoothsTheAbsoluteModulation)
{
    const struct { float modulation, level; } cases[] { { 1.0f, 1.0f }, { -0.7f, 0.7f }, { 0.4f, 0.4f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.modulation);
        // A fresh editor starts its smoother at 0, which the formula needs. For -0.7 the first two
        // ticks then give 0.175 and 0.30625.
        closeEditor();
        openEditor();
        publish (*processor, { 0.0f, c.modulation, 0.0f, 0.0f });

        for (int k = 1; k <= 16; ++k)
        {
            inspectEditor->tick();
            EXPECT_NEAR (inspectEditor->bird().wobble, c.level * (1.0f - std::pow (0.75f, (float) k)), 1.0e-5f) << "tick " << k;
        }

        EXPECT_LT (c.level - inspectEditor->bird().wobble, 0.0101f * c.level) << "within 1 % after 16 ticks (0.75^16 = 0.01002)";
    }

    // The bird sees the smoother clamped to 1; the smoother itself keeps the full value.
    publish (*processor, { 0.0f, -3.0f, 0.0f, 0.0f });

    // The smoother starts near 0.396, left by the last case; 30 ticks bring it to about 2.9995.
    for (int k = 0; k < 30; ++k)
        inspectEditor->tick();

    EXPECT_EQ (inspectEditor->bird().wobble, 1.0f);
    EXPECT_GT (inspectEditor->smoothedWobble(), 2.9f);
}

TEST_F (EditorTest, ChirpHoldFallsBy086PerTickAndJumpsUp)
{
    publish (*processor, { 0.0f, 0.0f, 1.0f, 0.0f });
    inspectEditor->tick();
    EXPECT_EQ (inspectEditor->bird().chirp, 1.0f);

    publish (*processor, {});

    for (int k = 1; k <= 20; ++k)
    {
        inspectEditor->tick();
        const auto chirp = inspectEditor->bird().chirp;
        EXPECT_NEAR (chirp, std::pow (0.86f, (float) k), 1.0e-5f) << "tick " << k << " after the chirp";
        // 0.86^19 is about 0.057 and 0.86^20 about 0.049, so the 0.05 limit is crossed at k = 20.
        EXPECT_EQ (chirp > 0.05f, k < 20) << "the note shows on the chirp's tick and the 19 after it; tick " << k;
    }

    // A higher level takes over at once; a lower one than the fallen hold is passed over.
    publish (*processor, { 0.0f, 0.0f, 0.6f, 0.0f });
    inspectEditor->tick();
    EXPECT_FLOAT_EQ (inspectEditor->bird().chirp, 0.6f);

    publish (*processor, { 0.0f, 0.0f, 0.5f, 0.0f });
    inspectEditor->tick();
    // The hold fell to 0.516, still above the published 0.5. One more tick would make it 0.444, so
    // there 0.5 takes over.
    EXPECT_FLOAT_EQ (inspectEditor->bird().chirp, 0.6f * 0.86f);

    publish (*processor, { 0.0f, 0.0f, 0.5f, 0.0f });
    inspectEditor->tick();
    EXPECT_FLOAT_EQ (inspectEditor->bird().chirp, 0.5f);

    // Above 1 the bird sees 1.
    publish (*processor, { 0.0f, 0.0f, 2.5f, 0.0f });
    inspectEditor->tick();
    EXPECT_EQ (inspectEditor->bird().chirp, 1.0f);
    EXPECT_EQ (inspectEditor->chirpHold(), 2.5f);
}

TEST_F (EditorTest, BobAngleWrapsPast1000)
{
    // Summed in floats, the angle passes 1000 after about 37,500 ticks; the bob jumps there.
    int ticks = 0;
    float bobBefore = 0.0f;

    // The limit ends the loop if the angle never wraps; the tick count below then fails.
    while (ticks < 40000)
    {
        const auto before = inspectEditor->bobAngle();
        bobBefore = inspectEditor->bird().bob;
        inspectEditor->tick();
        ++ticks;

        if (inspectEditor->bobAngle() < before)
            break;
    }

    EXPECT_NEAR (ticks, 37500, 100);
    EXPECT_GT (inspectEditor->bobAngle(), 0.0f);
    EXPECT_LT (inspectEditor->bobAngle(), 0.027f);
    // The last angle before the wrap is less than one step short of 1000, and a sine changes no
    // faster than its angle, so 0.03 is enough room.
    EXPECT_NEAR (bobBefore, std::sin (1000.0f), 0.03f);
    EXPECT_NEAR (inspectEditor->bird().bob, 0.02f, 0.01f);

    // The step is 0.8 * (1/30) in floats.
    inspectEditor->setBobAngle (999.99f);
    inspectEditor->tick();
    // The sum repeats the float steps in order. Floats near 1000 lie about 0.00006 apart, so a
    // directly written 0.0166667 would not match.
    EXPECT_FLOAT_EQ (inspectEditor->bobAngle(), 999.99f + 0.026666669f - 1000.0f);
    EXPECT_FLOAT_EQ (inspectEditor->bird().bob, std::sin (inspectEditor->bobAngle()));
}

TEST_F (EditorTest, CompareCaptionFollowsTheSlotOnEveryTick)
{
    // The slot changes while no editor exists, so the new editor has to pick up B by itself.
    closeEditor();
    processor->toggleAB();
    ASSERT_TRUE (processor->showingSlotB);
    openEditor();

    inspectEditor->tick();
    EXPECT_EQ (inspectEditor->abButton().getButtonText(), "B") << "from the first tick";

    processor->toggleAB();
    inspectEditor->tick();
    EXPECT_EQ (inspectEditor->abButton().getButtonText(), "A");
}

TEST_F (EditorTest, EveryTickMovesEveryFeather)
{
    // Held by value, so the tick cannot change the old positions.
    const auto before = inspectEditor->feathers();
    inspectEditor->tick();

    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_FLOAT_EQ (inspectEditor->feathers()[i].y, before[i].y + before[i].fallSpeed / 30.0f) << i;
        EXPECT_FLOAT_EQ (inspectEditor->feathers()[i].phase, before[i].phase + 0.056666672f) << i;
    }
}
