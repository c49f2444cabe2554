#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/object/funknown.h"
#include "transport/time/itransport.h"
#include "transport/time/ttransport.h"

class ZykOperator;

// The audible metronome click inside the engine. The transport's metronome queues each click with
// its sample position (clicks of the running transport and count-in clicks on queues of their own);
// output buses and the control room's merger ask it once per block to add the clicks sounding in
// that block to two channels. A click is a square tone with a fast decay, lasting a tenth of a
// second, or a loaded sound. One instance serves the program while it lives (getInstance); it
// listens to a transport only to forget pending clicks when it stops.
//
// Threads: each queue is a single-writer, single-reader ring of 64 entries without locks: the
// metronome stores an entry before it moves the write index, the engine thread reads entries only
// before its read index reaches the write index. Rendering never allocates. Pitches and the rate
// change on the configuration thread while the root is suspended. A loaded sound is published as a
// whole (samples and length together); the one it replaces is freed only once no rendering that
// may still read it is running.
class ZykAudioClick : public ITransport {
public:
    static constexpr int32_t kQueueSize = 64;
    static constexpr double kNormalPitch = 500.0;
    static constexpr double kAccentPitch = 1000.0;

    // Registers with the transport as a listener (none: TGTransport::instance(), when there is one).
    explicit ZykAudioClick(TTransport* transport = nullptr);
    ~ZykAudioClick();
    ZykAudioClick(const ZykAudioClick&) = delete;
    ZykAudioClick& operator=(const ZykAudioClick&) = delete;

    // The program's click, or null while there is none.
    static ZykAudioClick* getInstance();

    // Metronome thread. The writer does not check for room: at most 63 clicks may be pending.
    void queuePlayClick(bool accent, int64_t position);
    void queueCountInClick(bool accent, int64_t position);
    // --- ITransport: a stop empties both queues; the mode is kept; the rest is ignored.
    bool transportStopped() override;
    bool transportStarted() override { return true; }
    bool positionSet(const TTime&) override { return true; }
    bool cycleRangeChanged(const TTime&, const TTime&) override { return true; }
    double getPrerollTime() override { return 0.0; }

    // x from 0 to 1: half the default pitch at 0, the default at 0.5, twice it at 1.
    void setNormalPitch(double x) { m_normalPitch = pitchFor(kNormalPitch, x); }
    void setAccentPitch(double x) { m_accentPitch = pitchFor(kAccentPitch, x); }
    double getNormalPitch() const { return m_normalPitch; }
    double getAccentPitch() const { return m_accentPitch; }
    // Levels from 0 to 1 as fader positions (x times 32767), turned into gains by the fader law.
    void setNormalLevel(double x) { setNormalBeepGainExact(levelFor(x)); }
    void setAccentLevel(double x) { setAccentBeepGainExact(levelFor(x)); }
    float getNormalLevel() const { return m_normalGain.load(std::memory_order_relaxed); }
    float getAccentLevel() const { return m_accentGain.load(std::memory_order_relaxed); }
    // Beep gains from 0 to 1, kept as 16-bit values (gain x 32767) and read by the engine thread.
    void setNormalBeepGain(float gain) { m_normalGain.store(quantised(gain), std::memory_order_relaxed); }
    void setAccentBeepGain(float gain) { m_accentGain.store(quantised(gain), std::memory_order_relaxed); }
    int32_t getNormalBeepGainStored() const { return toStored(m_normalGain.load(std::memory_order_relaxed)); }
    int32_t getAccentBeepGainStored() const { return toStored(m_accentGain.load(std::memory_order_relaxed)); }
    // The two sound files in place of the beeps, where one is loaded (useSamples).
    void setSoundFiles(bool on) { m_soundFiles.store(on, std::memory_order_relaxed); }
    bool usesSoundFiles() const { return m_soundFiles.load(std::memory_order_relaxed); }
    // Loads the file (mono, at the engine's rate); a file that does not open or read leaves no sound,
    // and the beep sounds. Not on the engine thread.
    void setAccentSoundFile(const std::string& path) { m_accentSound = path; (void)loadAccentSample(path); }
    void setNormalSoundFile(const std::string& path) { m_normalSound = path; (void)loadNormalSample(path); }
    bool loadAccentSample(const std::string& path) { return loadClickSample(path, m_accentSample); }
    bool loadNormalSample(const std::string& path) { return loadClickSample(path, m_normalSample); }
    int64_t getAccentSampleLength() const;
    int64_t getNormalSampleLength() const;
    const std::string& getAccentSoundFile() const { return m_accentSound; }
    const std::string& getNormalSoundFile() const { return m_normalSound; }
    void setAccentSoundGain(float gain) { m_accentSoundGain.store(gain, std::memory_order_relaxed); }
    void setNormalSoundGain(float gain) { m_normalSoundGain.store(gain, std::memory_order_relaxed); }
    float getAccentSoundGain() const { return m_accentSoundGain.load(std::memory_order_relaxed); }
    float getNormalSoundGain() const { return m_normalSoundGain.load(std::memory_order_relaxed); }

    // The rings as the metronome left them: the write index (0 to 63) and the entry at an index.
    struct Click {
        bool accent = false;
        int64_t position = 0;
    };
    int32_t getWriteIndex(bool countIn) const
    {
        return (countIn ? m_countIn : m_play).write.load(std::memory_order_acquire);
    }
    Click getEntry(bool countIn, int32_t index) const;

    void setSampleRate(double rate) { m_sampleRate = rate; }
    double getSampleRate() const { return m_sampleRate; }
    // Samples every click lasts: a tenth of a second.
    int64_t clickLength() const { return static_cast<int64_t>(0.1 * m_sampleRate); }

    // Engine thread: adds the clicks sounding in count samples from blockPosition into left and
    // right with their gains. Without playing only count-in clicks sound.
    void renderClicks(int64_t blockPosition, int32_t count, bool playing, float leftGain, float rightGain,
                      float* left, float* right);

    // What an output of the engine renders for its block: the click position of the running block
    // (the root's position or running position, plus the operator's time offset and, with
    // useRootOffset, the root's offset) into two channels, or into one (then the scratch buffer takes
    // the second, both at the mean gain).
    void renderFor(const ZykOperator& output, float* left, float* right, float leftGain, float rightGain);

private:
    struct Sound {
        std::unique_ptr<float[]> samples;
        int64_t length = 0;
    };
    struct Entry {
        int64_t position;
        int32_t accent;
        int32_t unused;
    };
    struct Queue {
        Entry entries[kQueueSize] = {};
        std::atomic<int32_t> write{0};
        std::atomic<int32_t> read{0};
        bool empty() const
        {
            return read.load(std::memory_order_acquire) == write.load(std::memory_order_acquire);
        }
    };

    static double pitchFor(double base, double x);
    static float levelFor(double x);
    void setNormalBeepGainExact(float gain) { m_normalGain.store(gain, std::memory_order_relaxed); }
    void setAccentBeepGainExact(float gain) { m_accentGain.store(gain, std::memory_order_relaxed); }
    bool loadClickSample(const std::string& path, std::atomic<Sound*>& slot);
    void publishSound(std::atomic<Sound*>& slot, std::unique_ptr<Sound> sound);
    static int32_t toStored(float gain);
    static float quantised(float gain) { return float(toStored(gain)) / 32767.0f; }
    static void queue(Queue& q, bool accent, int64_t position);
    void renderClick(float* left, float* right, float leftGain, float rightGain, int64_t offset,
                     int64_t count, bool accent) const;

    double m_normalPitch = kNormalPitch;
    double m_accentPitch = kAccentPitch;
    double m_sampleRate = 0.0;
    // Until the metronome sets them, the level the click was made with.
    std::atomic<float> m_normalGain{0.75f};
    std::atomic<float> m_accentGain{0.75f};
    std::atomic<bool> m_soundFiles{true};
    std::atomic<float> m_accentSoundGain{0.5f};
    std::atomic<float> m_normalSoundGain{0.5f};
    std::string m_accentSound;
    std::string m_normalSound;
    Queue m_play;
    Queue m_countIn;
    std::atomic<Sound*> m_accentSample{nullptr};   // owned
    std::atomic<Sound*> m_normalSample{nullptr};   // owned
    std::atomic<int32_t> m_rendering{0};           // renderClicks calls running
    Orvantide::IPtr<TTransport> m_transport;       // registered with, kept alive meanwhile
};
