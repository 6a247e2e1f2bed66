// Times one display frame of the editor in the software renderer: a timer tick and a full
// repaint (background, feathers, bird and every control) at 850 x 580, against the 33 ms
// tick of the 30 Hz display timer. Also counts the allocations a frame makes, with the
// real-time test's counter, to show that they do not grow with time.

#include "tests/processor/AllocationCounter.h"
#include "tools/WobblingEditor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr double tickMilliseconds = 33.0;   // 1000 / 30 in whole milliseconds, as the timer runs
constexpr int warmUpFrames = 60;
constexpr int timedFrames = 600;
constexpr int framesPerAllocationWindow = 100;

struct Frame
{
    double milliseconds;
    long allocations, releases;
};
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto home = juce::File::createTempFile ("home");

    {
        WobblingEditor wobbling (home);
        juce::Image canvas (juce::Image::ARGB, 850, 580, true, juce::SoftwareImageType());
        std::vector<Frame> frames;
        frames.reserve ((size_t) (warmUpFrames + timedFrames));

        for (int f = 0; f < warmUpFrames + timedFrames; ++f)
        {
            wobbling.play();   // the audio thread's part, not timed

            Frame frame {};
            {
                juce::Graphics g (canvas);
                AllocationCounter counter;
                const auto start = Clock::now();
                wobbling.inspect->tick();
                wobbling.editor->paintEntireComponent (g, true);
                frame.milliseconds = std::chrono::duration<double, std::milli> (Clock::now() - start).count();
                frame.allocations = counter.allocations();
                frame.releases = counter.releases();
            }
            frames.push_back (frame);
        }

        std::vector<double> times;

        for (int f = warmUpFrames; f < (int) frames.size(); ++f)
            times.push_back (frames[(size_t) f].milliseconds);

        std::sort (times.begin(), times.end());
        double sum = 0.0;

        for (auto t : times)
            sum += t;

        const auto mean = sum / (double) times.size();
        const auto median = times[times.size() / 2];
        const auto worst = times.back();

        std::printf ("editor frame (tick + full repaint, 850 x 580, software renderer), %d frames\n", timedFrames);
        std::printf ("  median %.3f ms  mean %.3f ms  worst %.3f ms\n", median, mean, worst);
        std::printf ("  share of the %.0f ms tick: median %.1f %%  mean %.1f %%\n",
                     tickMilliseconds, 100.0 * median / tickMilliseconds, 100.0 * mean / tickMilliseconds);

        // Allocations per frame, window by window: steady counts and as many releases as
        // allocations mean nothing builds up from frame to frame.
        std::printf ("allocations per frame (after %d warm-up frames), by windows of %d frames:\n", warmUpFrames, framesPerAllocationWindow);

        for (int w = warmUpFrames; w + framesPerAllocationWindow <= (int) frames.size(); w += framesPerAllocationWindow)
        {
            long allocations = 0, releases = 0;

            for (int f = w; f < w + framesPerAllocationWindow; ++f)
            {
                allocations += frames[(size_t) f].allocations;
                releases += frames[(size_t) f].releases;
            }

            std::printf ("  frames %4d-%4d: %.1f allocations, %.1f releases per frame, %ld left over in the window\n",
                         w, w + framesPerAllocationWindow - 1, (double) allocations / framesPerAllocationWindow,
                         (double) releases / framesPerAllocationWindow, allocations - releases);
        }
    }

    home.deleteRecursively();
    return 0;
}
