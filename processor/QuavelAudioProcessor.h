#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// One row of the factory bank: a host program and a factory preset file.
struct FactoryPreset
{
    const char* name;
    float quavel;
    int speed;
    float freeSpeed;
    float chirp;
    float beak;
    float flutter;
    float feathers;
    int seed;
};

extern const FactoryPreset factoryPresets[16];

class QuavelAudioProcessor : public juce::AudioProcessor
{
public:
    QuavelAudioProcessor();
    ~QuavelAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    static int factoryPresetCount();

    juce::File getPresetRootFolder() const;
    juce::File getFactoryPresetFolder() const;
    juce::File getUserPresetFolder() const;
    void installFactoryPresets();
    bool saveUserPreset (const juce::String& name);
    bool loadPreset (const juce::File& file);
    bool deleteUserPreset (const juce::File& file);

    void toggleAB();
    void copyStateToOtherSlot();
    void pushHatchHistory();
    void historyBack();
    void historyForward();

    void snapshotInitValues();
    float getInitValue (const juce::String& parameterID) const;

    void setParameterWithGesture (const juce::String& id, float realValue);
    static juce::File presetFileIn (const juce::File& folder, const juce::String& presetName);

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

    std::atomic<float> displayLfoPhase { 0.0f };
    std::atomic<float> displayModulation { 0.0f };
    std::atomic<float> displayChirpLevel { 0.0f };
    std::atomic<float> displayBeatPhase { 0.0f };
    std::atomic<int> pendingReseed { -1 };

private:
    // Held while the parameter tree is written or copied. The value-tree state's timer writes
    // the tree on the message thread, so another thread (a host's own, or a worker that saves)
    // locks the message thread first, as juce::MessageManagerLock does; on the message thread
    // itself this does nothing. Unlike MessageManagerLock it does not retry for ever when the
    // message thread has already stopped taking messages.
    class MessageThreadAccess
    {
    public:
        MessageThreadAccess();

    private:
        juce::MessageManager::Lock messageThreadLock;   // releases the thread if it was locked

        JUCE_DECLARE_NON_COPYABLE (MessageThreadAccess)
    };

    juce::ValueTree copyLiveState();

    using ParameterValues = std::array<std::pair<const char*, float>, 8>;
    static ParameterValues factoryRowValues (const FactoryPreset& row);
    void applyProgram (int index);
    static bool runOnMessageThread (std::function<void()> work);
    void selectProgramNamedInState();

    bool restoreSavedState (const juce::String& documentText);
    static juce::ValueTree stateFromXml (const juce::XmlElement& xml);
    static bool writePresetFile (const juce::ValueTree& state, const juce::File& file);
    void restoreSnapshot (const juce::ValueTree& snapshot);
    static void pushCapped (std::vector<juce::ValueTree>& stack, juce::ValueTree entry);
    void stepHistory (std::vector<juce::ValueTree>& from, std::vector<juce::ValueTree>& to);

    void processChunk (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void readHostTempo();
    void writeDelayLine (int numSamples);
    void writeOutput (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
    void renderVoice (int numSamples);
    struct VoiceSettings;
    struct VoiceSpan;
    void runOscillators (const VoiceSettings&, VoiceSpan&, int numSamples);
    void runModulation (const VoiceSettings&, VoiceSpan&, int numSamples);
    void runCutoffs (const VoiceSettings&, VoiceSpan&, int numSamples);
    void runBeakCoefficients (VoiceSpan&, int numSamples);
    void runLanes (const VoiceSpan&, int start, int numSamples);
    void takeReseedRequests();
    int seedParameterValue() const noexcept;
    void publishDisplayValues (float lastModulation, float lastChirp);
    void reseedRandom (int seed);
    void startChirp();
    void scheduleNextChirp();

    double lfoPhase = 0.0;
    double beatPhase = 0.0;
    double hostBpm = 120.0;
    juce::Random dspRandom { 1234 };
    int appliedSeed = -999999;
    float drift = 0.0f;
    float driftTarget = 0.0f;
    int driftCountdown = 0;
    int chirpCountdown = 0;
    float chirpPhase = 1.0f;
    float chirpIncrement = 0.0f;
    float chirpSign = 1.0f;
    float filterState[2][2] {};

    juce::AudioBuffer<float> delayBuffer;
    int delayLength = 0;
    int delayWriteIndex = 0;
    float smoothedDelay = 0.0f;

    double sampleRate = 44100.0;
    int chunkSize = 0;
    juce::AudioBuffer<float> workBuffer;

    juce::SmoothedValue<float> quavelSmoother, chirpSmoother, beakSmoother,
                               flutterSmoother, feathersSmoother, bypassSmoother;

    juce::ValueTree compareSlotA, compareSlotB;

public:
    bool showingSlotB = false;
    std::vector<juce::ValueTree> backHistory;
    std::vector<juce::ValueTree> forwardHistory;

private:
    int currentProgram = 0;
    std::map<juce::String, float> initValues;

    // Set when a program (or the announcer below) has told the host values, cleared by the
    // next block: until then the host may still hold those values for the processor.
    std::atomic<bool> valuesAnnouncedSinceBlock { false };

    // Tells the host, from the message thread, the values of a state restored after values
    // were announced to it, so that the restored ones are the last the host hears.
    class RestoredValuesAnnouncer : private juce::AsyncUpdater
    {
    public:
        explicit RestoredValuesAnnouncer (QuavelAudioProcessor& p) : processor (p) {}
        ~RestoredValuesAnnouncer() override { cancelPendingUpdate(); }

        void announce();

    private:
        void handleAsyncUpdate() override;

        QuavelAudioProcessor& processor;
        std::array<std::atomic<float>, 8> realValues {};
    };

    RestoredValuesAnnouncer restoredValuesAnnouncer { *this };

    std::atomic<float>* quavelValue = nullptr;
    std::atomic<float>* speedValue = nullptr;
    std::atomic<float>* freeSpeedValue = nullptr;
    std::atomic<float>* chirpValue = nullptr;
    std::atomic<float>* beakValue = nullptr;
    std::atomic<float>* flutterValue = nullptr;
    std::atomic<float>* feathersValue = nullptr;
    std::atomic<float>* seedValue = nullptr;
    std::atomic<float>* bypassValue = nullptr;
    juce::AudioParameterBool* bypassParameter = nullptr;

    friend struct QuavelProcessorInspector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuavelAudioProcessor)
};
