/*
 * Exercises the one-item INIT menu that a right click or Ctrl-click opens on a knob or the speed
 * box. The fixture presses the control, pumps the message queue and hands back the menu window,
 * which the tests then drive with keys. They check the parameter value and, through a
 * HostRecorder, the gestures the host receives. A menu left open would be found by the next
 * lookup, so each case ends with it closed.
 */
#include "QuavelTestFixture.h"

namespace
{
const juce::KeyPress downKey { juce::KeyPress::downKey };
const juce::KeyPress returnKey { juce::KeyPress::returnKey };
const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };

const auto rightButton = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
const auto ctrlLeftButton = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

class InitMenuTest : public EditorTest
{
protected:
    // Speed is a combo box and the other ids are knobs; the common base class lets one helper
    // press either.
    juce::Component& control (const juce::String& id)
    {
        if (id == "speed")
            return inspectEditor->speedBox();

        return inspectEditor->knob (id);
    }

    // A click on the control, then the menu it opened.
    juce::Component* openMenuOn (const juce::String& id, juce::ModifierKeys mods)
    {
        // The menu appears through the message queue, so the pump must come before the lookup. The
        // result can be null, and the test body asserts on it because ASSERT macros cannot be used
        // in a function that returns a value.
        pressMouse (control (id), mods);
        pumpMessages();
        return openMenuWindow();
    }

    // Highlights the menu's only item and chooses it with Return.
    static void chooseInit (juce::Component& menu)
    {
        // Return chooses the highlighted item, so Down has to come first; the pump then delivers
        // the choice.
        pressKey (menu, downKey);
        pressKey (menu, returnKey);
        pumpMessages();
    }
};
} // namespace

//==============================================================================
TEST_F (InitMenuTest, RightClickOrCtrlClickOpensOneInitItem)
{
    const struct { const char* id; juce::ModifierKeys mods; } cases[] {
        { "quavel", rightButton },
        { "freeSpeed", ctrlLeftButton },
        { "feathers", rightButton },
        { "speed", ctrlLeftButton },
        { "speed", rightButton },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + (c.mods.isCtrlDown() ? ", Ctrl-click" : ", right-click"));
        const auto before = real (c.id);
        auto* menu = openMenuOn (c.id, c.mods);
        ASSERT_NE (menu, nullptr);

        EXPECT_EQ (menuItemTexts (*menu), juce::StringArray { "INIT" });
        EXPECT_GE (menu->getWidth(), 60);
        EXPECT_EQ (&menu->getLookAndFeel(), &inspectEditor->lookAndFeel());
        EXPECT_FALSE (inspectEditor->speedBox().isPopupActive()) << "the speed list stays closed";
        EXPECT_EQ (real (c.id), before) << "the control does not move";

        pressKey (*menu, escapeKey);
        pumpMessages();
        EXPECT_EQ (openMenuWindow(), nullptr);
    }
}

TEST_F (InitMenuTest, InitItemRestoresTheProgramsSpeedWithOneGesture)
{
    processor->setCurrentProgram (2);
    auto& speedBox = inspectEditor->speedBox();
    ASSERT_EQ (speedBox.getText(), "1/8");
    // Item ids are one above the parameter value: id 8 gives 7, and the program's 1/8 is value 3.
    speedBox.setSelectedId (8);
    pumpMessages();
    ASSERT_FLOAT_EQ (real ("speed"), 7.0f);

    // Created after the change to 7, so it records only what INIT sends.
    HostRecorder host (*processor);
    auto* menu = openMenuOn ("speed", ctrlLeftButton);
    ASSERT_NE (menu, nullptr);
    chooseInit (*menu);

    EXPECT_EQ (openMenuWindow(), nullptr);
    EXPECT_FLOAT_EQ (real ("speed"), 3.0f);
    EXPECT_EQ (speedBox.getText(), "1/8");
    EXPECT_EQ (host.events, HostRecorder::gesturesFor ({ "speed" }));
}

TEST_F (InitMenuTest, InitValueIsReadWhenTheItemIsChosen)
{
    setReal ("beak", 0.9f);
    auto* menu = openMenuOn ("beak", rightButton);
    ASSERT_NE (menu, nullptr);

    setReal ("beak", 0.7f);
    // The init value becomes 0.7 while the menu is already open, and the knob then moves to 0.2.
    // Reading the init value at opening time would miss 0.7.
    processor->snapshotInitValues();
    setReal ("beak", 0.2f);
    chooseInit (*menu);

    EXPECT_FLOAT_EQ (real ("beak"), 0.7f);
}

TEST_F (InitMenuTest, InitItemGivesTheHatchedValue)
{
    setReal ("chirp", 0.123f);
    inspectEditor->hatchButton().triggerClick();
    pumpMessages();
    const auto hatched = real ("chirp");
    // Moves the knob well off the hatched value, whatever that is: 0.3 goes to 0.9 and 0.6 to
    // 0.11, always at least 0.39 away.
    setReal ("chirp", hatched < 0.5f ? 0.9f : 0.11f);

    HostRecorder host (*processor);
    auto* menu = openMenuOn ("chirp", rightButton);
    ASSERT_NE (menu, nullptr);
    chooseInit (*menu);

    EXPECT_FLOAT_EQ (real ("chirp"), hatched);
    EXPECT_EQ (host.events, HostRecorder::gesturesFor ({ "chirp" }));
}

TEST_F (InitMenuTest, GestureIsSentEvenWhenTheValueIsAlreadyInit)
{
    HostRecorder host (*processor);
    auto* menu = openMenuOn ("flutter", rightButton);
    ASSERT_NE (menu, nullptr);
    chooseInit (*menu);

    // The knob already stands at its init value, so an unchanged value must not suppress the
    // gesture.
    EXPECT_FLOAT_EQ (real ("flutter"), 0.1f);
    EXPECT_EQ (host.events, HostRecorder::gesturesFor ({ "flutter" }));
}

TEST_F (InitMenuTest, DismissingTheMenuOrClosingTheEditorFirstChangesNothing)
{
    const struct { const char* what; bool closeFirst; juce::KeyPress key; } cases[] {
        { "dismissed with Escape", false, escapeKey },
        { "editor closed, then INIT chosen", true, returnKey },
        { "editor closed, then dismissed", true, escapeKey },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setReal ("quavel", 0.8f);
        // A new recorder after setReal keeps that change out of the events.
        HostRecorder host (*processor);
        auto* menu = openMenuOn ("quavel", rightButton);
        ASSERT_NE (menu, nullptr);
        // INIT is highlighted in each case, so Return really chooses it and Escape really turns it
        // down.
        pressKey (*menu, downKey);

        if (c.closeFirst)
            closeEditor();

        // The menu window outlives the editor here, so its answer arrives when there is no editor
        // left to act on it.
        pressKey (*menu, c.key);
        pumpMessages();

        EXPECT_EQ (openMenuWindow(), nullptr);
        EXPECT_FLOAT_EQ (real ("quavel"), 0.8f);
        EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ").toStdString();

        if (c.closeFirst)
            openEditor();
    }
}
