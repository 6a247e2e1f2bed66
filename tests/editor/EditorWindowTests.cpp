#include "QuavelTestFixture.h"

namespace
{
struct ChildPlace
{
    juce::Component* child;
    juce::Rectangle<int> bounds;
};

// Every child in z-order (back to front) with its place in editor pixels.
std::vector<ChildPlace> expectedLayout (QuavelEditorInspector& e)
{
    return {
        { &e.bird(),                    { 10,  60,  450, 470 } },
        { &e.knob ("quavel"),           { 494, 142, 130, 130 } },
        { &e.knobCaption ("quavel"),    { 494, 272, 130, 16 } },
        { &e.knob ("chirp"),            { 488, 300, 76,  76 } },
        { &e.knobCaption ("chirp"),     { 488, 376, 76,  14 } },
        { &e.knob ("beak"),             { 568, 300, 76,  76 } },
        { &e.knobCaption ("beak"),      { 568, 376, 76,  14 } },
        { &e.knob ("flutter"),          { 648, 300, 76,  76 } },
        { &e.knobCaption ("flutter"),   { 648, 376, 76,  14 } },
        { &e.knob ("feathers"),         { 728, 300, 76,  76 } },
        { &e.knobCaption ("feathers"),  { 728, 376, 76,  14 } },
        { &e.knob ("freeSpeed"),        { 682, 200, 76,  76 } },
        { &e.knobCaption ("freeSpeed"), { 672, 274, 96,  14 } },
        { &e.speedBox(),                { 654, 168, 130, 26 } },
        { &e.speedLabel(),              { 654, 146, 130, 16 } },
        { &e.presetCombo(),             { 486, 104, 158, 26 } },
        { &e.saveButton(),              { 652, 104, 76,  26 } },
        { &e.deleteButton(),            { 734, 104, 70,  26 } },
        { &e.abButton(),                { 596, 460, 44,  30 } },
        { &e.copyButton(),              { 648, 460, 70,  30 } },
        { &e.bypassButton(),            { 486, 460, 100, 30 } },
        { &e.seedBox(),                 { 528, 414, 80,  30 } },
        { &e.seedLabel(),               { 486, 420, 44,  20 } },
        { &e.hatchButton(),             { 654, 410, 112, 38 } },
        { &e.backButton(),              { 616, 410, 34,  38 } },
        { &e.forwardButton(),           { 770, 410, 34,  38 } },
    };
}

void expectChildrenInPlace (QuavelAudioProcessorEditor& editor, QuavelEditorInspector& inspect)
{
    const auto layout = expectedLayout (inspect);
    ASSERT_EQ (editor.getNumChildComponents(), (int) layout.size());

    for (int i = 0; i < (int) layout.size(); ++i)
    {
        auto* child = editor.getChildComponent (i);
        EXPECT_EQ (child, layout[(size_t) i].child) << "child " << i << " is out of z-order";
        EXPECT_TRUE (child->isVisible()) << "child " << i;
        EXPECT_EQ (child->getBounds(), layout[(size_t) i].bounds) << "child " << i;
    }
}
} // namespace

//==============================================================================
TEST_F (EditorTest, OpensAtItsFixedSize)
{
    EXPECT_EQ (editor->getWidth(), 850);
    EXPECT_EQ (editor->getHeight(), 580);
    EXPECT_FALSE (editor->isResizable());
}

TEST_F (EditorTest, PlacesEveryChildInZOrder)
{
    expectChildrenInPlace (*editor, *inspectEditor);
}

TEST_F (EditorTest, ChildrenStayInPlaceWhenTheSizeChanges)
{
    for (const auto& size : { juce::Point<int> (1000, 700), juce::Point<int> (400, 300), juce::Point<int> (850, 580) })
    {
        SCOPED_TRACE (size.toString());
        editor->setSize (size.x, size.y);
        expectChildrenInPlace (*editor, *inspectEditor);
    }
}

TEST_F (EditorTest, KnobsCarryCaptionsAndNoValueText)
{
    const std::pair<const char*, const char*> captions[] {
        { "quavel", "QUAVEL" }, { "chirp", "CHIRP" }, { "beak", "BEAK" },
        { "flutter", "FLUTTER" }, { "feathers", "FEATHERS" }, { "freeSpeed", "FREE HZ" },
    };

    for (const auto& [id, text] : captions)
    {
        auto& knob = inspectEditor->knob (id);
        EXPECT_EQ (inspectEditor->knobCaption (id).getText(), text);
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << id;
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox) << id;

        // Double-click and Alt-click go back to the parameter's default.
        const auto* parameter = processor->parameters.getParameter (id);
        EXPECT_TRUE (knob.isDoubleClickReturnEnabled()) << id;
        EXPECT_NEAR (knob.getDoubleClickReturnValue(), parameter->convertFrom0to1 (parameter->getDefaultValue()), 1.0e-6) << id;
    }

    EXPECT_EQ (inspectEditor->speedLabel().getText(), "SPEED");
}

// Each attachment in turn is let go; only the knob it bound stops following its parameter.
TEST_F (EditorTest, KnobAttachmentsBindTheKnobsInOrder)
{
    auto& attachments = inspectEditor->knobAttachments();
    const auto knobs = inspectEditor->knobs();
    ASSERT_EQ (attachments.size(), knobs.size());

    // A new value on every call, so a released knob left where it was never matches by chance.
    float target = 0.1f;
    auto follows = [this, &target] (InitSlider& knob, const juce::String& id)
    {
        auto& parameter = param (id);
        target += 0.01f;
        parameter.setValueNotifyingHost (target);
        return std::abs (knob.getValue() - parameter.convertFrom0to1 (target)) < 1.0e-4;
    };

    for (size_t released = 0; released < attachments.size(); ++released)
    {
        attachments[released].reset();

        for (size_t k = 0; k < knobs.size(); ++k)
            EXPECT_EQ (follows (*knobs[k].first, knobs[k].second), k > released)
                << knobs[k].second << " after releasing attachment " << released;
    }
}

TEST_F (EditorTest, TurningAKnobMovesItsParameter)
{
    const std::pair<const char*, double> turns[] {
        { "quavel", 0.9 }, { "chirp", 0.4 }, { "beak", 0.75 }, { "flutter", 0.6 }, { "feathers", 0.2 }, { "freeSpeed", 7.5 },
    };

    for (const auto& [id, value] : turns)
    {
        inspectEditor->knob (id).setValue (value, juce::sendNotificationSync);
        EXPECT_NEAR (real (id), value, 1.0e-4) << id;
    }
}

TEST_F (EditorTest, HostChangesMoveTheKnobs)
{
    // A program change on the message thread: row 14 of the factory bank.
    processor->setCurrentProgram (14);
    const std::pair<const char*, double> program[] {
        { "quavel", 1.0 }, { "chirp", 1.0 }, { "beak", 0.65 }, { "flutter", 0.85 }, { "feathers", 1.0 }, { "freeSpeed", 14.5 },
    };

    for (const auto& [id, value] : program)
        EXPECT_NEAR (inspectEditor->knob (id).getValue(), value, 1.0e-4) << id;

    EXPECT_EQ (inspectEditor->speedBox().getSelectedId(), 8);

    // Automation as the host's edit controller sends it, on the message thread.
    setReal ("beak", 0.25f);
    setReal ("freeSpeed", 3.0f);
    EXPECT_NEAR (inspectEditor->knob ("beak").getValue(), 0.25, 1.0e-4);
    EXPECT_NEAR (inspectEditor->knob ("freeSpeed").getValue(), 3.0, 1.0e-4);
}

TEST_F (EditorTest, SpeedBoxAndParameterShareTheirChoices)
{
    auto& box = inspectEditor->speedBox();
    const juce::StringArray items { "1/1", "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T", "Free" };
    ASSERT_EQ (box.getNumItems(), items.size());

    for (int i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (box.getItemText (i), items[i]);
        EXPECT_EQ (box.getItemId (i), i + 1);
    }

    box.setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (real ("speed"), 7.0f) << "\"Free\" is the eighth choice";

    setReal ("speed", 2.0f);
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_EQ (box.getText(), "1/4");
}

TEST_F (EditorTest, ClicksOnTheBirdReachNothing)
{
    auto& bird = inspectEditor->bird();
    bool self = true, children = true;
    bird.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // Where nothing else lies over the bird, a click lands on the editor itself, which has no
    // mouse handling of its own. (A host shows the editor.)
    editor->setVisible (true);
    for (const auto& point : { juce::Point<int> (235, 370), juce::Point<int> (20, 70), juce::Point<int> (455, 525) })
        EXPECT_EQ (editor->getComponentAt (point), editor.get()) << point.toString();
}
