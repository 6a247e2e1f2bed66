/*
 * Pins down the parameter set as a host and saved states see it: order, IDs, names, ranges,
 * defaults and text. Normalised values from the host and real values from the code pass through
 * the same ranges, so the tests check the conversion both ways, with clamping and snapping.
 */
#include "QuavelTestFixture.h"

TEST_F (ProcessorTest, HostSeesNineParametersInLayoutOrder)
{
    const char* const names[] = { "Quavel", "Speed", "Free Speed", "Chirp", "Beak",
                                  "Flutter", "Feathers", "Seed", "Bypass" };
    const auto& params = processor->getParameters();
    ASSERT_EQ (params.size(), 9);

    for (int i = 0; i < 9; ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr);
        // parameterDefaults must list the parameters in the order the host sees, since both are
        // read with the same index.
        EXPECT_EQ (ranged->getParameterID(), parameterDefaults[(size_t) i].first);
        EXPECT_EQ (ranged->getName (64), names[i]);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged->getLabel(), "");
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // getDefaultValue() is normalised, so it is converted back first; for speed, 2/7 becomes
        // index 2.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), parameterDefaults[(size_t) i].second)
            << ranged->getParameterID();
    }
}

TEST_F (ProcessorTest, ParameterClassesAndRanges)
{
    for (const auto* id : { "quavel", "chirp", "beak", "flutter", "feathers" })
    {
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (&param (id));
        ASSERT_NE (p, nullptr) << id;
        EXPECT_EQ (p->range.start, 0.0f);
        EXPECT_EQ (p->range.end, 1.0f);
        EXPECT_EQ (p->range.interval, 0.0001f);
        EXPECT_EQ (p->range.skew, 1.0f);
    }

    auto* free = dynamic_cast<juce::AudioParameterFloat*> (&param ("freeSpeed"));
    ASSERT_NE (free, nullptr);
    EXPECT_EQ (free->range.start, 0.1f);
    EXPECT_EQ (free->range.end, 15.0f);
    EXPECT_EQ (free->range.interval, 0.01f);
    // A skew of 0.5 squares the normalised value, which gives the low rates more of the knob's
    // travel.
    EXPECT_EQ (free->range.skew, 0.5f);
    EXPECT_FALSE (free->range.symmetricSkew);

    auto* speed = dynamic_cast<juce::AudioParameterChoice*> (&param ("speed"));
    ASSERT_NE (speed, nullptr);
    // The order is part of the saved format, because states and presets store the index and not
    // the text. Moving an entry would change the rate that existing files select.
    EXPECT_EQ (speed->choices, (juce::StringArray { "1/1", "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T", "Free" }));
    EXPECT_EQ (speed->getIndex(), 2);

    auto* seed = dynamic_cast<juce::AudioParameterInt*> (&param ("seed"));
    ASSERT_NE (seed, nullptr);
    EXPECT_EQ (seed->getRange().getStart(), 0);
    EXPECT_EQ (seed->getRange().getEnd(), 99999);

    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&param ("bypass")), nullptr);
}

TEST_F (ProcessorTest, FreeSpeedMapsThroughItsSquareLawRange)
{
    auto& free = param ("freeSpeed");
    // At 0.25 the range gives 0.1 + 14.9 * 0.0625 = 1.03125, which snaps to 1.03 on the 0.01 grid.
    const struct { float normalised, hz; } cases[] = { { 0.0f, 0.1f }, { 0.25f, 1.03f }, { 1.0f, 15.0f } };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (free.convertFrom0to1 (c.normalised), c.hz) << c.normalised;

    // The default of 2 Hz maps back through the square root: sqrt (1.9 / 14.9) is about 0.3571.
    EXPECT_NEAR (free.getDefaultValue(), 0.3571f, 0.00005f);
}

TEST_F (ProcessorTest, RealValuesAreClampedAndSnapped)
{
    // Whole-number parameters round to the nearest value and do not truncate, so 123.6 gives 124.
    // Out-of-range values stop at the nearest end: speed 9 becomes 7, the last of eight indices.
    const struct { const char* id; float given, stored; } cases[] = {
        { "freeSpeed", 20.0f,     15.0f },
        { "freeSpeed", 0.0f,      0.1f },
        { "quavel",    0.12341f,  0.1234f },
        { "feathers",  -3.0f,     0.0f },
        { "seed",      123.6f,    124.0f },
        { "seed",      250000.0f, 99999.0f },
        { "speed",     9.0f,      7.0f },
        { "speed",     -1.0f,     0.0f },
        { "bypass",    0.7f,      1.0f },
    };

    for (const auto& c : cases)
    {
        setReal (c.id, c.given);
        EXPECT_FLOAT_EQ (real (c.id), c.stored) << c.id << " given " << c.given;
    }
}

TEST_F (ProcessorTest, HostTextUsesFrameworkConversions)
{
    EXPECT_EQ (param ("speed").getCurrentValueAsText(), "1/4");
    EXPECT_EQ (param ("seed").getCurrentValueAsText(), "11711");
    // getValueForText() answers a normalised value, so it needs converting before it is compared
    // with the typed number.
    EXPECT_FLOAT_EQ (param ("quavel").convertFrom0to1 (param ("quavel").getValueForText ("0.42")), 0.42f);
}
