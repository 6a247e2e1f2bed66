// Audio-thread safety of processBlock. This program replaces the global allocation
// functions (AllocationCounter.h) to count every allocation and release made while a block is
// processed, so it runs apart from the other tests.

#include "QuavelTestFixture.h"

#include "processor/AllocationCounter.h"

#include <cmath>

//==============================================================================
namespace
{
// Storing the pointer in a volatile keeps the compiler from removing a matched allocation and
// release as having no effect.
void* volatile allocationSink = nullptr;
} // namespace

// The zero counts demanded of processBlock below mean something only if the counter does notice
// allocations, which is proved here first.
TEST (AllocationCounterTest, SeesAllocationsOnItsOwnThread)
{
    {
        AllocationCounter counter;
        allocationSink = ::operator new (64);
        ::operator delete (allocationSink);
        EXPECT_GE (counter.allocations(), 1);
        EXPECT_GE (counter.releases(), 1);
    }

   #if QUAVEL_COUNTS_MALLOC
    {
        AllocationCounter counter;
        allocationSink = std::malloc (32);
        std::free (allocationSink);
        EXPECT_EQ (counter.allocations(), 1);
        EXPECT_EQ (counter.releases(), 1);
    }
   #endif

    {
        AllocationCounter counter;
        const auto text = juce::String::repeatedString ("quavel", 50);
        EXPECT_GE (counter.allocations(), 1);
        EXPECT_EQ (text.length(), 300);
    }

    // A new counter starts from zero whatever the blocks above have allocated.
    AllocationCounter counter;
    EXPECT_EQ (counter.allocations(), 0);
}

//==============================================================================
class RealtimeTest : public ProcessorTest
{
protected:
    // Moves one to three random parameters, sometimes the bypass, the tempo or a reseed request.
    void automate()
    {
        static const char* const ids[] = { "quavel", "speed", "freeSpeed", "chirp", "beak", "flutter", "feathers", "seed" };

        // The start value is 1 to 3 and the test decrements first: starting at 3, the body runs
        // with n at 2, 1 and 0. The same parameter may be drawn more than once.
        for (int n = 1 + random.nextInt (3); --n >= 0;)
            processor->parameters.getParameter (ids[random.nextInt ((int) std::size (ids))])->setValueNotifyingHost (random.nextFloat());

        if (random.nextInt (40) == 0)
            param ("bypass").setValueNotifyingHost (param ("bypass").getValue() > 0.5f ? 0.0f : 1.0f);

        if (random.nextInt (20) == 0)
            processor->pendingReseed = random.nextInt (100000);

        if (random.nextInt (10) == 0)
        {
            // One draw in eight leaves the play head without a position. The tempo runs from -20
            // up to just under 580, so zero and negative values are covered, and about half the
            // time there is no tempo at all.
            head.hasPosition = random.nextInt (8) != 0;
            head.bpm = random.nextBool() ? juce::Optional<double> (random.nextDouble() * 600.0 - 20.0)
                                         : juce::Optional<double>();
        }
    }

    void fillInput (juce::AudioBuffer<float>& buffer)
    {
        // About one sample in 50 is a peak of 1.4 either way and the rest stay within 1.2, so the
        // input regularly goes beyond full scale.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, random.nextInt (50) == 0 ? (random.nextBool() ? 1.4f : -1.4f)
                                                                 : (random.nextFloat() * 2.0f - 1.0f) * 1.2f);
    }

    // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
    // Adding or removing a single draw changes everything that follows it.
    juce::Random random { 2024 };
    FakePlayHead head;
};

TEST_F (RealtimeTest, ProcessBlockAllocatesNothingAndStaysBounded)
{
    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    // Powers of two appear with their neighbours on both sides, such as 511, 512 and 513, to catch
    // errors at block boundaries.
    const int blockSizes[] = { 1, 2, 3, 5, 7, 16, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129, 255, 256, 257,
                               441, 480, 511, 512, 513, 1000, 1023, 1024, 1025, 2047, 2048, 2049, 3000, 4095, 4096 };

    // The processor keeps the pointer, so what automate() writes to head is there for the
    // following blocks.
    processor->setPlayHead (&head);
    juce::MidiBuffer midi;
    // Runs on across the sample rates instead of restarting. With 34 block sizes per rate, the
    // one-in-seven oversized case falls on different sizes at each rate and reaches every size
    // once over the seven rates.
    int caseIndex = 0;

    for (const auto rate : sampleRates)
    {
        for (const auto blockSize : blockSizes)
        {
            // Now and then the host hands blocks larger than it announced; they are cut up.
            const auto announced = caseIndex % 7 == 6 ? juce::jmax (1, blockSize / 8) : blockSize;
            const auto channels = caseIndex % 5 == 4 ? 1 : 2;
            ++caseIndex;

            // Stands outside the counted scope, since preparing may allocate.
            processor->prepareToPlay (rate, announced);
            juce::AudioBuffer<float> buffer (channels, blockSize);
            // Gives small blocks a long run and large ones at least three calls: size 1 makes 8192
            // calls, size 4096 makes three.
            const auto totalSamples = juce::jmax (8192, 3 * blockSize);
            // Starting at the threshold makes the first block of each case follow an automation
            // step. After that, blocks of 32 or more get one every time, and blocks of one sample
            // every 32nd time.
            int sinceAutomation = 32;

            for (int done = 0; done < totalSamples; done += blockSize)
            {
                if (sinceAutomation >= 32)
                {
                    automate();
                    sinceAutomation = 0;
                }

                // Refilled each time because processBlock writes its output into the same buffer.
                fillInput (buffer);

                long allocations = 0, releases = 0;
                {
                    AllocationCounter counter;
                    processor->processBlock (buffer, midi);
                    // The counts are copied out and the counter's scope closed before the
                    // assertions, whose own allocations must not be counted.
                    allocations = counter.allocations();
                    releases = counter.releases();
                }

                ASSERT_EQ (allocations, 0) << rate << " Hz, block " << blockSize;
                ASSERT_EQ (releases, 0) << rate << " Hz, block " << blockSize;

                for (int c = 0; c < channels; ++c)
                {
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto y = buffer.getSample (c, i);
                        // The limit sits just above the 1.4 input peaks and must hold through
                        // every parameter jump, bypass switch and reseed.
                        ASSERT_TRUE (std::isfinite (y) && std::abs (y) <= 1.5f)
                            << y << " at " << rate << " Hz, block " << blockSize << ", sample " << done + i;
                    }
                }

                sinceAutomation += blockSize;
            }
        }
    }
}
