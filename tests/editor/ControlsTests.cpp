/*
 * Drives the editor's buttons and seed box as a user would and checks that the screen, the
 * parameters and the recorded host gestures agree. For a hatch, the random draws are replayed
 * ahead of the click: the system generator's state is copied into a private generator, whose
 * results become the expected values. That holds only while nothing else draws from the system
 * generator between the copy and the click. The history and compare tests follow a seed out of the
 * processor's stored states and back into the box.
 */
#include "QuavelTestFixture.h"

namespace
{
constexpr int freeChoice = 7;

// The values one hatch draws, worked out from its own copy of the generator: each sound
// parameter from one draw, "freeSpeed" only after a "Free" speed draw, the seed last.
struct HatchDraws
{
    explicit HatchDraws (juce::int64 generatorSeed) : random (generatorSeed)
    {
        // The elements of a braced list are evaluated left to right, so the five draws happen in
        // the order written; swapping two entries would give both of them wrong values.
        values = { { "quavel", 0.25f + 0.75f * random.nextFloat() },
                   { "chirp", 0.1f + 0.9f * random.nextFloat() },
                   { "beak", random.nextFloat() },
                   { "flutter", random.nextFloat() },
                   { "feathers", 0.35f + 0.65f * random.nextFloat() } };

        // Gives 0 to 7, so "Free" comes up in about one hatch out of eight. It decides whether one
        // more draw follows, which moves the seed's draw back by one place.
        speed = random.nextInt (8);
        values.push_back ({ "speed", (float) speed });

        if (speed == freeChoice)
            values.push_back ({ "freeSpeed", 0.5f + 9.5f * random.nextFloat() });

        seed = random.nextInt (100000);
        values.push_back ({ "seed", (float) seed });
    }

    // Keeps its state after the last draw, so that it can be compared with the system generator's
    // state after the click.
    juce::Random random;
    std::vector<std::pair<juce::String, float>> values;
    int speed = 0, seed = 0;
};

// Draws from the system generator until its next hatch takes the wanted speed branch;
// answers the generator's seed at that point.
juce::int64 advanceToSpeedDraw (bool free)
{
    auto& system = juce::Random::getSystemRandom();

    // Each try works on a copy of the state, so the system generator itself moves by nextInt
    // alone. With `free` true the loop runs until the copy draws 7; with false a speed of 0 to 6
    // ends it.
    while ((HatchDraws (system.getSeed()).speed == freeChoice) != free)
        system.nextInt();

    return system.getSeed();
}

class ControlsTest : public EditorTest
{
protected:
    void click (juce::Button& button)
    {
        // triggerClick posts a message instead of calling the handler directly, so without the
        // pump the checks would run before the click took effect.
        button.triggerClick();
        pumpMessages();
    }

    // The value a parameter holds after it was set to `value`: its range snaps it.
    float snapped (const juce::String& id, float value)
    {
        return param (id).convertFrom0to1 (param (id).convertTo0to1 (value));
    }

    // Checks the fading as well as the enabled state: a button with no step to take is disabled
    // and shown at 0.4 opacity.
    void expectHistoryButtons (bool back, bool forward)
    {
        EXPECT_EQ (inspectEditor->backButton().isEnabled(), back);
        EXPECT_FLOAT_EQ (inspectEditor->backButton().getAlpha(), back ? 1.0f : 0.4f);
        EXPECT_EQ (inspectEditor->forwardButton().isEnabled(), forward);
        EXPECT_FLOAT_EQ (inspectEditor->forwardButton().getAlpha(), forward ? 1.0f : 0.4f);
    }

    juce::String presetName() const { return processor->parameters.state.getProperty ("presetName").toString(); }
};
} // namespace

//==============================================================================
TEST_F (ControlsTest, HatchDrawsEachParameterAndTheSeedAndLeavesBypass)
{
    const struct { const char* what; bool free; } cases[] {
        { "speed draw not Free: seven draws", false },
        { "speed draw Free: eight draws", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The factory preset gives the hatch a preset name to remove. A freeSpeed of 3 and a
        // bypass of 1 are marks that show afterwards whether the hatch touched them.
        processor->setCurrentProgram (2);
        setReal ("freeSpeed", 3.0f);
        setReal ("bypass", 1.0f);
        // Recording starts after the setup, so the events hold the hatch's gestures alone. The
        // draws are worked out last, from the very state the hatch will start with.
        HostRecorder host (*processor);
        HatchDraws draws (advanceToSpeedDraw (c.free));

        click (inspectEditor->hatchButton());

        // The state moves on with each draw, so equal states mean equally many draws; the loop
        // below checks which draw went to which parameter.
        EXPECT_EQ (juce::Random::getSystemRandom().getSeed(), draws.random.getSeed()) << "no draw more or less";

        juce::StringArray gestures;

        for (const auto& [id, value] : draws.values)
        {
            EXPECT_FLOAT_EQ (real (id), snapped (id, value)) << id;
            gestures.addArray (HostRecorder::gesturesFor ({ id.toRawUTF8() }));
        }

        // Without a "Free" draw the old 3 has to survive, and since the expected list has no entry
        // for it, a freeSpeed gesture would fail the comparison below.
        if (draws.speed != freeChoice)
        {
            EXPECT_FLOAT_EQ (real ("freeSpeed"), 3.0f);
        }

        EXPECT_EQ (host.events, gestures) << "one gesture per parameter, none for bypass";
        EXPECT_FLOAT_EQ (real ("bypass"), 1.0f);
        EXPECT_EQ (inspectEditor->seedBox().getText(), juce::String (draws.seed));
        EXPECT_EQ (processor->pendingReseed.load(), draws.seed);

        // The hatched sound is no longer the preset, so the name leaves the state and the combo
        // box falls to id 0, which in JUCE means nothing is selected.
        EXPECT_FALSE (processor->parameters.state.hasProperty ("presetName"));
        EXPECT_EQ (inspectEditor->presetCombo().getSelectedId(), 0);
        EXPECT_FALSE (inspectEditor->deleteButton().isEnabled());

        for (const auto& [id, value] : draws.values)
        {
            if (id != "seed")
            {
                EXPECT_FLOAT_EQ (processor->getInitValue (id), real (id)) << "INIT value of " << id;
            }
        }

        expectHistoryButtons (true, false);
    }
}

TEST_F (ControlsTest, HistoryStepsBringBackTheSeedAndThePresetName)
{
    // The program changes while no editor is open, so the new editor has to take the preset and
    // the empty history from the processor.
    closeEditor();
    processor->setCurrentProgram (2);
    openEditor();
    expectHistoryButtons (false, false);

    click (inspectEditor->hatchButton());
    const auto hatchedSeed = inspectEditor->seedBox().getText();
    ASSERT_EQ (inspectEditor->presetCombo().getSelectedId(), 0);

    // One hatch leaves two states to move between. Back lands on the older one, so only forward is
    // on; forward lands on the newer one, so only back is on. The third step shows that going
    // forward did not use up the earlier state. An empty entry means no preset is selected.
    const struct { const char* step; bool back; juce::String seedText; juce::String entry; bool backOn, forwardOn; } steps[] {
        { "back", true, juce::String (factoryPresets[2].seed), "Morning Wren", false, true },
        { "forward", false, hatchedSeed, "", true, false },
        { "back again", true, juce::String (factoryPresets[2].seed), "Morning Wren", false, true },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.step);
        click (s.back ? inspectEditor->backButton() : inspectEditor->forwardButton());

        EXPECT_EQ (inspectEditor->seedBox().getText(), s.seedText);
        EXPECT_EQ (inspectEditor->selectedPresetText(), s.entry);
        expectHistoryButtons (s.backOn, s.forwardOn);
    }
}

TEST_F (ControlsTest, HistoryButtonsMatchTheProcessorWhenTheEditorOpens)
{
    // The push and the step back are made on the processor itself, with no button involved, so the
    // reopened editor can learn of the forward step only from the processor.
    processor->pushHatchHistory();
    processor->historyBack();
    closeEditor();
    openEditor();

    expectHistoryButtons (false, true);
}

//==============================================================================
TEST_F (ControlsTest, CompareFlipsSlotsAndShowsTheRestoredSeed)
{
    // COPY puts the current state, with seed 111 and bypass off, into the hidden slot. The changes
    // after it belong to slot A alone, which is why the flip brings 111 back.
    setReal ("seed", 111.0f);
    click (inspectEditor->copyButton());
    EXPECT_EQ (inspectEditor->abButton().getButtonText(), "A") << "COPY changes nothing on screen";

    setReal ("seed", 222.0f);
    setReal ("bypass", 1.0f);
    ASSERT_TRUE (inspectEditor->bypassButton().getToggleState());
    const auto selected = inspectEditor->presetCombo().getSelectedId();

    click (inspectEditor->abButton());

    EXPECT_EQ (inspectEditor->abButton().getButtonText(), "B");
    EXPECT_FLOAT_EQ (real ("seed"), 111.0f);
    EXPECT_EQ (inspectEditor->seedBox().getText(), "111");
    EXPECT_FALSE (inspectEditor->bypassButton().getToggleState()) << "the button follows the restored bypass";
    EXPECT_EQ (inspectEditor->presetCombo().getSelectedId(), selected) << "a flip leaves the preset bar alone";

    // Flipping away from A must have kept its latest state, or 222 and the bypass would be lost
    // here.
    click (inspectEditor->abButton());

    EXPECT_EQ (inspectEditor->abButton().getButtonText(), "A");
    EXPECT_EQ (inspectEditor->seedBox().getText(), "222");
    EXPECT_TRUE (inspectEditor->bypassButton().getToggleState());
}

TEST_F (ControlsTest, BypassButtonTogglesTheParameterInItsOwnColours)
{
    auto& bypass = inspectEditor->bypassButton();
    EXPECT_EQ (bypass.getButtonText(), "BYPASS");
    EXPECT_EQ (bypass.findColour (juce::TextButton::buttonColourId), juce::Colour (0xccfff3d6));
    EXPECT_EQ (bypass.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffe8542a));
    EXPECT_EQ (bypass.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff7a4a10));
    EXPECT_EQ (bypass.findColour (juce::TextButton::textColourOnId), juce::Colours::white);

    click (bypass);
    EXPECT_FLOAT_EQ (real ("bypass"), 1.0f);
    EXPECT_TRUE (bypass.getToggleState());

    click (bypass);
    EXPECT_FLOAT_EQ (real ("bypass"), 0.0f);
    EXPECT_FALSE (bypass.getToggleState());
}

//==============================================================================
TEST_F (ControlsTest, SeedBoxCommitsTypedDigitsOnReturn)
{
    // Empty text counts as 0 and leading zeros drop out. The box takes five digits, so 1234567
    // stops at 12345. Rejected characters use up no place: cutting "9a9-b9" to five characters
    // first would leave 99 instead of 999.
    const struct { const char* typed; int seed; } cases[] {
        { "", 0 },
        { "00042", 42 },
        { "1234567", 12345 },
        { "9a9-b9", 999 },
        { "99999", 99999 },
    };

    auto& box = inspectEditor->seedBox();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("typed \"") + c.typed + "\"");
        // No case expects -1, so a reseed left over from the case before cannot pass for this one.
        processor->pendingReseed.store (-1);
        box.setText ({}, false);
        typeText (box, c.typed);
        // Created after the typing, so the one expected gesture is the commit made by Return.
        HostRecorder host (*processor);

        pressKey (box, juce::KeyPress (juce::KeyPress::returnKey));
        pumpMessages();

        EXPECT_FLOAT_EQ (real ("seed"), (float) c.seed);
        EXPECT_EQ (box.getText(), juce::String (c.seed));
        EXPECT_EQ (processor->pendingReseed.load(), c.seed);
        EXPECT_EQ (host.events, HostRecorder::gesturesFor ({ "seed" }));
    }
}

TEST_F (ControlsTest, SeedBoxLosingFocusCommitsTheSameSeedAgain)
{
    // Keyboard focus needs a window on the desktop. The assertion below stops the test if the box
    // did not get focus, since losing it would then prove nothing.
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto& box = inspectEditor->seedBox();
    box.grabKeyboardFocus();
    pumpMessages();
    ASSERT_TRUE (box.hasKeyboardFocus (false));

    HostRecorder host (*processor);
    box.giveAwayKeyboardFocus();
    pumpMessages();

    // Nothing was typed, yet the commit runs in full: one gesture for the unchanged 11711 and a
    // reseed with it.
    EXPECT_EQ (host.events, HostRecorder::gesturesFor ({ "seed" }));
    EXPECT_FLOAT_EQ (real ("seed"), 11711.0f);
    EXPECT_EQ (processor->pendingReseed.load(), 11711);
}
