#pragma once

#include "processor/QuavelAudioProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Reaches the processor's private engine state for tests.
struct QuavelProcessorInspector
{
    explicit QuavelProcessorInspector (QuavelAudioProcessor& p) : processor (p) {}

    int chunkSize() const          { return processor.chunkSize; }
    int delayLength() const        { return processor.delayLength; }
    int currentProgram() const     { return processor.currentProgram; }
    double hostBpm() const         { return processor.hostBpm; }
    double sampleRate() const      { return processor.sampleRate; }
    int appliedSeed() const        { return processor.appliedSeed; }
    const std::map<juce::String, float>& initValues() const { return processor.initValues; }
    const juce::ValueTree& slotA() const { return processor.compareSlotA; }
    const juce::ValueTree& slotB() const { return processor.compareSlotB; }
    void setInitValue (const juce::String& id, float value) { processor.initValues[id] = value; }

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

    std::unique_ptr<QuavelAudioProcessor> processor = std::make_unique<QuavelAudioProcessor>();
    QuavelProcessorInspector inspect { *processor };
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
