/*
 * Opens, ticks, paints and closes the editor while a second thread pushes audio through the same
 * processor, then compares the processor with what was noted before. A further test checks that a
 * reopened editor begins its animation from the start values.
 */
#include "QuavelTestFixture.h"

#include <atomic>
#include <thread>

namespace
{
// The host's audio thread: blocks of a tone through the processor until told to stop.
struct AudioThread
{
    // The processor is prepared before the thread starts, so no block can reach it unprepared. It
    // is held by reference and must outlive this object.
    explicit AudioThread (QuavelAudioProcessor& p) : processor (p)
    {
        processor.prepareToPlay (48000.0, 256);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        // The flag has to be set before the join, or run() would not end; destroying a std::thread
        // that is still joinable would terminate the program.
        stop = true;
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (! stop)
        {
            // The buffer is filled afresh for each block, while the phase runs on across blocks. A
            // step of 0.0575 at 48000 Hz is a tone of about 439 Hz.
            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.0575)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.5f * (float) std::sin (phase));

            processor.processBlock (buffer, midi);
            ++blocks;
        }
    }

    QuavelAudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::thread thread;
};

juce::String stateOf (QuavelAudioProcessor& processor)
{
    // The whole state as text, so one string comparison covers its properties and children.
    return processor.parameters.copyState().toXmlString();
}
} // namespace

//==============================================================================
// Opening and closing the view while the audio runs leaves the processor as it was. Leaks
// show in the sanitizer run and in JUCE's leak detector at exit.
TEST_F (EditorTest, OpeningAndClosingWhileAudioRunsChangesNothing)
{
    closeEditor();
    processor->setCurrentProgram (6);
    setReal ("bypass", 1.0f);
    setReal ("beak", 0.42f);

    std::vector<float> values;

    for (auto* p : processor->getParameters())
        values.push_back (p->getValue());

    const auto state = stateOf (*processor);
    const auto program = processor->getCurrentProgram();
    const auto slotB = processor->showingSlotB;
    const auto history = processor->backHistory.size();

    {
        // The inner scope joins the audio thread before the comparisons below, so nothing is
        // processing while they read.
        AudioThread audio (*processor);

        for (int round = 0; round < 100; ++round)
        {
            openEditor();

            for (int tick = 0; tick < 3; ++tick)
                inspectEditor->tick();

            (void) editor->createComponentSnapshot ({ 0, 0, 850, 580 }, true, 0.25f);
            closeEditor();
        }

        // Without this the test could pass with no audio having run beside the editor.
        EXPECT_GT (audio.blocks.load(), 0);
    }

    EXPECT_EQ (processor->getActiveEditor(), nullptr);
    EXPECT_EQ (stateOf (*processor), state);
    EXPECT_EQ (processor->getCurrentProgram(), program);
    EXPECT_EQ (processor->showingSlotB, slotB);
    EXPECT_EQ (processor->backHistory.size(), history);

    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ (processor->getParameters()[(int) i]->getValue(), values[i]) << processor->getParameters()[(int) i]->getName (32);
}

TEST_F (EditorTest, ReopenedEditorStartsItsAnimationAgain)
{
    // Both inputs stay at 1 in the processor, so the zeros expected after reopening can't come
    // from silent inputs.
    processor->displayModulation = 1.0f;
    processor->displayChirpLevel = 1.0f;

    for (int tick = 0; tick < 10; ++tick)
        inspectEditor->tick();

    closeEditor();
    openEditor();

    EXPECT_EQ (inspectEditor->bobAngle(), 0.0f);
    EXPECT_EQ (inspectEditor->smoothedWobble(), 0.0f);
    EXPECT_EQ (inspectEditor->chirpHold(), 0.0f);
    EXPECT_EQ (inspectEditor->bird().wobble, 0.0f);
    EXPECT_EQ (inspectEditor->bird().amount, 0.6f) << "the bird's own start value until the first tick";
}
