// State calls from several threads at once, as a Linux host without a run loop makes them: the
// framework's VST3 client then runs a message thread of its own, where the value-tree state's
// timer flushes parameter values into the tree, while the host picks programs on its own thread
// and saves or restores state from a worker. This program is also built under ThreadSanitizer,
// which reports any unguarded write to or copy of the tree. It is a program of its own because
// stopping the message thread's dispatch loop cannot be undone within a process.

#include "QuavelTestFixture.h"

#include <atomic>
#include <thread>

namespace
{
// A message thread of the test's own, as the plug-in client has on Linux.
class PluginMessageThread : public juce::Thread
{
public:
    PluginMessageThread() : juce::Thread ("Plugin Message Thread")
    {
        startThread();
        started.wait (10000);
    }

    ~PluginMessageThread() override
    {
        juce::MessageManager::getInstance()->stopDispatchLoop();
        stopThread (10000);

        // Back to the thread that made the message manager, which deletes it at the end.
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        started.signal();
        juce::MessageManager::getInstance()->runDispatchLoop();
    }

private:
    juce::WaitableEvent started;
};

// Runs each job on a thread of its own and waits for all of them.
void runTogether (std::initializer_list<std::function<void()>> jobs)
{
    std::vector<std::thread> threads;

    for (const auto& job : jobs)
        threads.emplace_back (job);

    for (auto& thread : threads)
        thread.join();
}
} // namespace

TEST_F (PresetFolderTest, StateIsWrittenAndCopiedSafelyFromTheHostsThreads)
{
    constexpr int programChanges = 200, saves = 100, installs = 3;
    juce::MemoryBlock lastBlob;

    {
        PluginMessageThread messageThread;
        ASSERT_FALSE (juce::MessageManager::getInstance()->isThisTheMessageThread());

        runTogether ({
            // The host's thread: programs, and parameter changes for the timer to flush.
            [&]
            {
                auto& quavel = *processor->parameters.getParameter ("quavel");

                for (int i = 0; i < programChanges; ++i)
                {
                    processor->setCurrentProgram (i % processor->getNumPrograms());
                    quavel.setValueNotifyingHost ((float) (i % 10) / 10.0f);
                }
            },
            // A worker that saves and restores the state and writes preset files.
            [&]
            {
                for (int i = 0; i < saves; ++i)
                {
                    juce::MemoryBlock blob;
                    processor->getStateInformation (blob);
                    processor->setStateInformation (blob.getData(), (int) blob.getSize());
                    lastBlob = blob;
                }
            },
            [&]
            {
                for (int i = 0; i < installs; ++i)
                {
                    marker.deleteFile();
                    processor->installFactoryPresets();
                    processor->saveUserPreset ("Mine");
                    processor->loadPreset (userFolder.getChildFile ("Mine.xml"));
                }
            },
        });
    }

    // Everything arrived whole: the last saved state restores in a fresh processor, the bank
    // and the user preset were written, and unless the user preset came last, the current
    // program is the one the live state names (the last program chosen, or the one named by
    // the last state restored).
    QuavelAudioProcessor restored;
    restored.setStateInformation (lastBlob.getData(), (int) lastBlob.getSize());
    EXPECT_TRUE (restored.parameters.state.hasProperty ("presetName"));
    EXPECT_TRUE (marker.existsAsFile());
    EXPECT_TRUE (restored.loadPreset (userFolder.getChildFile ("Mine.xml")));
    const auto liveName = processor->parameters.state.getProperty ("presetName").toString();

    if (liveName != "Mine")
    {
        EXPECT_EQ (processor->getProgramName (processor->getCurrentProgram()), liveName);
    }
}
