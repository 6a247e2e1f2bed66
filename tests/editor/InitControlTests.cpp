/*
 * Feeds hand-made mouse events to a slider and a combo box that divert some clicks to a callback.
 * One table of modifier combinations drives the tests: a diverted click must reach onRightClick
 * and leave the control alone, while the others must behave as on a plain JUCE control. Each case
 * builds its own control, so neither values nor call counts leak into the next.
 */
#include "QuavelTestFixture.h"

namespace
{
using Mods = juce::ModifierKeys;

// The target serves as both event and original component, so positions are in its own coordinates.
// The last argument marks the event as dragged as soon as the position differs from the press.
juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::Point<float> downPosition,
                             Mods mods, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY,
             &target, &target, now, downPosition, now, clicks, position != downPosition };
}

// A press at the middle of the control, then for a slider a drag upwards and the release.
void pressAndDrag (juce::Component& control, Mods mods)
{
    const auto centre = control.getLocalBounds().getCentre().toFloat();
    // Y grows downwards, so -60 is up: in a 76 by 76 control the drag goes from (38, 38) to (38,
    // -22), beyond its edge.
    const auto above = centre.translated (0.0f, -60.0f);

    control.mouseDown (mouseEvent (control, centre, centre, mods));
    control.mouseDrag (mouseEvent (control, above, centre, mods));
    // The release drops the mouse buttons but keeps Ctrl, Alt and Shift as they were.
    control.mouseUp (mouseEvent (control, above, centre, mods.withoutMouseButtons()));
}

// The right button or Ctrl diverts a click, whatever else is held; Alt or Shift with the left
// button does not.
const struct ClickCase
{
    const char* name;
    int flags;
    bool diverted;
} clickCases[] {
    { "right click",           Mods::rightButtonModifier, true },
    { "ctrl + left click",     Mods::leftButtonModifier | Mods::ctrlModifier, true },
    { "ctrl + alt left click", Mods::leftButtonModifier | Mods::ctrlModifier | Mods::altModifier, true },
    { "ctrl + right click",    Mods::rightButtonModifier | Mods::ctrlModifier, true },
    { "plain left click",      Mods::leftButtonModifier, false },
    { "alt + left click",      Mods::leftButtonModifier | Mods::altModifier, false },
    { "shift + left click",    Mods::leftButtonModifier | Mods::shiftModifier, false },
};

struct SliderUnderTest
{
    SliderUnderTest()
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0);
        // Starting in the middle of the range leaves room to see a move either way.
        slider.setValue (0.5, juce::dontSendNotification);
        slider.setBounds (0, 0, 76, 76);
    }

    InitSlider slider;
};

struct ComboBoxUnderTest
{
    ComboBoxUnderTest()
    {
        // Ids count from 1, so id 2 is "two", and a changed selection would show in either
        // direction.
        box.addItemList ({ "one", "two", "three" }, 1);
        box.setSelectedId (2, juce::dontSendNotification);
        box.setBounds (0, 0, 130, 26);
    }

    InitComboBox box;
};
} // namespace

//==============================================================================
TEST (InitSlider, RightAndCtrlClicksGoToTheCallbackOthersToTheSlider)
{
    for (const auto& c : clickCases)
    {
        SCOPED_TRACE (c.name);
        SliderUnderTest fixture;
        int calls = 0;
        fixture.slider.onRightClick = [&calls] { ++calls; };

        pressAndDrag (fixture.slider, Mods (c.flags));

        EXPECT_EQ (calls, c.diverted ? 1 : 0);

        // The value is checked for diverted clicks only, since the other drags may move it.
        if (c.diverted)

        {

            EXPECT_EQ (fixture.slider.getValue(), 0.5) << "the value stays";

        }
    }

    // A plain drag upwards turns the knob.
    SliderUnderTest fixture;
    pressAndDrag (fixture.slider, Mods (Mods::leftButtonModifier));
    EXPECT_GT (fixture.slider.getValue(), 0.5);
}

TEST (InitSlider, WithoutACallbackADivertedClickDoesNothing)
{
    for (const auto& c : clickCases)
    {
        if (! c.diverted)
            continue;

        SCOPED_TRACE (c.name);
        SliderUnderTest fixture;
        pressAndDrag (fixture.slider, Mods (c.flags));
        // With no callback the click is still swallowed. If it fell through to the slider, the
        // 60-pixel drag would move the value.
        EXPECT_EQ (fixture.slider.getValue(), 0.5);
    }
}

TEST (InitSlider, DoubleClickReachesTheSlider)
{
    SliderUnderTest fixture;
    int calls = 0;
    fixture.slider.onRightClick = [&calls] { ++calls; };
    // The return value differs from the starting 0.5, so reaching 0.25 proves the slider handled
    // the double click.
    fixture.slider.setDoubleClickReturnValue (true, 0.25);

    const auto centre = fixture.slider.getLocalBounds().getCentre().toFloat();
    fixture.slider.mouseDoubleClick (mouseEvent (fixture.slider, centre, centre, Mods (Mods::leftButtonModifier), 2));

    EXPECT_EQ (fixture.slider.getValue(), 0.25);
    EXPECT_EQ (calls, 0);
}

TEST (InitComboBox, RightAndCtrlClicksGoToTheCallbackOthersOpenTheList)
{
    for (const auto& c : clickCases)
    {
        SCOPED_TRACE (c.name);
        ComboBoxUnderTest fixture;
        int calls = 0;
        fixture.box.onRightClick = [&calls] { ++calls; };

        const auto centre = fixture.box.getLocalBounds().getCentre().toFloat();
        // The press alone is enough, because the list opens on mouse down.
        fixture.box.mouseDown (mouseEvent (fixture.box, centre, centre, Mods (c.flags)));

        EXPECT_EQ (calls, c.diverted ? 1 : 0);
        EXPECT_EQ (fixture.box.isPopupActive(), ! c.diverted);
        EXPECT_EQ (fixture.box.getSelectedId(), 2);
        // Closes a list opened by an undiverted click before its combo box goes out of scope.
        fixture.box.hidePopup();
    }
}

TEST (InitComboBox, WithoutACallbackADivertedClickDoesNothing)
{
    ComboBoxUnderTest fixture;
    const auto centre = fixture.box.getLocalBounds().getCentre().toFloat();
    fixture.box.mouseDown (mouseEvent (fixture.box, centre, centre, Mods (Mods::rightButtonModifier)));

    EXPECT_FALSE (fixture.box.isPopupActive());
    EXPECT_EQ (fixture.box.getSelectedId(), 2);
}
