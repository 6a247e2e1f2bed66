// Audio-thread safety of processBlock. This program replaces the global allocation
// functions to count every allocation and release made while a block is processed, so it
// runs apart from the other tests.

#include "QuavelTestFixture.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> allocationCount { 0 }, releaseCount { 0 };
thread_local bool countingOnThisThread = false;

void noteAllocation() noexcept
{
    if (countingOnThisThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

void noteRelease (void* p) noexcept
{
    if (p != nullptr && countingOnThisThread)
        releaseCount.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (std::size_t size, std::size_t alignment = 0) noexcept
{
    noteAllocation();

    if (alignment <= alignof (std::max_align_t))
        return std::malloc (size == 0 ? 1 : size);

    return std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
}

void release (void* p) noexcept
{
    noteRelease (p);
    std::free (p);
}

// Counts allocations and releases on this thread for its lifetime.
struct AllocationCounter
{
    AllocationCounter()
    {
        allocationCount = 0;
        releaseCount = 0;
        countingOnThisThread = true;
    }

    ~AllocationCounter() { countingOnThisThread = false; }

    long allocations() const { return allocationCount.load(); }
    long releases() const    { return releaseCount.load(); }
};
} // namespace

//==============================================================================
// Global operator new and delete, counted.
void* operator new (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = allocate (size, (std::size_t) alignment))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = allocate (size, (std::size_t) alignment))
        return p;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept   { return allocate (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, (std::size_t) a); }

void operator delete (void* p) noexcept                                   { release (p); }
void operator delete[] (void* p) noexcept                                 { release (p); }
void operator delete (void* p, std::size_t) noexcept                      { release (p); }
void operator delete[] (void* p, std::size_t) noexcept                    { release (p); }
void operator delete (void* p, std::align_val_t) noexcept                 { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept               { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept    { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept  { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept            { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept          { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept   { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }

//==============================================================================
// The C allocator too, on glibc, forwarding to its own entry points. AddressSanitizer
// brings its own allocator, so under it only operator new and delete are counted.
#if defined (__GLIBC__) && ! defined (__SANITIZE_ADDRESS__)
 #define QUAVEL_COUNTS_MALLOC 1

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_realloc (p, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void free (void* p) noexcept
{
    noteRelease (p);
    __libc_free (p);
}
}
#else
 #define QUAVEL_COUNTS_MALLOC 0
#endif

//==============================================================================
namespace
{
void* volatile allocationSink = nullptr;
} // namespace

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

        for (int n = 1 + random.nextInt (3); --n >= 0;)
            processor->parameters.getParameter (ids[random.nextInt ((int) std::size (ids))])->setValueNotifyingHost (random.nextFloat());

        if (random.nextInt (40) == 0)
            param ("bypass").setValueNotifyingHost (param ("bypass").getValue() > 0.5f ? 0.0f : 1.0f);

        if (random.nextInt (20) == 0)
            processor->pendingReseed = random.nextInt (100000);

        if (random.nextInt (10) == 0)
        {
            head.hasPosition = random.nextInt (8) != 0;
            head.bpm = random.nextBool() ? juce::Optional<double> (random.nextDouble() * 600.0 - 20.0)
                                         : juce::Optional<double>();
        }
    }

    void fillInput (juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, random.nextInt (50) == 0 ? (random.nextBool() ? 1.4f : -1.4f)
                                                                 : (random.nextFloat() * 2.0f - 1.0f) * 1.2f);
    }

    juce::Random random { 2024 };
    FakePlayHead head;
};

TEST_F (RealtimeTest, ProcessBlockAllocatesNothingAndStaysBounded)
{
    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    const int blockSizes[] = { 1, 2, 3, 5, 7, 16, 31, 32, 33, 63, 64, 65, 100, 127, 128, 129, 255, 256, 257,
                               441, 480, 511, 512, 513, 1000, 1023, 1024, 1025, 2047, 2048, 2049, 3000, 4095, 4096 };

    processor->setPlayHead (&head);
    juce::MidiBuffer midi;
    int caseIndex = 0;

    for (const auto rate : sampleRates)
    {
        for (const auto blockSize : blockSizes)
        {
            // Now and then the host hands blocks larger than it announced; they are cut up.
            const auto announced = caseIndex % 7 == 6 ? juce::jmax (1, blockSize / 8) : blockSize;
            const auto channels = caseIndex % 5 == 4 ? 1 : 2;
            ++caseIndex;

            processor->prepareToPlay (rate, announced);
            juce::AudioBuffer<float> buffer (channels, blockSize);
            const auto totalSamples = juce::jmax (8192, 3 * blockSize);
            int sinceAutomation = 32;

            for (int done = 0; done < totalSamples; done += blockSize)
            {
                if (sinceAutomation >= 32)
                {
                    automate();
                    sinceAutomation = 0;
                }

                fillInput (buffer);

                long allocations = 0, releases = 0;
                {
                    AllocationCounter counter;
                    processor->processBlock (buffer, midi);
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
                        ASSERT_TRUE (std::isfinite (y) && std::abs (y) <= 1.5f)
                            << y << " at " << rate << " Hz, block " << blockSize << ", sample " << done + i;
                    }
                }

                sinceAutomation += blockSize;
            }
        }
    }
}
