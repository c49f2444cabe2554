#include <sched.h>
#include <sys/stat.h>

#include <RtAudio.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "platform/audiodrivers.h"
#include "platform/audioreblock.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace platform::audio {

namespace {

class RtHostFlushToZero {
public:
#if defined(__SSE__) || defined(__x86_64__)
    RtHostFlushToZero() : m_saved(_mm_getcsr())
    {
        _mm_setcsr(m_saved | 0x8040u);
    }
    ~RtHostFlushToZero()
    {
        _mm_setcsr(m_saved);
    }

private:
    unsigned int m_saved;
#endif
};

RtAudio::Api rtHostApiOf(DriverApi api)
{
    switch (api) {
    case DriverApi::kAlsa:
        return RtAudio::LINUX_ALSA;
    case DriverApi::kPulse:
        return RtAudio::LINUX_PULSE;
    case DriverApi::kJack:
        return RtAudio::UNIX_JACK;
    case DriverApi::kNull:
        break;
    }
    return RtAudio::RTAUDIO_DUMMY;
}

const char* rtHostApiPrefix(DriverApi api)
{
    switch (api) {
    case DriverApi::kAlsa:
        return "ALSA: ";
    case DriverApi::kPulse:
        return "PulseAudio: ";
    case DriverApi::kJack:
        return "JACK: ";
    case DriverApi::kNull:
        break;
    }
    return "";
}

bool rtHostCompiled(RtAudio::Api api)
{
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

// The PulseAudio backend answers one device whether or not a server runs; it is offered only when
// a server can be reached.
bool rtHostPulseServerReachable()
{
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat info {};
    const std::string socket = std::string(runtime) + "/pulse/native";
    return stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

void rtHostQuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void rtHostQuietJack(const char*) {}

// Probing a system that is not there (no card, no server) makes its library print to the standard
// error; the caller gets the reasons it needs from us.
void rtHostQuietLibraries()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        snd_lib_error_set_handler(&rtHostQuietAlsa);
        jack_set_error_function(&rtHostQuietJack);
        jack_set_info_function(&rtHostQuietJack);
    });
}

// The devices of one system; empty when it has none or is not there.
std::vector<DriverInfo> rtHostDevicesOf(DriverApi api)
{
    rtHostQuietLibraries();
    std::vector<DriverInfo> result;
    const RtAudio::Api rtApi = rtHostApiOf(api);
    if (!rtHostCompiled(rtApi))
        return result;
    if (api == DriverApi::kPulse && !rtHostPulseServerReachable())
        return result;
    try {
        RtAudio rt(rtApi);
        rt.showWarnings(false);
        const unsigned int count = rt.getDeviceCount();
        for (unsigned int i = 0; i < count; ++i) {
            const RtAudio::DeviceInfo device = rt.getDeviceInfo(i);
            if (!device.probed || (device.inputChannels == 0 && device.outputChannels == 0))
                continue;
            DriverInfo info;
            info.api = api;
            info.device = device.name;
            info.name = rtHostApiPrefix(api) + device.name;
            info.inputs = static_cast<int32_t>(std::min<unsigned int>(device.inputChannels, Host::kMaxChannels));
            info.outputs = static_cast<int32_t>(std::min<unsigned int>(device.outputChannels, Host::kMaxChannels));
            for (unsigned int rate : device.sampleRates)
                info.sampleRates.push_back(double(rate));
            info.preferredRate = double(device.preferredSampleRate);
            info.isDefault = device.isDefaultOutput;
            result.push_back(std::move(info));
        }
    } catch (...) {
        result.clear();
    }
    return result;
}

thread_local class RtAudioHost* t_rtHostCallback = nullptr;
thread_local class RtAudioHost* t_rtHostCaller = nullptr;

void rtHostErrorCallback(RtAudioError::Type type, const std::string& text);

class RtAudioHost : public Host {
public:
    RtAudioHost(DriverInfo driver, HostOptions options) : m_driver(std::move(driver)), m_options(std::move(options)) {}
    ~RtAudioHost() override { close(); }

    bool open(const Format& format, std::string* error) override;
    void close() override;
    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_running.load(std::memory_order_acquire); }
    bool isOpen() const override { return m_open; }
    void setProcessor(BlockProcessor* processor) override;
    const Format& getFormat() const override { return m_format; }
    int32_t getPortCount(Direction direction) const override
    {
        return static_cast<int32_t>(direction == Direction::kInput ? m_inputs.size() : m_outputs.size());
    }
    const Port* getPort(Direction direction, int32_t index) const override
    {
        const std::vector<Port>& ports = direction == Direction::kInput ? m_inputs : m_outputs;
        if (index < 0 || index >= static_cast<int32_t>(ports.size()))
            return nullptr;
        return &ports[static_cast<size_t>(index)];
    }
    void getLatencies(int64_t* input, int64_t* output) const override
    {
        if (input)
            *input = m_inputLatency;
        if (output)
            *output = m_outputLatency;
    }
    bool changeSampleRate(double rate) override;
    bool changeBlockSize(int32_t blockSize) override;
    bool isSampleRateSupported(double rate) const override;
    void poll() override;

    // From the library's error report (on our callback thread or inside one of our calls).
    void noteCallbackFault() { m_faulted.store(true, std::memory_order_release); }
    void noteCallerError(const std::string& text) { m_callerError = text; }

private:
    struct CallerScope {
        explicit CallerScope(RtAudioHost* host) : previous(t_rtHostCaller) { t_rtHostCaller = host; }
        ~CallerScope() { t_rtHostCaller = previous; }
        RtAudioHost* previous;
    };

    static int callbackEntry(void* output, void* input, unsigned int frames, double, RtAudioStreamStatus status,
                             void* context);
    int callback(float* output, const float* input, int32_t frames, RtAudioStreamStatus status);
    static void runBlockEntry(void* context) { static_cast<RtAudioHost*>(context)->runBlock(); }
    void runBlock();
    bool openStream(const Format& format, std::string* error);
    void closeStream();
    void waitForBlock() const;
    void markRemoved();

    const DriverInfo m_driver;
    const HostOptions m_options;
    std::unique_ptr<RtAudio> m_rt;
    Format m_format;
    bool m_open = false;
    bool m_removed = false;
    bool m_arrivalPosted = false;
    int64_t m_lastProbeNs = 0;
    std::string m_callerError;
    std::vector<Port> m_inputs;
    std::vector<Port> m_outputs;
    std::vector<std::unique_ptr<float[]>> m_buffers;
    int64_t m_inputLatency = 0;
    int64_t m_outputLatency = 0;

    int32_t m_devicePeriod = 0;
    BlockRings m_rings;

    std::atomic<BlockProcessor*> m_processor{nullptr};
    std::atomic<uint64_t> m_blockSequence{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_faulted{false};
    std::atomic<bool> m_priorityNoted{false};
    std::atomic<int64_t> m_position{0};
    std::atomic<int64_t> m_lastCallbackNs{0};
};

void rtHostErrorCallback(RtAudioError::Type type, const std::string& text)
{
    if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) {
        // Over- and underruns come as status flags of the next callback; other warnings on the
        // stream's own thread are failed reads and writes of a device that went away.
        if (text.find("underrun") != std::string::npos || text.find("overrun") != std::string::npos ||
            text.find("xrun") != std::string::npos)
            return;
        if (t_rtHostCallback)
            t_rtHostCallback->noteCallbackFault();
        return;
    }
    if (t_rtHostCallback)
        t_rtHostCallback->noteCallbackFault();
    else if (t_rtHostCaller)
        t_rtHostCaller->noteCallerError(text);
}

bool rtHostFail(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

bool RtAudioHost::open(const Format& format, std::string* error)
{
    if (!checkFormat(format, error))
        return false;
    if (format.blockSize > kMaxDeviceBlockSize)
        return rtHostFail(error, "The block size is out of range.");
    if (format.inputs == 0 && format.outputs == 0)
        return rtHostFail(error, "The device has no channels.");
    close();
    if (!openStream(format, error))
        return false;
    m_removed = false;
    m_arrivalPosted = false;
    m_position.store(0, std::memory_order_release);
    m_open = true;
    return true;
}

bool RtAudioHost::openStream(const Format& requested, std::string* error)
{
    CallerScope scope(this);
    m_callerError.clear();
    Format format = requested;
    format.inputs = std::min(format.inputs, m_driver.inputs);
    format.outputs = std::min(format.outputs, m_driver.outputs);
    if (format.inputs == 0 && format.outputs == 0)
        return rtHostFail(error, "The device has no channels.");
    if (!isSampleRateSupported(format.sampleRate))
        return rtHostFail(error, "The device does not support the sample rate.");
    unsigned int period = static_cast<unsigned int>(format.blockSize);
    try {
        auto rt = std::make_unique<RtAudio>(rtHostApiOf(m_driver.api));
        rt->showWarnings(false);
        // The device is found by its name again: indices move when devices come and go.
        unsigned int id = 0;
        bool found = false;
        const unsigned int count = rt->getDeviceCount();
        for (unsigned int i = 0; i < count && !found; ++i) {
            if (rt->getDeviceInfo(i).name == m_driver.device) {
                id = i;
                found = true;
            }
        }
        if (!found)
            return rtHostFail(error, "The device is not there.");
        RtAudio::StreamParameters out;
        out.deviceId = id;
        out.nChannels = static_cast<unsigned int>(format.outputs);
        RtAudio::StreamParameters in;
        in.deviceId = id;
        in.nChannels = static_cast<unsigned int>(format.inputs);
        RtAudio::StreamOptions options;
        // Real-time only under the limit that halts a runaway callback.
        options.flags = RTAUDIO_NONINTERLEAVED;
        if (isRealtimeAvailable() && limitRealtimeCpu())
            options.flags |= RTAUDIO_SCHEDULE_REALTIME;
        if (!m_options.connectPorts)
            options.flags |= RTAUDIO_JACK_DONT_CONNECT;
        options.streamName = m_options.clientName.empty() ? std::string("Workstation") : m_options.clientName;
        options.priority = sched_get_priority_max(SCHED_RR) - 10;
        rt->openStream(format.outputs > 0 ? &out : nullptr, format.inputs > 0 ? &in : nullptr, RTAUDIO_FLOAT32,
                       static_cast<unsigned int>(std::lround(format.sampleRate)), &period, &RtAudioHost::callbackEntry,
                       this, &options, &rtHostErrorCallback);
        if (!rt->isStreamOpen())
            return rtHostFail(error, m_callerError.empty() ? "The device cannot be opened." : m_callerError);
        if (period < 1 || period > 65536) {
            rt->closeStream();
            return rtHostFail(error, "The device's period is out of range.");
        }
        m_rt = std::move(rt);
    } catch (const RtAudioError& failure) {
        return rtHostFail(error, failure.getMessage());
    } catch (...) {
        return rtHostFail(error, "The device cannot be opened.");
    }
    m_format = format;
    m_devicePeriod = static_cast<int32_t>(period);
    // Ports keep their buffers over rate and block-size changes: only the channel counts remake them.
    if (static_cast<int32_t>(m_inputs.size()) != format.inputs || static_cast<int32_t>(m_outputs.size()) != format.outputs) {
        m_inputs.clear();
        m_outputs.clear();
        m_buffers.clear();
        auto make = [this](Direction direction, int32_t channel) {
            m_buffers.push_back(std::make_unique<float[]>(kMaxDeviceBlockSize));
            Port port;
            port.direction = direction;
            port.channel = channel;
            port.buffer = m_buffers.back().get();
            port.name = (direction == Direction::kInput ? "In " : "Out ") + std::to_string(channel + 1);
            return port;
        };
        for (int32_t i = 0; i < format.inputs; ++i)
            m_inputs.push_back(make(Direction::kInput, i));
        for (int32_t i = 0; i < format.outputs; ++i)
            m_outputs.push_back(make(Direction::kOutput, i));
    }
    std::vector<float*> inputPorts, outputPorts;
    for (const Port& port : m_inputs)
        inputPorts.push_back(port.buffer);
    for (const Port& port : m_outputs)
        outputPorts.push_back(port.buffer);
    (void)m_rings.reset(std::move(inputPorts), std::move(outputPorts), format.blockSize, m_devicePeriod);
    const int64_t reblock = m_rings.addedLatency();
    int64_t latency = 0;
    try {
        latency = std::max<long>(m_rt->getStreamLatency(), 0);
    } catch (...) {
    }
    if (format.inputs > 0 && format.outputs > 0) {
        m_inputLatency = latency / 2;
        m_outputLatency = latency - latency / 2 + reblock;
    } else if (format.inputs > 0) {
        m_inputLatency = latency;
        m_outputLatency = 0;
    } else {
        m_inputLatency = 0;
        m_outputLatency = latency + reblock;
    }
    return true;
}

void RtAudioHost::closeStream()
{
    CallerScope scope(this);
    if (m_rt) {
        try {
            if (m_rt->isStreamRunning())
                m_rt->stopStream();
            if (m_rt->isStreamOpen())
                m_rt->closeStream();
        } catch (...) {
        }
        m_rt.reset();
    }
    m_running.store(false, std::memory_order_release);
    // The next driver says its own priority.
    if (m_priorityNoted.exchange(false, std::memory_order_acq_rel))
        setDriverCallbackPriority(-1);
}

void RtAudioHost::close()
{
    closeStream();
    m_open = false;
}

bool RtAudioHost::start()
{
    if (!m_open || m_removed || !m_rt)
        return false;
    if (isRunning())
        return true;
    CallerScope scope(this);
    m_callerError.clear();
    m_faulted.store(false, std::memory_order_release);
    m_lastCallbackNs.store(systemClock().nanoseconds(), std::memory_order_release);
    m_running.store(true, std::memory_order_release);
    try {
        m_rt->startStream();
    } catch (...) {
    }
    if (!m_rt->isStreamRunning()) {
        m_running.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

void RtAudioHost::stop()
{
    if (!m_rt)
        return;
    CallerScope scope(this);
    try {
        if (m_rt->isStreamRunning())
            m_rt->stopStream();
    } catch (...) {
    }
    m_running.store(false, std::memory_order_release);
}

void RtAudioHost::waitForBlock() const
{
    const uint64_t seen = m_blockSequence.load();
    if ((seen & 1) == 0)
        return;
    while (m_blockSequence.load() == seen && isRunning())
        std::this_thread::yield();
}

void RtAudioHost::setProcessor(BlockProcessor* processor)
{
    m_processor.store(processor);
    waitForBlock();
}

bool RtAudioHost::isSampleRateSupported(double rate) const
{
    if (!Host::isSampleRateSupported(rate) || rate > 1e6)
        return false;
    if (m_driver.sampleRates.empty())
        return true;
    return std::find(m_driver.sampleRates.begin(), m_driver.sampleRates.end(), std::round(rate)) !=
           m_driver.sampleRates.end();
}

bool RtAudioHost::changeSampleRate(double rate)
{
    Format format = m_format;
    format.sampleRate = rate;
    if (!m_open || !checkFormat(format, nullptr) || !isSampleRateSupported(rate))
        return false;
    const bool running = isRunning();
    const Format old = m_format;
    closeStream();
    if (!openStream(format, nullptr)) {
        if (openStream(old, nullptr) && running)
            (void)start();
        return false;
    }
    postNotice(NoticeKind::kRateChanged, m_format.sampleRate);
    if (running)
        (void)start();
    return true;
}

bool RtAudioHost::changeBlockSize(int32_t blockSize)
{
    Format format = m_format;
    format.blockSize = blockSize;
    if (!m_open || !checkFormat(format, nullptr) || blockSize > kMaxDeviceBlockSize)
        return false;
    const bool running = isRunning();
    const Format old = m_format;
    closeStream();
    if (!openStream(format, nullptr)) {
        if (openStream(old, nullptr) && running)
            (void)start();
        return false;
    }
    postNotice(NoticeKind::kBlockSizeChanged, blockSize);
    if (running)
        (void)start();
    return true;
}

void RtAudioHost::markRemoved()
{
    closeStream();
    m_removed = true;
    m_arrivalPosted = false;
    m_lastProbeNs = systemClock().nanoseconds();
    postNotice(NoticeKind::kRemoved, 0.0);
}

void RtAudioHost::poll()
{
    if (!m_open)
        return;
    const int64_t now = systemClock().nanoseconds();
    if (!m_removed && isRunning()) {
        bool dead = m_faulted.load(std::memory_order_acquire);
        try {
            dead = dead || !m_rt || !m_rt->isStreamRunning();
        } catch (...) {
            dead = true;
        }
        // A stream that stopped calling back is dead too: give it twenty periods, at least a second.
        const double period = double(std::max(m_devicePeriod, m_format.blockSize)) / m_format.sampleRate;
        const int64_t patience = std::max<int64_t>(1000000000, int64_t(period * 20e9));
        if (!dead && now - m_lastCallbackNs.load(std::memory_order_acquire) > patience)
            dead = true;
        if (dead)
            markRemoved();
        return;
    }
    if (m_removed && !m_arrivalPosted && now - m_lastProbeNs >= 1000000000) {
        m_lastProbeNs = now;
        for (const DriverInfo& info : rtHostDevicesOf(m_driver.api)) {
            if (info.device == m_driver.device) {
                m_arrivalPosted = true;
                postNotice(NoticeKind::kArrived, 0.0);
                break;
            }
        }
    }
}

int RtAudioHost::callbackEntry(void* output, void* input, unsigned int frames, double, RtAudioStreamStatus status,
                               void* context)
{
    auto* host = static_cast<RtAudioHost*>(context);
    t_rtHostCallback = host;
    return host->callback(static_cast<float*>(output), static_cast<const float*>(input), static_cast<int32_t>(frames),
                          status);
}

int RtAudioHost::callback(float* output, const float* input, int32_t frames, RtAudioStreamStatus status)
{
    const int64_t now = systemClock().nanoseconds();
    const int64_t last = m_lastCallbackNs.exchange(now, std::memory_order_acq_rel);
    if (!m_priorityNoted.exchange(true, std::memory_order_acq_rel)) {
        // Asked of the kernel: the C library may answer what it was last told.
        const int policy = sched_getscheduler(0);
        sched_param param{};
        if (policy >= 0 && sched_getparam(0, &param) == 0)
            setDriverCallbackPriority(policy == SCHED_FIFO || policy == SCHED_RR ? param.sched_priority : 0);
    }
    if (status != 0 && frames > 0) {
        // The library says that frames were lost, not how many: the clock does.
        const int64_t lost = framesLostInXrun(now - last, frames, m_format.sampleRate);
        m_position.fetch_add(lost, std::memory_order_acq_rel);
        postNotice(NoticeKind::kOverload, double((lost + m_format.blockSize - 1) / m_format.blockSize));
    }
    (void)m_rings.carry(input, output, frames, &RtAudioHost::runBlockEntry, this);
    return 0;
}

void RtAudioHost::runBlock()
{
    m_blockSequence.fetch_add(1);
    const int32_t frames = m_format.blockSize;
    const int64_t position = m_position.load(std::memory_order_acquire);
    for (const Port& port : m_outputs)
        std::fill(port.buffer, port.buffer + frames, 0.0f);
    if (BlockProcessor* processor = m_processor.load(std::memory_order_acquire)) {
        RtHostFlushToZero flush;
        try {
            processor->processBlock(systemClock().nanoseconds(), position, frames);
        } catch (...) {
            for (const Port& port : m_outputs)
                std::fill(port.buffer, port.buffer + frames, 0.0f);
            postNotice(NoticeKind::kProcessorFailed, 0.0);
        }
    }
    m_position.fetch_add(frames, std::memory_order_acq_rel);
    m_blockSequence.fetch_add(1);
}

} // namespace

std::vector<DriverInfo> listDrivers()
{
    std::vector<DriverInfo> devices;
    // The order of preference for the default device: a running JACK server is the user's
    // choice, then the desktop's sound server, then the cards themselves.
    for (DriverApi api : {DriverApi::kJack, DriverApi::kPulse, DriverApi::kAlsa}) {
        std::vector<DriverInfo> more = rtHostDevicesOf(api);
        devices.insert(devices.end(), more.begin(), more.end());
    }
    std::vector<DriverInfo> result;
    auto chosen = std::find_if(devices.begin(), devices.end(),
                               [](const DriverInfo& d) { return d.isDefault && d.outputs > 0; });
    const bool haveDefault = chosen != devices.end();
    if (haveDefault) {
        result.push_back(*chosen);
        devices.erase(chosen);
    }
    for (DriverInfo& device : devices) {
        device.isDefault = false;
        result.push_back(std::move(device));
    }
    DriverInfo null;
    null.name = "Null";
    null.device = "Null";
    null.api = DriverApi::kNull;
    null.inputs = Host::kMaxChannels;
    null.outputs = Host::kMaxChannels;
    null.isDefault = !haveDefault;
    if (null.isDefault)
        result.insert(result.begin(), std::move(null));
    else
        result.push_back(std::move(null));
    return result;
}

std::unique_ptr<Host> createHost(const DriverInfo& driver, const HostOptions& options)
{
    if (driver.api == DriverApi::kNull)
        return std::make_unique<NullHost>();
    if (!rtHostCompiled(rtHostApiOf(driver.api)))
        return nullptr;
    return std::make_unique<RtAudioHost>(driver, options);
}

} // namespace platform::audio
