// Times restoring and saving the state with the largest documents the processor keeps, against
// its own state: what a restored document leaves behind must not make a host's save slow.

#include "BenchmarkNote.h"
#include "processor/QuavelAudioProcessor.h"
#include "processor/SavedDocument.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int runsPerCase = 20;

juce::MemoryBlock blobOf (const std::string& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt ((int) 0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return blob;
}

// A root with extra attributes up to the item limit (root, name, PARAM and its two attributes).
std::string widestDocument()
{
    std::string text = "<QuavelState presetName=\"wide\"";

    for (int i = 0; i < SavedDocument::maxItems - 5; ++i)
        text += " a" + std::to_string (i) + "=\"\"";

    return text + "><PARAM id=\"seed\" value=\"1\"/></QuavelState>";
}

// As many PARAM-like children as the item limit allows.
std::string longestDocument()
{
    std::string text = "<QuavelState presetName=\"long\">";

    for (int i = 0; i < (SavedDocument::maxItems - 2) / 2; ++i)
        text += "<X a=\"" + std::to_string (i) + "\"/>";

    return text + "</QuavelState>";
}

// A name that fills the size limit.
std::string largestDocument()
{
    return "<QuavelState presetName=\"" + std::string ((size_t) SavedDocument::maxBytes - 64, 'x') + "\"/>";
}

double millisecondsOf (const std::function<void()>& run)
{
    auto fastest = 1.0e300;

    for (int i = 0; i < runsPerCase; ++i)
    {
        const auto start = Clock::now();
        run();
        fastest = std::min (fastest, std::chrono::duration<double, std::milli> (Clock::now() - start).count());
    }

    return fastest;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    noteBuildType();

    QuavelAudioProcessor own;
    own.parameters.state.setProperty ("presetName", "own", nullptr);
    juce::MemoryBlock ownBlob;
    own.getStateInformation (ownBlob);

    const struct { const char* what; juce::MemoryBlock blob; } cases[] = {
        { "own state", ownBlob },
        { "1024 items: root attributes", blobOf (widestDocument()) },
        { "1024 items: children", blobOf (longestDocument()) },
        { "1 MiB name", blobOf (largestDocument()) },
    };

    std::printf ("%-30s %10s %6s %12s %12s\n", "document", "bytes", "kept", "restore ms", "save ms");

    for (const auto& c : cases)
    {
        QuavelAudioProcessor processor;
        const auto restoreMs = millisecondsOf ([&] { processor.setStateInformation (c.blob.getData(), (int) c.blob.getSize()); });

        const auto kept = processor.parameters.state.getProperty ("presetName") != juce::var ("Init");

        juce::MemoryBlock saved;
        const auto saveMs = millisecondsOf ([&] { processor.getStateInformation (saved); });

        std::printf ("%-30s %10d %6s %12.3f %12.3f\n", c.what, (int) c.blob.getSize(), kept ? "yes" : "no",
                     restoreMs, saveMs);
    }

    return 0;
}
