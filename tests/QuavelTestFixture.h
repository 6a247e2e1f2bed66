#pragma once

#include "processor/QuavelAudioProcessor.h"
#include "editor/QuavelAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Reaches the processor's private engine state for tests.
struct QuavelProcessorInspector
{
    explicit QuavelProcessorInspector (QuavelAudioProcessor& p) : processor (p) {}

    int chunkSize() const          { return processor.chunkSize; }
    int delayLength() const        { return processor.delayLength; }
    double hostBpm() const         { return processor.hostBpm; }
    double sampleRate() const      { return processor.sampleRate; }
    int appliedSeed() const        { return processor.appliedSeed; }
    const std::map<juce::String, float>& initValues() const { return processor.initValues; }
    const juce::ValueTree& slotA() const { return processor.compareSlotA; }
    const juce::ValueTree& slotB() const { return processor.compareSlotB; }
    void setInitValue (const juce::String& id, float value) { processor.initValues[id] = value; }

    // Engine state.
    double lfoPhase() const        { return processor.lfoPhase; }
    double beatPhase() const       { return processor.beatPhase; }
    float smoothedDelay() const    { return processor.smoothedDelay; }
    int delayWriteIndex() const    { return processor.delayWriteIndex; }
    float drift() const            { return processor.drift; }
    float driftTarget() const      { return processor.driftTarget; }
    int driftCountdown() const     { return processor.driftCountdown; }
    int chirpCountdown() const     { return processor.chirpCountdown; }
    float chirpPhase() const       { return processor.chirpPhase; }
    float chirpSign() const        { return processor.chirpSign; }
    float chirpIncrement() const   { return processor.chirpIncrement; }
    float filterState (int lane, int k) const { return processor.filterState[lane][k]; }
    juce::int64 randomSeed() const { return processor.dspRandom.getSeed(); }
    int workBufferSize() const     { return processor.workBuffer.getNumSamples(); }

    void reseedRandom (int seed)   { processor.reseedRandom (seed); }
    void scheduleNextChirp()       { processor.scheduleNextChirp(); }

    // Copies, so a test can run a ramp without touching the engine.
    juce::SmoothedValue<float> smoother (const juce::String& id) const
    {
        if (id == "quavel")   return processor.quavelSmoother;
        if (id == "chirp")    return processor.chirpSmoother;
        if (id == "beak")     return processor.beakSmoother;
        if (id == "flutter")  return processor.flutterSmoother;
        if (id == "feathers") return processor.feathersSmoother;
        return processor.bypassSmoother;
    }

    float delaySample (int lane, int index) const { return processor.delayBuffer.getSample (lane, index); }

    // Everything that moves while the engine processes, for "nothing changed" checks; the
    // delay line with its write position can be left out.
    std::vector<double> engineState (bool withDelayLine = true) const
    {
        std::vector<double> values { processor.lfoPhase, processor.beatPhase, processor.smoothedDelay,
                                     processor.drift, processor.driftTarget,
                                     (double) processor.driftCountdown, (double) processor.chirpCountdown,
                                     processor.chirpPhase, processor.chirpIncrement, processor.chirpSign,
                                     (double) processor.dspRandom.getSeed(), (double) processor.appliedSeed };

        for (const auto& lane : processor.filterState)
            values.insert (values.end(), { lane[0], lane[1] });

        for (const auto* s : { &processor.quavelSmoother, &processor.chirpSmoother, &processor.beakSmoother,
                               &processor.flutterSmoother, &processor.feathersSmoother, &processor.bypassSmoother })
            values.push_back (s->getCurrentValue());

        if (! withDelayLine)
            return values;

        values.push_back (processor.delayWriteIndex);

        for (int c = 0; c < processor.delayBuffer.getNumChannels(); ++c)
            for (int i = 0; i < processor.delayBuffer.getNumSamples(); ++i)
                values.push_back (processor.delayBuffer.getSample (c, i));

        return values;
    }

    QuavelAudioProcessor& processor;
};

// A fresh processor per test, with helpers to set and read parameters by real value.
class ProcessorTest : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = processor->parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    void setReal (const juce::String& id, float realValue)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (realValue));
    }

    float real (const juce::String& id)
    {
        return processor->parameters.getRawParameterValue (id)->load();
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    std::unique_ptr<QuavelAudioProcessor> processor = std::make_unique<QuavelAudioProcessor>();
    QuavelProcessorInspector inspect { *processor };
};

// Test signals and a bit-exact buffer comparison.
inline juce::AudioBuffer<float> noiseBuffer (int channels, int samples, float amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);

    return buffer;
}

inline juce::AudioBuffer<float> constantBuffer (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);

    return buffer;
}

// Index of the first sample whose bits differ in any channel, or -1 when both are identical.
inline int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 0;

    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c, i), b.getReadPointer (c, i), sizeof (float)) != 0)
                return i;

    return -1;
}

// A state blob laid out by hand: magic, little-endian length field, the text, a closing zero.
inline juce::MemoryBlock blobOf (const juce::String& xmlText, juce::uint32 magic = 0x21324356,
                                  std::optional<juce::uint32> lengthField = {})
{
    const auto text = xmlText.toStdString();
    const auto length = lengthField.value_or ((juce::uint32) text.size());

    juce::MemoryBlock blob;
    for (const auto word : { magic, length })
        for (int shift = 0; shift < 32; shift += 8)
            blob.append (std::array<juce::uint8, 1> { (juce::uint8) (word >> shift) }.data(), 1);

    blob.append (text.data(), text.size());
    blob.append ("", 1);
    return blob;
}

// A play head that reports a fixed tempo, or no tempo at all.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

    bool hasPosition = true;
    juce::Optional<double> bpm;
};

// The nine parameter IDs in layout order, with their default real values.
inline const std::vector<std::pair<juce::String, float>> parameterDefaults {
    { "quavel", 0.15f }, { "speed", 2.0f }, { "freeSpeed", 2.0f }, { "chirp", 0.05f }, { "beak", 0.3f },
    { "flutter", 0.1f }, { "feathers", 0.55f }, { "seed", 11711.0f }, { "bypass", 0.0f }
};

// Points HOME, and the XDG folders that lie below it by default, at another folder for as
// long as it lives; then puts back what was there.
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& home)
    {
        for (const auto& [name, below] : folders)
        {
            const auto* old = std::getenv (name);
            saved.push_back (old != nullptr ? std::optional<std::string> (old) : std::nullopt);
            setenv (name, home.getChildFile (below).getFullPathName().toRawUTF8(), 1);
        }
    }

    ~ScopedHome()
    {
        for (size_t i = 0; i < folders.size(); ++i)
        {
            if (saved[i].has_value())
                setenv (folders[i].first, saved[i]->c_str(), 1);
            else
                unsetenv (folders[i].first);
        }
    }

    ScopedHome (const ScopedHome&) = delete;
    ScopedHome& operator= (const ScopedHome&) = delete;

private:
    static constexpr std::array<std::pair<const char*, const char*>, 4> folders { {
        { "HOME", "" }, { "XDG_CACHE_HOME", ".cache" }, { "XDG_CONFIG_HOME", ".config" }, { "XDG_DATA_HOME", ".local/share" }
    } };

    std::vector<std::optional<std::string>> saved;
};

// A processor whose preset root is missing when each test starts. Each test gets its own
// home under the build folder, so test processes can run side by side, and the root is
// checked to lie inside it before anything is deleted.
class PresetFolderTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto home = juce::File (QUAVEL_TEST_HOME).getChildFile (juce::String (test->test_suite_name()) + "." + test->name());
        testHome.emplace (home);

        root = processor->getPresetRootFolder();
        factoryFolder = processor->getFactoryPresetFolder();
        userFolder = processor->getUserPresetFolder();
        marker = root.getChildFile (".factory-v2");

        ASSERT_TRUE (root.isAChildOf (home)) << root.getFullPathName() << " is not inside " << home.getFullPathName();
        root.deleteRecursively();
        ASSERT_FALSE (root.exists());
    }

    std::optional<ScopedHome> testHome;
    juce::File root, factoryFolder, userFolder, marker;
};

// Reaches the editor's controls, animation state and handlers for tests.
struct QuavelEditorInspector
{
    explicit QuavelEditorInspector (QuavelAudioProcessorEditor& e) : editor (e) {}

    void tick()                          { editor.timerCallback(); }
    BirdComponent& bird()                { return editor.bird; }
    const QuavelLookAndFeel& lookAndFeel() const { return editor.editorLookAndFeel; }
    std::array<FeatherParticle, 12>& feathers() { return editor.feathers; }
    float bobAngle() const               { return editor.bobAngle; }
    void setBobAngle (float angle)       { editor.bobAngle = angle; }
    float smoothedWobble() const         { return editor.smoothedWobble; }
    float chirpHold() const              { return editor.chirpHold; }

    // The six knobs in attachment order, with their parameter IDs.
    std::vector<std::pair<InitSlider*, juce::String>> knobs()
    {
        return { { &editor.quavelKnob, "quavel" }, { &editor.chirpKnob, "chirp" }, { &editor.beakKnob, "beak" },
                 { &editor.flutterKnob, "flutter" }, { &editor.feathersKnob, "feathers" }, { &editor.freeSpeedKnob, "freeSpeed" } };
    }

    InitSlider& knob (const juce::String& id)
    {
        for (auto& [knob, knobId] : knobs())
            if (knobId == id)
                return *knob;

        ADD_FAILURE() << "no knob for " << id;
        return editor.quavelKnob;
    }

    InitComboBox& speedBox()             { return editor.speedBox; }
    juce::ComboBox& presetCombo()        { return editor.presetCombo; }
    juce::TextButton& saveButton()       { return editor.saveButton; }
    juce::TextButton& deleteButton()     { return editor.deleteButton; }
    juce::TextButton& abButton()         { return editor.abButton; }
    juce::TextButton& copyButton()       { return editor.copyButton; }
    juce::TextButton& bypassButton()     { return editor.bypassButton; }
    juce::TextButton& hatchButton()      { return editor.hatchButton; }
    juce::TextButton& backButton()       { return editor.backButton; }
    juce::TextButton& forwardButton()    { return editor.forwardButton; }
    juce::TextEditor& seedBox()          { return editor.seedBox; }
    juce::Label& seedLabel()             { return editor.seedLabel; }
    const juce::Array<juce::File>& presetFiles() const { return editor.presetFiles; }
    int factoryFileCount() const         { return editor.factoryFileCount; }
    const auto& knobAttachments() const  { return editor.knobAttachments; }

    // Window, layout, background and timer.
    juce::Label& speedLabel()            { return editor.speedLabel; }
    auto& knobAttachments()              { return editor.knobAttachments; }

    // The six knob captions in the knobs' order, with their knobs' parameter IDs.
    std::vector<std::pair<juce::Label*, juce::String>> knobCaptions()
    {
        return { { &editor.quavelLabel, "quavel" }, { &editor.chirpLabel, "chirp" }, { &editor.beakLabel, "beak" },
                 { &editor.flutterLabel, "flutter" }, { &editor.feathersLabel, "feathers" }, { &editor.freeSpeedLabel, "freeSpeed" } };
    }

    juce::Label& knobCaption (const juce::String& id)
    {
        for (auto& [caption, knobId] : knobCaptions())
            if (knobId == id)
                return *caption;

        ADD_FAILURE() << "no caption for " << id;
        return editor.quavelLabel;
    }

    //==============================================================================
    // Preset bar, compare, seed and hatch, INIT menus.
    void syncPresetCombo()               { editor.syncPresetCombo(); }

    // The preset combo's rows as the user reads them: "[HEADING]", "--" for a separator,
    // "id text" for an entry.
    juce::StringArray presetRows()
    {
        juce::StringArray rows;

        for (juce::PopupMenu::MenuItemIterator it (*editor.presetCombo.getRootMenu()); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSectionHeader)
                rows.add ("[" + item.text + "]");
            else if (item.isSeparator)
                rows.add ("--");
            else
                rows.add (juce::String (item.itemID) + " " + item.text);
        }

        return rows;
    }

    juce::String selectedPresetText() const { return editor.presetCombo.getText(); }

    QuavelAudioProcessorEditor& editor;
};

// An editor opened on the fixture's processor, with its own preset home; closed as the host
// closes it.
class EditorTest : public PresetFolderTest
{
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        openEditor();
    }

    void TearDown() override
    {
        closeEditor();
    }

    void openEditor()
    {
        editor.reset (dynamic_cast<QuavelAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        inspectEditor = std::make_unique<QuavelEditorInspector> (*editor);
    }

    void closeEditor()
    {
        inspectEditor.reset();

        if (editor != nullptr)
        {
            processor->editorBeingDeleted (editor.get());
            editor.reset();
        }
    }

    std::unique_ptr<QuavelAudioProcessorEditor> editor;
    std::unique_ptr<QuavelEditorInspector> inspectEditor;
};

//==============================================================================
// Dialogs, menus and gestures, as the user and the host meet them.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace juce
{
inline void PrintTo (const StringArray& strings, std::ostream* out)
{
    *out << "{ \"" << strings.joinIntoString ("\", \"") << "\" }";
}
} // namespace juce

// Runs the message loop until nothing is pending: async clicks, modal results, deletions.
inline void pumpMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}

// The modal component of a type, innermost first, or null.
template <typename ComponentType>
ComponentType* findModal()
{
    auto* manager = juce::ModalComponentManager::getInstance();

    for (int i = 0; i < manager->getNumModalComponents(); ++i)
        if (auto* found = dynamic_cast<ComponentType*> (manager->getModalComponent (i)))
            return found;

    return nullptr;
}

inline juce::AlertWindow* openDialog() { return findModal<juce::AlertWindow>(); }

// The window of the popup menu on top, found on the desktop.
inline juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c->getName() == "menu" && c->isVisible())
            return c;

    return nullptr;
}

// The item texts of a menu window, read as a screen reader reads them.
inline juce::StringArray menuItemTexts (juce::Component& menuWindow)
{
    juce::StringArray texts;

    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* handler = child->getAccessibilityHandler();
                handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem)
                texts.add (handler->getTitle());
            else
                visit (*child);
        }
    };

    visit (menuWindow);
    return texts;
}

// A key press as the window delivers it: to the component, then up its parents until one
// takes it.
inline bool pressKey (juce::Component& target, const juce::KeyPress& key)
{
    for (auto* c = &target; c != nullptr; c = c->getParentComponent())
        if (c->keyPressed (key))
            return true;

    return false;
}

inline void typeText (juce::Component& target, const juce::String& text)
{
    for (auto character : text)
        pressKey (target, juce::KeyPress ((int) character, {}, character));
}

// A mouse press at the middle of a component, with the given buttons and keys held.
inline void pressMouse (juce::Component& target, juce::ModifierKeys mods)
{
    const auto centre = target.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    target.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                                        juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                        &target, &target, now, centre, now, 1, false));
}

// What the host hears from the processor: gestures and value changes, by parameter ID.
struct HostRecorder : juce::AudioProcessorListener
{
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.add ("set " + idOf (index)); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + idOf (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + idOf (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::String idOf (int index) const
    {
        if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return p->paramID;

        return juce::String (index);
    }

    // One gesture for each ID, in this order.
    static juce::StringArray gesturesFor (std::initializer_list<const char*> ids)
    {
        juce::StringArray expected;

        for (const auto* id : ids)
            expected.addArray ({ juce::String ("begin ") + id, juce::String ("set ") + id, juce::String ("end ") + id });

        return expected;
    }

    juce::AudioProcessor& processor;
    juce::StringArray events;
};
