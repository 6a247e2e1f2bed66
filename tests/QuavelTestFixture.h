#pragma once

#include "processor/QuavelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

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

    // Everything that moves while the engine processes, for "nothing changed" checks.
    std::vector<double> engineState() const
    {
        std::vector<double> values { processor.lfoPhase, processor.beatPhase, processor.smoothedDelay,
                                     (double) processor.delayWriteIndex, processor.drift, processor.driftTarget,
                                     (double) processor.driftCountdown, (double) processor.chirpCountdown,
                                     processor.chirpPhase, processor.chirpIncrement, processor.chirpSign,
                                     (double) processor.dspRandom.getSeed(), (double) processor.appliedSeed };

        for (const auto& lane : processor.filterState)
            values.insert (values.end(), { lane[0], lane[1] });

        for (const auto* s : { &processor.quavelSmoother, &processor.chirpSmoother, &processor.beakSmoother,
                               &processor.flutterSmoother, &processor.feathersSmoother, &processor.bypassSmoother })
            values.push_back (s->getCurrentValue());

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
        ASSERT_EQ (setenv ("HOME", home.getFullPathName().toRawUTF8(), 1), 0);

        root = processor->getPresetRootFolder();
        factoryFolder = processor->getFactoryPresetFolder();
        userFolder = processor->getUserPresetFolder();
        marker = root.getChildFile (".factory-v2");

        ASSERT_TRUE (root.isAChildOf (home)) << root.getFullPathName() << " is not inside " << home.getFullPathName();
        root.deleteRecursively();
        ASSERT_FALSE (root.exists());
    }

    juce::File root, factoryFolder, userFolder, marker;
};
