#include <errno.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "platform/audio.h"
#include "platform/thread.h"

namespace platform::audio {

namespace {

// Denormal samples would slow a block by orders of magnitude; the processor runs with them flushed.
class NullHostFlushToZero {
public:
#if defined(__SSE__) || defined(__x86_64__)
    NullHostFlushToZero() : m_saved(_mm_getcsr())
    {
        _mm_setcsr(m_saved | 0x8040u);
    }
    ~NullHostFlushToZero()
    {
        _mm_setcsr(m_saved);
    }

private:
    unsigned int m_saved;
#endif
};

constexpr double kTwoPi = 6.283185307179586476925286766559;
// A WAVE input longer than this is refused: it would be held in memory whole.
constexpr uint64_t kMaxWaveSamples = uint64_t(1) << 26;

uint32_t nullHostLe32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t nullHostLe16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

struct NullHostFile {
    std::FILE* file = nullptr;
    ~NullHostFile()
    {
        if (file)
            std::fclose(file);
    }
};

bool nullHostFail(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

// One channel of a WAVE file as floats; false with a reason for anything it cannot read.
bool nullHostReadWave(const std::string& path, int32_t wantedChannel, std::vector<float>* out,
                      std::string* error)
{
    NullHostFile f;
    f.file = std::fopen(path.c_str(), "rb");
    if (!f.file)
        return nullHostFail(error, "The file cannot be opened.");
    unsigned char header[12];
    if (std::fread(header, 1, 12, f.file) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return nullHostFail(error, "The file is not a WAVE file.");
    uint16_t tag = 0, channels = 0, bits = 0;
    bool haveFormat = false;
    for (;;) {
        unsigned char chunk[8];
        if (std::fread(chunk, 1, 8, f.file) != 8)
            return nullHostFail(error, "The file has no sample data.");
        const uint32_t size = nullHostLe32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[40] = {};
            if (size < 16)
                return nullHostFail(error, "The format chunk is too short.");
            const uint32_t take = std::min<uint32_t>(size, sizeof fmt);
            if (std::fread(fmt, 1, take, f.file) != take)
                return nullHostFail(error, "The file is truncated.");
            tag = nullHostLe16(fmt);
            channels = nullHostLe16(fmt + 2);
            bits = nullHostLe16(fmt + 14);
            if (tag == 0xFFFE && take >= 26)
                tag = nullHostLe16(fmt + 24);
            const long rest = long(size - take) + long(size & 1);
            if (rest && std::fseek(f.file, rest, SEEK_CUR) != 0)
                return nullHostFail(error, "The file is truncated.");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return nullHostFail(error, "The sample data comes before its format.");
            const bool pcm = tag == 1 && (bits == 16 || bits == 24 || bits == 32);
            const bool flt = tag == 3 && bits == 32;
            if (!pcm && !flt)
                return nullHostFail(error, "The sample format is not supported.");
            if (channels < 1 || wantedChannel < 0 || wantedChannel >= channels)
                return nullHostFail(error, "The file has no such channel.");
            const uint32_t bytes = bits / 8;
            const uint32_t frameBytes = bytes * channels;
            const uint64_t frames = size / frameBytes;
            if (frames == 0 || frames * channels > kMaxWaveSamples)
                return nullHostFail(error, "The sample data is empty or too long.");
            std::vector<unsigned char> raw(static_cast<size_t>(frames * frameBytes));
            if (std::fread(raw.data(), 1, raw.size(), f.file) != raw.size())
                return nullHostFail(error, "The file is truncated.");
            std::vector<float> samples(static_cast<size_t>(frames));
            for (uint64_t i = 0; i < frames; ++i) {
                const unsigned char* p = raw.data() + i * frameBytes + uint64_t(wantedChannel) * bytes;
                float v = 0.0f;
                if (flt) {
                    const uint32_t word = nullHostLe32(p);
                    std::memcpy(&v, &word, 4);
                    if (!std::isfinite(v))
                        v = 0.0f;
                } else if (bits == 16) {
                    v = float(int16_t(nullHostLe16(p))) / 32768.0f;
                } else if (bits == 24) {
                    const int32_t s =
                        int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
                    v = float(s) / 8388608.0f;
                } else {
                    v = float(double(int32_t(nullHostLe32(p))) / 2147483648.0);
                }
                samples[static_cast<size_t>(i)] = v;
            }
            *out = std::move(samples);
            return true;
        } else {
            const long skip = long(size) + long(size & 1);
            if (std::fseek(f.file, skip, SEEK_CUR) != 0)
                return nullHostFail(error, "The file is truncated.");
        }
    }
}

} // namespace

struct NullHost::ThreadHolder {
    Thread thread;
};

NullHost::NullHost(const Clock& clock) : m_clock(clock) {}

NullHost::~NullHost()
{
    close();
}

bool NullHost::open(const Format& format, std::string* error)
{
    if (!checkFormat(format, error))
        return false;
    close();
    m_format = format;
    allocate();
    m_position.store(0, std::memory_order_release);
    m_removed.store(false, std::memory_order_release);
    m_inputLatency = m_outputLatency = format.blockSize;
    m_open = true;
    return true;
}

void NullHost::allocate()
{
    m_buffers.clear();
    m_inputs.clear();
    m_outputs.clear();
    m_inputSignals.clear();
    // Every buffer takes the largest block, so that a block-size change keeps the ports' buffers.
    auto make = [this](Direction direction, int32_t channel) {
        m_buffers.push_back(std::make_unique<float[]>(kMaxBlockSize));
        Port port;
        port.direction = direction;
        port.channel = channel;
        port.buffer = m_buffers.back().get();
        port.name = (direction == Direction::kInput ? "Null In " : "Null Out ") + std::to_string(channel + 1);
        return port;
    };
    for (int32_t i = 0; i < m_format.inputs; ++i) {
        m_inputs.push_back(make(Direction::kInput, i));
        m_inputSignals.push_back(std::make_unique<Input>());
    }
    for (int32_t i = 0; i < m_format.outputs; ++i)
        m_outputs.push_back(make(Direction::kOutput, i));
    m_capture.assign(static_cast<size_t>(m_format.outputs), {});
    m_captureCapacity = 0;
    m_captured.store(0, std::memory_order_release);
}

void NullHost::close()
{
    stop();
    m_open = false;
    m_capturing.store(false, std::memory_order_release);
}

bool NullHost::start()
{
    if (!m_open || m_removed.load(std::memory_order_acquire))
        return false;
    if (isRunning())
        return true;
    m_thread.reset(); // a thread that stopped on its own is joined here
    m_quit.store(false, std::memory_order_release);
    m_thread = std::make_unique<ThreadHolder>();
    if (!m_thread->thread.create(&NullHost::threadEntry, this)) {
        m_thread.reset();
        return false;
    }
    (void)m_thread->thread.setName("NullAudioHost");
    m_running.store(true, std::memory_order_release);
    m_thread->thread.resume();
    return true;
}

void NullHost::stop()
{
    if (!m_thread)
        return;
    m_quit.store(true, std::memory_order_release);
    (void)m_thread->thread.join(-1);
    m_thread.reset();
    m_running.store(false, std::memory_order_release);
    m_blockThreadId.store(0, std::memory_order_release);
}

void NullHost::threadEntry(void* context)
{
    static_cast<NullHost*>(context)->threadLoop();
}

void NullHost::threadLoop()
{
    m_blockThreadId.store(currentThreadId(), std::memory_order_release);
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!m_quit.load(std::memory_order_acquire)) {
        runBlock();
        if (!m_running.load(std::memory_order_acquire))
            break;
        const int64_t period = static_cast<int64_t>(double(m_format.blockSize) * 1e9 / m_format.sampleRate);
        int64_t due = int64_t(next.tv_sec) * 1000000000 + next.tv_nsec + period;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t nowNs = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
        // Far behind (a debugger, a loaded machine): start the grid again instead of racing.
        if (nowNs - due > 10 * period)
            due = nowNs;
        next.tv_sec = static_cast<time_t>(due / 1000000000);
        next.tv_nsec = static_cast<long>(due % 1000000000);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }
    m_running.store(false, std::memory_order_release);
}

bool NullHost::step()
{
    if (!m_open || isRunning() || m_removed.load(std::memory_order_acquire))
        return false;
    runBlock();
    return true;
}

void NullHost::fillInput(int32_t channel, float* buffer, int32_t frames, int64_t position)
{
    Input& in = *m_inputSignals[static_cast<size_t>(channel)];
    const auto signal = static_cast<InputSignal>(in.signal.load(std::memory_order_acquire));
    const float amplitude = in.amplitude.load(std::memory_order_acquire);
    switch (signal) {
    case InputSignal::kSilence:
        std::fill(buffer, buffer + frames, 0.0f);
        break;
    case InputSignal::kDc:
        std::fill(buffer, buffer + frames, amplitude);
        break;
    case InputSignal::kImpulse:
        std::fill(buffer, buffer + frames, 0.0f);
        if (position <= 0 && position + frames > 0)
            buffer[-position] = amplitude;
        break;
    case InputSignal::kSine: {
        const double step = kTwoPi * in.frequency.load(std::memory_order_acquire) / m_format.sampleRate;
        for (int32_t i = 0; i < frames; ++i)
            buffer[i] = amplitude * static_cast<float>(std::sin(step * double(position + i)));
        break;
    }
    case InputSignal::kWave: {
        const int64_t size = static_cast<int64_t>(in.wave.size());
        for (int32_t i = 0; i < frames; ++i)
            buffer[i] = size > 0 ? in.wave[static_cast<size_t>(((position + i) % size + size) % size)] : 0.0f;
        break;
    }
    }
}

void NullHost::runBlock()
{
    m_blockSequence.fetch_add(1);
    if (const int32_t lost = m_pendingXrun.exchange(0); lost > 0) {
        m_position.fetch_add(int64_t(lost) * m_format.blockSize, std::memory_order_acq_rel);
        postNotice(NoticeKind::kOverload, lost);
    }
    if (m_pendingReset.exchange(false)) {
        m_position.store(0, std::memory_order_release);
        postNotice(NoticeKind::kReset, 0.0);
    }
    if (m_pendingUnplug.exchange(false)) {
        m_removed.store(true, std::memory_order_release);
        m_running.store(false, std::memory_order_release);
        for (const Port& port : m_outputs)
            std::fill(port.buffer, port.buffer + m_format.blockSize, 0.0f);
        postNotice(NoticeKind::kRemoved, 0.0);
        m_blockSequence.fetch_add(1);
        return;
    }
    const int32_t frames = m_format.blockSize;
    const int64_t position = m_position.load(std::memory_order_acquire);
    for (const Port& port : m_outputs)
        std::fill(port.buffer, port.buffer + frames, 0.0f);
    for (size_t i = 0; i < m_inputs.size(); ++i)
        fillInput(static_cast<int32_t>(i), m_inputs[i].buffer, frames, position);
    if (BlockProcessor* processor = m_processor.load(std::memory_order_acquire)) {
        NullHostFlushToZero flush;
        try {
            processor->processBlock(m_clock.nanoseconds(), position, frames);
        } catch (...) {
            // Half a block of whatever the processor left is worse than silence.
            for (const Port& port : m_outputs)
                std::fill(port.buffer, port.buffer + frames, 0.0f);
            m_failures.fetch_add(1, std::memory_order_acq_rel);
            postNotice(NoticeKind::kProcessorFailed, 0.0);
        }
    }
    if (m_capturing.load(std::memory_order_acquire)) {
        const int32_t done = m_captured.load(std::memory_order_relaxed);
        const int32_t n = std::min(frames, m_captureCapacity - done);
        if (n > 0) {
            for (size_t o = 0; o < m_outputs.size(); ++o)
                std::copy(m_outputs[o].buffer, m_outputs[o].buffer + n, m_capture[o].data() + done);
            m_captured.store(done + n, std::memory_order_release);
        }
    }
    m_position.fetch_add(frames, std::memory_order_acq_rel);
    m_blocks.fetch_add(1, std::memory_order_acq_rel);
    if (m_pendingStop.exchange(false)) {
        m_running.store(false, std::memory_order_release);
        postNotice(NoticeKind::kStopped, 0.0);
    }
    m_blockSequence.fetch_add(1);
}

void NullHost::waitForBlock() const
{
    const uint64_t seen = m_blockSequence.load();
    if ((seen & 1) == 0)
        return;
    while (m_blockSequence.load() == seen)
        std::this_thread::yield();
}

void NullHost::setProcessor(BlockProcessor* processor)
{
    m_processor.store(processor);
    waitForBlock();
}

int32_t NullHost::getPortCount(Direction direction) const
{
    return static_cast<int32_t>(direction == Direction::kInput ? m_inputs.size() : m_outputs.size());
}

const Port* NullHost::getPort(Direction direction, int32_t index) const
{
    const std::vector<Port>& ports = direction == Direction::kInput ? m_inputs : m_outputs;
    if (index < 0 || index >= static_cast<int32_t>(ports.size()))
        return nullptr;
    return &ports[static_cast<size_t>(index)];
}

void NullHost::getLatencies(int64_t* input, int64_t* output) const
{
    if (input)
        *input = m_inputLatency;
    if (output)
        *output = m_outputLatency;
}

void NullHost::setLatencies(int64_t input, int64_t output)
{
    if (input < 0 || output < 0)
        return;
    const bool running = isRunning();
    stop();
    m_inputLatency = input;
    m_outputLatency = output;
    postNotice(NoticeKind::kLatencyChanged, 0.0);
    if (running)
        (void)start();
}

bool NullHost::setInputSignal(int32_t channel, InputSignal signal, float amplitude, double frequency)
{
    if (channel < 0 || channel >= static_cast<int32_t>(m_inputSignals.size()) ||
        signal == InputSignal::kWave || !std::isfinite(amplitude) || !std::isfinite(frequency))
        return false;
    Input& in = *m_inputSignals[static_cast<size_t>(channel)];
    in.amplitude.store(amplitude, std::memory_order_release);
    in.frequency.store(frequency, std::memory_order_release);
    in.signal.store(static_cast<int32_t>(signal), std::memory_order_release);
    return true;
}

bool NullHost::setInputWave(int32_t channel, const std::string& path, int32_t fileChannel, std::string* error)
{
    if (channel < 0 || channel >= static_cast<int32_t>(m_inputSignals.size()))
        return nullHostFail(error, "The host has no such input.");
    std::vector<float> samples;
    if (!nullHostReadWave(path, fileChannel, &samples, error))
        return false;
    Input& in = *m_inputSignals[static_cast<size_t>(channel)];
    in.signal.store(static_cast<int32_t>(InputSignal::kSilence), std::memory_order_release);
    waitForBlock();
    in.wave = std::move(samples);
    in.signal.store(static_cast<int32_t>(InputSignal::kWave), std::memory_order_release);
    return true;
}

void NullHost::startCapture(int32_t frames)
{
    m_capturing.store(false, std::memory_order_release);
    waitForBlock();
    frames = std::max(frames, 0);
    for (auto& buffer : m_capture)
        buffer.assign(static_cast<size_t>(frames), 0.0f);
    m_captureCapacity = frames;
    m_captured.store(0, std::memory_order_release);
    m_capturing.store(true, std::memory_order_release);
}

const float* NullHost::getCapture(int32_t output) const
{
    if (output < 0 || output >= static_cast<int32_t>(m_capture.size()))
        return nullptr;
    return m_capture[static_cast<size_t>(output)].data();
}

void NullHost::injectXrun(int32_t lostBlocks)
{
    if (lostBlocks > 0)
        m_pendingXrun.fetch_add(lostBlocks, std::memory_order_acq_rel);
}

void NullHost::injectReset()
{
    m_pendingReset.store(true, std::memory_order_release);
}

void NullHost::injectUnplug()
{
    m_pendingUnplug.store(true, std::memory_order_release);
}

void NullHost::injectStop()
{
    m_pendingStop.store(true, std::memory_order_release);
}

bool NullHost::changeSampleRate(double rate)
{
    Format format = m_format;
    format.sampleRate = rate;
    if (!m_open || !checkFormat(format, nullptr))
        return false;
    const bool running = isRunning();
    stop();
    m_format.sampleRate = rate;
    postNotice(NoticeKind::kRateChanged, rate);
    if (running)
        (void)start();
    return true;
}

bool NullHost::changeBlockSize(int32_t blockSize)
{
    Format format = m_format;
    format.blockSize = blockSize;
    if (!m_open || !checkFormat(format, nullptr))
        return false;
    const bool running = isRunning();
    stop();
    m_format.blockSize = blockSize;
    postNotice(NoticeKind::kBlockSizeChanged, blockSize);
    if (running)
        (void)start();
    return true;
}

} // namespace platform::audio
