#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/audiodrivers.h"
#include "platform/process.h"
#include "platform/thread.h"

namespace audiortaudio_test {

using namespace platform::audio;

namespace {

// Writes a signal that never repeats on every output and keeps what comes in, frame by frame from
// its own count (a lost cycle must not move the comparison).
class Loop : public BlockProcessor {
public:
    Loop(Host& host, size_t capacity) : m_host(host), sent(capacity), received(capacity) {}

    static float signalAt(int64_t frame)
    {
        const double t = double(frame);
        return float(0.5 * std::sin(t * 0.0577) + 0.25 * std::sin(t * t * 1e-7));
    }

    void processBlock(int64_t, int64_t, int32_t frames) override
    {
        sizes.fetch_or(frames == m_host.getFormat().blockSize ? 0 : 1);
        const Port* in = m_host.getPort(Direction::kInput, 0);
        for (int32_t c = 0; c < m_host.getPortCount(Direction::kOutput); ++c) {
            float* out = m_host.getPort(Direction::kOutput, c)->buffer;
            for (int32_t i = 0; i < frames; ++i)
                out[i] = signalAt(m_count + i);
        }
        for (int32_t i = 0; i < frames; ++i) {
            const size_t at = size_t(m_count + i);
            if (at < sent.size()) {
                sent[at] = signalAt(m_count + i);
                received[at] = in ? in->buffer[i] : 0.0f;
            }
        }
        m_count += frames;
        done.store(m_count);
    }

    Host& m_host;
    int64_t m_count = 0;
    std::vector<float> sent;
    std::vector<float> received;
    std::atomic<int64_t> done{0};
    std::atomic<int32_t> sizes{0};
};

// A JACK server of the dummy backend under a name of its own, ended with the test.
class DummyJack {
public:
    explicit DummyJack(const std::string& name) : m_name(name)
    {
        const char* old = std::getenv("JACK_DEFAULT_SERVER");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        m_started = m_server.start("jackd", {"--no-realtime", "-n", name, "-d", "dummy", "-r", "48000", "-p", "256",
                                             "-C", "2", "-P", "2"});
    }
    // Ends the server, as if the device went away.
    void kill() { m_server.terminate(); }
    bool restart()
    {
        m_server.terminate();
        m_started = m_server.start("jackd", {"--no-realtime", "-n", m_name, "-d", "dummy", "-r", "48000", "-p",
                                             "256", "-C", "2", "-P", "2"});
        return m_started;
    }
    ~DummyJack()
    {
        m_server.terminate();
        if (m_hadOld)
            setenv("JACK_DEFAULT_SERVER", m_old.c_str(), 1);
        else
            unsetenv("JACK_DEFAULT_SERVER");
    }
    // The server's system device once it answers (within five seconds).
    bool waitForDevice(DriverInfo* device)
    {
        for (int i = 0; m_started && i < 50; ++i) {
            for (const DriverInfo& info : listDrivers())
                if (info.api == DriverApi::kJack && info.device == "system") {
                    *device = info;
                    return true;
                }
            if (!m_server.isRunning())
                return false;
            platform::sleepMilliseconds(100);
        }
        return false;
    }

private:
    std::string m_name;
    std::string m_old;
    bool m_hadOld = false;
    bool m_started = false;
    platform::Process m_server;
};

bool connectJack(const std::string& from, const std::string& to)
{
    int32_t code = -1;
    return platform::runProgram("jack_connect", {from, to}, code) && code == 0;
}

} // namespace

TEST(AudioDrivers, NullHostAlwaysListedAndEntryZeroIsTheDefault)
{
    const std::vector<DriverInfo> drivers = listDrivers();
    ASSERT_FALSE(drivers.empty());
    EXPECT_TRUE(drivers[0].isDefault) << drivers[0].name;
    int nulls = 0;
    std::set<std::string> names;
    for (size_t i = 0; i < drivers.size(); ++i) {
        EXPECT_TRUE(names.insert(drivers[i].name).second) << "listed twice: " << drivers[i].name;
        if (drivers[i].api == DriverApi::kNull)
            ++nulls;
        if (i > 0) {
            EXPECT_FALSE(drivers[i].isDefault) << drivers[i].name;
        }
    }
    EXPECT_EQ(nulls, 1);
    if (drivers[0].api != DriverApi::kNull) {
        EXPECT_GT(drivers[0].outputs, 0);
    }

    const DriverInfo& null = drivers[drivers[0].api == DriverApi::kNull ? 0 : drivers.size() - 1];
    ASSERT_EQ(null.api, DriverApi::kNull);
    std::unique_ptr<Host> host = createHost(null);
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->open(Format{44100.0, 64, 2, 2}, nullptr)) << "a machine without a card plays on the null host";
}

TEST(AudioDrivers, BadFormatsAndMissingDevicesAreRefusedWithAReason)
{
    DriverInfo missing;
    missing.api = DriverApi::kAlsa;
    missing.device = "no such device here";
    missing.name = "ALSA: no such device here";
    missing.inputs = 2;
    missing.outputs = 2;
    std::unique_ptr<Host> host = createHost(missing);
    ASSERT_TRUE(host);
    struct Case {
        Format format;
        const char* reason;
    };
    const Case cases[] = {
        {{48000.0, 256, 0, 0}, "The device has no channels."},
        {{48000.0, 256, 4096, 2}, "The channel count is out of range."},
        {{48000.0, 256, 2, 4096}, "The channel count is out of range."},
        {{48000.0, 4097, 2, 2}, "The block size is out of range."},
        {{48000.0, 0, 2, 2}, "The block size is out of range."},
        {{std::nan(""), 256, 2, 2}, "The sample rate must be a positive number."},
        {{48000.0, 256, 2, 2}, "The device is not there."},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(host->open(c.format, &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_FALSE(host->isOpen());
        EXPECT_FALSE(host->start());
        EXPECT_EQ(host->getPortCount(Direction::kOutput), 0);
    }
    EXPECT_FALSE(host->changeBlockSize(128)) << "nothing open";
    EXPECT_FALSE(host->changeSampleRate(44100.0));
    host->poll();
    EXPECT_EQ(host->dispatchNotices(), 0);

    DriverInfo silent = missing;
    silent.inputs = silent.outputs = 0;
    std::string error;
    EXPECT_FALSE(createHost(silent)->open(Format{48000.0, 256, 2, 2}, &error));
    EXPECT_EQ(error, "The device has no channels.") << "a device that reports none";
}

TEST(AudioDrivers, JackDummyRoundTripReadsTheOutputBackUnchanged)
{
    const std::string name = "wsdummy" + std::to_string(getpid());
    DummyJack jack(name);
    DriverInfo device;
    if (!jack.waitForDevice(&device))
        GTEST_SKIP() << "the JACK dummy server did not start";
    EXPECT_EQ(device.sampleRates, std::vector<double>{48000.0});

    HostOptions options;
    options.clientName = name + "c";
    options.connectPorts = false;
    std::unique_ptr<Host> host = createHost(device, options);
    ASSERT_TRUE(host);
    std::string error;
    // 100 frames against the server's 256: every block is re-blocked.
    ASSERT_TRUE(host->open(Format{48000.0, 100, 1, 1}, &error)) << error;
    EXPECT_FALSE(host->changeSampleRate(44100.0)) << "JACK runs at its server's rate";
    ASSERT_EQ(host->getPortCount(Direction::kInput), 1);
    ASSERT_EQ(host->getPortCount(Direction::kOutput), 1);
    EXPECT_EQ(host->getPort(Direction::kInput, 0)->name, "In 1");
    EXPECT_EQ(host->getPort(Direction::kOutput, 0)->name, "Out 1");
    int64_t in = -1, out = -1;
    host->getLatencies(&in, &out);
    EXPECT_GE(in, 0);
    EXPECT_GE(out, 0);

    Loop loop(*host, 48000 * 3);
    host->setProcessor(&loop);
    ASSERT_TRUE(host->start());
    ASSERT_TRUE(connectJack(options.clientName + ":outport 0", options.clientName + ":inport 0"));
    for (int i = 0; i < 200 && loop.done.load() < int64_t(loop.sent.size()); ++i)
        platform::sleepMilliseconds(50);
    host->setProcessor(nullptr);
    host->stop();
    host->poll();
    EXPECT_EQ(loop.sizes.load(), 0) << "every block has the configured size";
    ASSERT_GE(loop.done.load(), int64_t(loop.sent.size())) << "the dummy server kept time";

    // The loop comes back after some delay: find it from the first frame that arrived.
    size_t first = 0;
    while (first < loop.received.size() && loop.received[first] == 0.0f)
        ++first;
    ASSERT_LT(first + 4096, loop.received.size()) << "nothing came back";
    int64_t delay = -1;
    for (size_t d = 0; d <= first && delay < 0; ++d) {
        bool same = true;
        for (size_t k = 0; k < 512 && same; ++k)
            same = loop.received[first + k] == loop.sent[first + k - d];
        if (same)
            delay = int64_t(d);
    }
    ASSERT_GE(delay, 0) << "what came back is not what went out";
    EXPECT_GT(delay, 0);
    size_t matching = 0, longest = 0;
    for (size_t k = first; k < loop.received.size(); ++k) {
        matching = loop.received[k] == loop.sent[k - size_t(delay)] ? matching + 1 : 0;
        longest = std::max(longest, matching);
    }
    EXPECT_GE(longest, size_t(24000)) << "half a second unchanged at delay " << delay;
}

class NoticeLog : public NoticeReceiver {
public:
    void onAudioNotice(const Notice& notice) override { kinds.push_back(notice.kind); }
    bool has(NoticeKind kind) const { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); }
    std::vector<NoticeKind> kinds;
};

TEST(AudioDrivers, DeadStreamIsRemovedAndAnnouncedAgainWhenItReturns)
{
    const std::string name = "wsgone" + std::to_string(getpid());
    DummyJack jack(name);
    DriverInfo device;
    if (!jack.waitForDevice(&device))
        GTEST_SKIP() << "the JACK dummy server did not start";
    HostOptions options;
    options.clientName = name + "c";
    std::unique_ptr<Host> host = createHost(device, options);
    ASSERT_TRUE(host);
    NoticeLog log;
    host->setNoticeReceiver(&log);
    std::string error;
    ASSERT_TRUE(host->open(Format{48000.0, 256, 2, 2}, &error)) << error;
    Loop loop(*host, 4800);
    host->setProcessor(&loop);
    ASSERT_TRUE(host->start());
    for (int i = 0; i < 40 && loop.done.load() < 4800; ++i)
        platform::sleepMilliseconds(50);
    host->poll();
    host->dispatchNotices();
    EXPECT_FALSE(log.has(NoticeKind::kRemoved)) << "a live stream";

    jack.kill();
    for (int i = 0; i < 60 && !log.has(NoticeKind::kRemoved); ++i) {
        platform::sleepMilliseconds(50);
        host->poll();
        host->dispatchNotices();
    }
    ASSERT_TRUE(log.has(NoticeKind::kRemoved));
    EXPECT_FALSE(host->isRunning());
    EXPECT_FALSE(host->start()) << "no block after an unplug until opened again";
    EXPECT_TRUE(host->isOpen()) << "the owner closes or reopens";
    EXPECT_EQ(host->getPort(Direction::kOutput, 1)->name, "Out 2") << "ports stay for the owner to park";

    ASSERT_TRUE(jack.restart());
    for (int i = 0; i < 100 && !log.has(NoticeKind::kArrived); ++i) {
        platform::sleepMilliseconds(50);
        host->poll();
        host->dispatchNotices();
    }
    ASSERT_TRUE(log.has(NoticeKind::kArrived));
    const size_t arrivals = std::count(log.kinds.begin(), log.kinds.end(), NoticeKind::kArrived);
    platform::sleepMilliseconds(1100);
    host->poll();
    host->dispatchNotices();
    EXPECT_EQ(std::count(log.kinds.begin(), log.kinds.end(), NoticeKind::kArrived), arrivals) << "announced once";

    ASSERT_TRUE(host->open(Format{48000.0, 256, 2, 2}, &error)) << error;
    const int64_t before = loop.done.load();
    ASSERT_TRUE(host->start());
    for (int i = 0; i < 40 && loop.done.load() < before + 2400; ++i)
        platform::sleepMilliseconds(50);
    EXPECT_GE(loop.done.load(), before + 2400) << "plays again";

    // A block-size change reopens the running stream; a refused one changes nothing.
    const float* port = host->getPort(Direction::kOutput, 0)->buffer;
    EXPECT_FALSE(host->changeBlockSize(4097));
    EXPECT_EQ(host->getFormat().blockSize, 256);
    ASSERT_TRUE(host->changeBlockSize(64));
    EXPECT_TRUE(host->isRunning());
    EXPECT_EQ(host->getFormat().blockSize, 64);
    EXPECT_EQ(host->getPort(Direction::kOutput, 0)->buffer, port) << "port buffers stay put";
    const int64_t after = loop.done.load();
    for (int i = 0; i < 40 && loop.done.load() < after + 2400; ++i)
        platform::sleepMilliseconds(50);
    EXPECT_GE(loop.done.load(), after + 2400);
    host->setProcessor(nullptr);
    host->close();
    host->dispatchNotices();
    EXPECT_TRUE(log.has(NoticeKind::kBlockSizeChanged));
    EXPECT_EQ(loop.sizes.load(), 0) << "every block has the size in force";
}

TEST(AudioDrivers, DefaultDeviceSmoke)
{
    const std::vector<DriverInfo> drivers = listDrivers();
    if (drivers.empty() || drivers[0].api == DriverApi::kNull)
        GTEST_SKIP() << "no sound card";
    std::unique_ptr<Host> host = createHost(drivers[0]);
    ASSERT_TRUE(host);
    const double rate = drivers[0].preferredRate > 0 ? drivers[0].preferredRate
                        : drivers[0].sampleRates.empty() ? 48000.0
                                                         : drivers[0].sampleRates.back();
    std::string error;
    ASSERT_TRUE(host->open(Format{rate, 256, 0, 2}, &error)) << error;
    Loop loop(*host, 4800);
    host->setProcessor(&loop);
    ASSERT_TRUE(host->start());
    for (int i = 0; i < 40 && loop.done.load() < 4800; ++i)
        platform::sleepMilliseconds(50);
    host->setProcessor(nullptr);
    host->stop();
    EXPECT_GE(loop.done.load(), 4800);
    EXPECT_EQ(loop.sizes.load(), 0);
}

} // namespace audiortaudio_test
