#include <gtest/gtest.h>

#include <vector>

#include "midi/events/pmidievent.h"
#include "midi/events/ppendingnotesmonitor.h"
#include "studio/ports/pport.h"

namespace pendingnotes_test {

namespace {

PMidiEvent monitored(int32_t status, int32_t key, int32_t velocity)
{
    PMidiEvent event(status, key, velocity);
    event.setFlags(PMidiEvent::kNoteWithLength);
    return event;
}

// Remembers how each event arrived.
class RecordingPort : public PPort {
public:
    explicit RecordingPort(bool deviceInput) : PPort(nullptr, "Recording") { setFlag(kDeviceInput, deviceInput); }
    bool sendDirect(PEvent* event) override
    {
        direct.push_back(castTo<PMidiEvent>(event)->getData1());
        return true;
    }
    void sendEvent(PEvent* event) override { queued.push_back(castTo<PMidiEvent>(event)->getData1()); }
    std::vector<int32_t> direct;
    std::vector<int32_t> queued;
};

} // namespace

TEST(PendingNotes, CountsMonitoredNotesOnly)
{
    PPendingNotesMonitor monitor;
    const PMidiEvent on = monitored(0x92, 60, 100);
    monitor.trackNote(&on);
    monitor.trackNote(&on);
    const PMidiEvent off = monitored(0x82, 60, 0);
    monitor.trackNote(&off);
    EXPECT_EQ(monitor.pendingCount(2, 60), 1);
    const PMidiEvent offByVelocity = monitored(0x92, 60, 0);
    monitor.trackNote(&offByVelocity);
    monitor.trackNote(&offByVelocity);
    EXPECT_EQ(monitor.pendingCount(2, 60), 0) << "an unmatched note-off changes nothing";
    const PMidiEvent plain(0x92, 61, 100);
    monitor.trackNote(&plain);
    EXPECT_EQ(monitor.pendingCount(2, 61), 0);
    monitor.trackNote(nullptr);

    monitor.trackNote(&on);
    monitor.trackNote(&on);
    const PMidiEvent other = monitored(0x9F, 127, 1);
    monitor.trackNote(&other);
    std::vector<Orvantide::IPtr<PMidiEvent>> offs;
    monitor.appendNoteOffs(offs);
    ASSERT_EQ(offs.size(), 3u);
    for (const auto& event : offs) {
        EXPECT_EQ(event->getType(), PMidiEvent::kNoteOn);
        EXPECT_EQ(event->getData2(), 0);
        EXPECT_EQ(event->getTime(), -1.0);
        EXPECT_TRUE(event->getFlags() & PMidiEvent::kNoteWithLength);
    }
    EXPECT_EQ(offs[0]->getChannel(), 2);
    EXPECT_EQ(offs[2]->getChannel(), 15);
    EXPECT_EQ(offs[2]->getData1(), 127);
    std::vector<Orvantide::IPtr<PMidiEvent>> second;
    monitor.appendNoteOffs(second);
    EXPECT_TRUE(second.empty());
}

TEST(PendingNotes, FlushesToAPortByItsDirection)
{
    for (const bool deviceInput : {true, false}) {
        PPendingNotesMonitor monitor;
        for (const int32_t key : {64, 40}) {
            const PMidiEvent on = monitored(0x90, key, 90);
            monitor.trackNote(&on);
        }
        auto port = Orvantide::IPtr<RecordingPort>::adopt(new RecordingPort(deviceInput));
        monitor.flushTo(port.get());
        const std::vector<int32_t> expected = {40, 64};
        EXPECT_EQ(deviceInput ? port->direct : port->queued, expected);
        EXPECT_TRUE((deviceInput ? port->queued : port->direct).empty());
    }
    PPendingNotesMonitor monitor;
    const PMidiEvent on = monitored(0x90, 50, 90);
    monitor.trackNote(&on);
    monitor.flushTo(nullptr);
    EXPECT_EQ(monitor.pendingCount(0, 50), 0) << "no port: nothing sent, counts cleared";
}

TEST(PendingNotes, FindsTransformedNotesByChannelAndKey)
{
    PPendingNotesMonitor monitor;
    monitor.storeTransformed({0x93, 60, {1, 2, 3}});
    monitor.storeTransformed({0x83, 61, {4, 5, 6}});
    monitor.storeTransformed({0x83, 60, {7, 8, 9}});
    const PPendingNotesMonitor::TransformedNote wanted{0x03, 60, {}};
    const auto* found = monitor.findEqual(wanted);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bytes[0], 1) << "the first match in list order";
    EXPECT_EQ(monitor.countEqual(wanted), 2);
    EXPECT_TRUE(monitor.containsEqual(wanted));
    EXPECT_FALSE(monitor.containsEqual({0x94, 60, {}}));
    ASSERT_TRUE(monitor.removeTransformedAt(monitor.indexOfEqual(wanted)));
    EXPECT_EQ(monitor.findEqual(wanted)->bytes[0], 7);
    EXPECT_FALSE(monitor.removeTransformedAt(5));
    EXPECT_EQ(monitor.transformedCount(), 2);
}

} // namespace pendingnotes_test
