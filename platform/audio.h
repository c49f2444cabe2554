#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"

// The audio driver host: it opens a sound device (or none), owns one stable one-block buffer per
// channel port and calls a block processor once per block on its own thread. Everything the host
// has to tell (stopped, reset, removed, rate, block size, latency, overload, processor failures)
// is posted as a notice that the user-interface thread collects with dispatchNotices.
//
// Threads: configuration (open, close, start, stop, setProcessor, the injections of the null host)
// on the user-interface thread; processBlock on the host's block thread. The block thread never
// allocates, never takes a lock and never touches files: buffers and rings are made on open.
namespace platform::audio {

enum class Direction : int32_t { kOutput = 0, kInput = 1 };

// Called once per block on the block thread with the block's first frame's sample position and the
// host's time of the block in nanoseconds (the clock of platform/clock). Port buffers hold the
// block's inputs; outputs are zero on entry.
class BlockProcessor {
public:
    virtual ~BlockProcessor() = default;
    virtual void processBlock(int64_t systemNanoseconds, int64_t samplePosition, int32_t frames) = 0;
};

enum class NoticeKind : int32_t {
    kStopped = 0,          // the host stopped on its own
    kReset = 1,            // the device was reset; the sample position starts again at 0
    kRemoved = 2,          // the device was unplugged; no further block until it is opened again
    kRateChanged = 3,      // value: the new rate
    kBlockSizeChanged = 4, // value: the new block size
    kLatencyChanged = 5,
    kOverload = 6,        // value: blocks lost
    kProcessorFailed = 7, // the processor threw; the block went out silent
    kArrived = 8,         // a removed device is there again (found by poll); open it again to use it
};

struct Notice {
    NoticeKind kind = NoticeKind::kStopped;
    double value = 0.0;
};

class NoticeReceiver {
public:
    virtual ~NoticeReceiver() = default;
    // User-interface thread, from dispatchNotices.
    virtual void onAudioNotice(const Notice& notice) = 0;
};

struct Format {
    double sampleRate = 48000.0;
    int32_t blockSize = 512;
    int32_t inputs = 2;
    int32_t outputs = 2;
};

// One channel of the device; its buffer holds one block and stays put while the host is open.
struct Port {
    std::string name;
    Direction direction = Direction::kOutput;
    int32_t channel = 0;
    float* buffer = nullptr;
};

class Host {
public:
    static constexpr int32_t kMaxBlockSize = 8192;
    static constexpr int32_t kMaxChannels = 256;
    static constexpr int32_t kNoticeCapacity = 64;

    Host();
    virtual ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // A rate that is not a positive finite number, a block size outside 1..kMaxBlockSize or a
    // channel count outside 0..kMaxChannels is refused with a reason and changes nothing.
    static bool checkFormat(const Format& format, std::string* error);

    virtual bool open(const Format& format, std::string* error) = 0;
    virtual void close() = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual bool isOpen() const = 0;

    // Held until the next block; the old processor is called no more once this returns.
    virtual void setProcessor(BlockProcessor* processor) = 0;
    virtual const Format& getFormat() const = 0;
    virtual int32_t getPortCount(Direction direction) const = 0;
    virtual const Port* getPort(Direction direction, int32_t index) const = 0;
    // (input, output) latency in frames.
    virtual void getLatencies(int64_t* input, int64_t* output) const = 0;
    // Rate and block-size changes while open (the stream is reopened, running again if it ran);
    // false, changing nothing, for a value the device refuses.
    virtual bool changeSampleRate(double rate) = 0;
    virtual bool changeBlockSize(int32_t blockSize) = 0;
    virtual bool isSampleRateSupported(double rate) const;
    // UI thread, now and then: a device host finds a dead stream (kRemoved) or a removed device
    // that came back (kArrived) here.
    virtual void poll() {}

    // Notices: posted by the block thread into a fixed ring, handed to the receiver here.
    void setNoticeReceiver(NoticeReceiver* receiver) { m_receiver = receiver; }
    // Called on the block thread after a notice was posted (for example to wake the UI's loop).
    void setNoticeWakeup(void (*wakeup)(void*), void* context);
    // UI thread: hands every pending notice to the receiver; answers how many.
    int32_t dispatchNotices();
    // Notices lost because the ring was full.
    int64_t getLostNotices() const { return m_lostNotices.load(std::memory_order_acquire); }

protected:
    // Block thread (or, while no block runs, the UI thread): one producer.
    void postNotice(NoticeKind kind, double value);

private:
    Notice m_ring[kNoticeCapacity];
    std::atomic<uint32_t> m_writeIndex{0};
    std::atomic<uint32_t> m_readIndex{0};
    std::atomic<int64_t> m_lostNotices{0};
    NoticeReceiver* m_receiver = nullptr;
    std::atomic<void (*)(void*)> m_wakeup{nullptr};
    std::atomic<void*> m_wakeupContext{nullptr};
};

// What the null host feeds into an input port.
enum class InputSignal : int32_t { kSilence = 0, kDc, kImpulse, kSine, kWave };

// The host without a sound card: it paces blocks on its own thread with absolute sleeps on the
// monotonic clock, or is stepped by tests (step) on whatever clock it was given. Inputs come from
// signals or WAVE files, outputs can be captured, and every driver event can be injected.
class NullHost : public Host {
public:
    // clock: the time stamps handed to the processor; not owned, must outlive the host.
    explicit NullHost(const Clock& clock = systemClock());
    ~NullHost() override;

    bool open(const Format& format, std::string* error) override;
    void close() override;
    // Starts the block thread; false when not open or removed.
    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running.load(std::memory_order_acquire); }
    bool isOpen() const override { return m_open; }
    void setProcessor(BlockProcessor* processor) override;
    const Format& getFormat() const override { return m_format; }
    int32_t getPortCount(Direction direction) const override;
    const Port* getPort(Direction direction, int32_t index) const override;
    void getLatencies(int64_t* input, int64_t* output) const override;
    void setLatencies(int64_t input, int64_t output);

    // One block on the caller's thread; false while the block thread runs, when not open or
    // after an unplug.
    bool step();
    int64_t getSamplePosition() const { return m_position.load(std::memory_order_acquire); }
    int64_t getBlocksRun() const { return m_blocks.load(std::memory_order_acquire); }
    // The kernel thread id of the block thread (0 when none runs).
    int32_t getBlockThreadId() const { return m_blockThreadId.load(std::memory_order_acquire); }

    // Inputs (UI thread, any time): amplitude for DC, impulse (frame 0 of the stream) and sine.
    bool setInputSignal(int32_t channel, InputSignal signal, float amplitude, double frequency = 0.0);
    // A WAVE file (PCM 16/24/32 bit or 32-bit float) played in a loop from one of its channels;
    // false with a reason for a file that cannot be read or is not such a file.
    bool setInputWave(int32_t channel, const std::string& path, int32_t fileChannel, std::string* error);

    // Captures the outputs of the next blocks into a buffer of frames per output channel (made
    // here, on the UI thread); the capture stops when full.
    void startCapture(int32_t frames);
    int32_t getCapturedFrames() const { return m_captured.load(std::memory_order_acquire); }
    const float* getCapture(int32_t output) const;

    // Injected events, carried out by the block thread at its next block (or by the next step).
    void injectXrun(int32_t lostBlocks);
    void injectReset();
    void injectUnplug();
    void injectStop();
    // Changes that reshape the buffers: made here, with the block thread stopped and started
    // again; false (nothing changes) for a bad value.
    bool changeSampleRate(double rate) override;
    bool changeBlockSize(int32_t blockSize) override;

    // Blocks whose processor threw.
    int64_t getFailures() const { return m_failures.load(std::memory_order_acquire); }

private:
    struct Input {
        std::atomic<int32_t> signal{0};
        std::atomic<float> amplitude{0.0f};
        std::atomic<double> frequency{0.0};
        std::vector<float> wave; // replaced only with the block thread stopped
    };

    static void threadEntry(void* context);
    void threadLoop();
    void runBlock();
    void fillInput(int32_t channel, float* buffer, int32_t frames, int64_t position);
    void allocate();
    // Until a block that was running when called has ended (UI thread).
    void waitForBlock() const;

    const Clock& m_clock;
    Format m_format;
    bool m_open = false;
    std::vector<Port> m_inputs;
    std::vector<Port> m_outputs;
    std::vector<std::unique_ptr<float[]>> m_buffers;
    std::vector<std::unique_ptr<Input>> m_inputSignals;
    std::vector<std::vector<float>> m_capture;
    int32_t m_captureCapacity = 0;
    std::atomic<int32_t> m_captured{0};
    std::atomic<bool> m_capturing{false};
    int64_t m_inputLatency = 0;
    int64_t m_outputLatency = 0;

    std::atomic<BlockProcessor*> m_processor{nullptr};
    // Odd while a block calls the processor: setProcessor waits for it to move on.
    std::atomic<uint64_t> m_blockSequence{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_removed{false};
    std::atomic<int32_t> m_pendingXrun{0};
    std::atomic<bool> m_pendingReset{false};
    std::atomic<bool> m_pendingStop{false};
    std::atomic<bool> m_pendingUnplug{false};
    std::atomic<int64_t> m_position{0};
    std::atomic<int64_t> m_blocks{0};
    std::atomic<int64_t> m_failures{0};
    std::atomic<int32_t> m_blockThreadId{0};
    struct ThreadHolder;
    std::unique_ptr<ThreadHolder> m_thread;
};

} // namespace platform::audio
