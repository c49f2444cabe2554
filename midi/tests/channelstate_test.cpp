#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/channel/midichannelstate.h"
#include "midi/events/mmidievent.h"
#include "midi/events/pcrescendo.h"
#include "midi/events/pmidievent.h"

namespace channelstate_test {

namespace {

PMidiEvent at(int32_t status, int32_t data1, int32_t data2, double time)
{
    PMidiEvent event(status, data1, data2);
    event.setTime(time);
    return event;
}

// "status data1 data2 @time" per event, crescendos as "cresc start->end range length".
std::vector<std::string> listed(const MidiChannelStates::PortEvents& events)
{
    std::vector<std::string> lines;
    for (const auto& event : events) {
        if (const auto* crescendo = castTo<PCrescendo>(event.get())) {
            lines.push_back("cresc " + std::to_string(crescendo->getStartLevel()) + "->" +
                            std::to_string(crescendo->getEndLevel()) + " @" + std::to_string(event->getTime()) +
                            " len " + std::to_string(event->getLength()));
            continue;
        }
        lines.push_back(std::to_string(event->getType() | event->getChannel()) + " " +
                        std::to_string(event->getData1()) + " " + std::to_string(event->getData2()) + " @" +
                        std::to_string(event->getTime()));
    }
    return lines;
}

std::string line(int32_t status, int32_t data1, int32_t data2, double time)
{
    return std::to_string(status) + " " + std::to_string(data1) + " " + std::to_string(data2) + " @" +
           std::to_string(time);
}

} // namespace

TEST(ChannelState, ChasesAndResetsWhatWasRecorded)
{
    struct Case {
        const char* name;
        std::vector<PMidiEvent> recorded;
        std::vector<std::string> chase; // at time 5
        std::vector<std::string> reset; // at time 6
        std::vector<std::string> secondReset;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {}, {}, {}},
        {"volume is chased, never reset", {at(0xB0, 7, 100, 1)}, {line(0xB0, 7, 100, 5)}, {}, {}},
        {"sustain is reset once", {at(0xB2, 64, 127, 1)}, {line(0xB2, 64, 127, 5)}, {line(0xB2, 64, 0, 6)}, {}},
        {"pitch bend goes back to the centre", {at(0xE1, 0, 80, 1)}, {line(0xE1, 0, 80, 5)}, {line(0xE1, 0, 64, 6)}, {}},
        {"aftertouch, poly pressure and program",
         {at(0xD0, 30, 0, 1), at(0xA0, 60, 20, 1), at(0xC0, 5, 0, 1)},
         {line(0xD0, 30, 127, 5), line(0xA0, 60, 20, 5), line(0xC0, 5, 127, 5)},
         {line(0xD0, 0, 0, 6), line(0xA0, 60, 0, 6)},
         {}},
        {"the order within a channel",
         {at(0xC3, 9, 0, 1), at(0xB3, 1, 10, 1), at(0xE3, 2, 3, 1), at(0xD3, 4, 0, 1), at(0xB3, 0, 1, 1)},
         {line(0xD3, 4, 127, 5), line(0xE3, 2, 3, 5), line(0xB3, 0, 1, 5), line(0xB3, 1, 10, 5), line(0xC3, 9, 127, 5)},
         {line(0xD3, 0, 0, 6), line(0xE3, 0, 64, 6), line(0xB3, 1, 0, 6)},
         {}},
    };
    for (const Case& c : cases) {
        MidiChannelStates states;
        for (const PMidiEvent& event : c.recorded)
            EXPECT_TRUE(states.record(event, 0)) << c.name;
        MidiChannelStates::PortEvents chased;
        states.emitChase(chased, 5.0);
        EXPECT_EQ(listed(chased), c.chase) << c.name;
        MidiChannelStates::PortEvents reset;
        states.emitReset(reset, 6.0);
        EXPECT_EQ(listed(reset), c.reset) << c.name;
        MidiChannelStates::PortEvents again;
        states.emitReset(again, 7.0);
        EXPECT_EQ(listed(again), c.secondReset) << c.name;
    }
}

TEST(ChannelState, ChasesARunningCrescendo)
{
    MidiChannelStates states;
    PCrescendo crescendo(50, 120);
    crescendo.setTime(2.0);
    crescendo.setLength(4.0);
    ASSERT_TRUE(states.record(crescendo, 0));
    MidiChannelStates::PortEvents inside;
    states.emitChase(inside, 3.0);
    ASSERT_EQ(inside.size(), 1u);
    const auto* chased = castTo<PCrescendo>(inside[0].get());
    ASSERT_TRUE(chased);
    EXPECT_EQ(chased->getStartLevel(), 50);
    EXPECT_EQ(chased->getEndLevel(), 120);
    EXPECT_EQ(chased->getRangeStart(), 2.0);
    EXPECT_EQ(chased->getRangeLength(), 4.0);
    EXPECT_EQ(chased->getTime(), 3.0);
    EXPECT_EQ(chased->getLength(), 3.0);
    MidiChannelStates::PortEvents after;
    states.emitChase(after, 6.0);
    EXPECT_TRUE(after.empty()) << "a crescendo that ended is not chased";
    MidiChannelStates::PortEvents reset;
    states.emitReset(reset, 3.0);
    EXPECT_TRUE(reset.empty());
}

TEST(ChannelState, RecordsOnlyContinuousMessages)
{
    MidiChannelStates states;
    EXPECT_FALSE(states.record(at(0x90, 60, 100, 1), 1));
    EXPECT_FALSE(states.channel(0).active);
    EXPECT_FALSE(states.record(at(0xF8, 0, 0, 1), 1));
    PMidiEvent sysex(0xF0, 0, 0);
    EXPECT_TRUE(states.record(sysex, 0));
    EXPECT_TRUE(states.channel(0).active);
    EXPECT_TRUE(states.record(at(0xB5, 1, 64, 2), 1));
    EXPECT_TRUE(states.matches(at(0xB5, 1, 64, 9)));
    EXPECT_FALSE(states.matches(at(0xB5, 1, 65, 9)));
    EXPECT_FALSE(states.matches(at(0xB4, 1, 64, 9)));
    EXPECT_FALSE(states.matches(at(0x95, 1, 64, 9)));
}

TEST(ChannelState, KeepsAndMovesTheTimesOfMarkedValues)
{
    MidiChannelStates states;
    ASSERT_TRUE(states.record(at(0xB2, 7, 90, 4.0), 1));
    ASSERT_TRUE(states.record(at(0xB2, 10, 30, 4.5), 0));
    ASSERT_TRUE(states.record(at(0xE2, 1, 2, 5.0), 1));
    ASSERT_TRUE(states.record(at(0xD9, 3, 0, 6.0), 1));
    EXPECT_TRUE(states.isMarked(at(0xB2, 7, 0, 0)));
    EXPECT_FALSE(states.isMarked(at(0xB2, 10, 0, 0)));
    EXPECT_TRUE(states.isMarked(at(0xE2, 0, 0, 0)));
    EXPECT_FALSE(states.isMarked(at(0xE3, 0, 0, 0)));
    EXPECT_EQ(states.timeOf(176, 7, 2), 4.0);
    EXPECT_EQ(states.timeOf(176, 10, 2), 0.0);
    EXPECT_EQ(states.timeOf(224, 0, 2), 5.0);
    EXPECT_EQ(states.timeOf(208, 0, 9), 6.0);
    EXPECT_EQ(states.timeOf(176, 128, 2), -1.0);
    EXPECT_EQ(states.timeOf(176, 7, 16), -1.0);

    states.retime(0.0);
    EXPECT_EQ(states.timeOf(176, 7, 2), -1e-7) << "a moved time never reads as unrecorded";
    EXPECT_EQ(states.timeOf(224, 0, 2), -1e-7);
    EXPECT_EQ(states.timeOf(208, 0, 9), -1e-7);
    EXPECT_EQ(states.timeOf(176, 10, 2), 0.0);
    states.retime(12.0);
    EXPECT_EQ(states.timeOf(176, 7, 2), 12.0);

    states.resetAll();
    MidiChannelStates::PortEvents none;
    states.emitChase(none, 1.0);
    states.emitReset(none, 1.0);
    EXPECT_TRUE(none.empty());
}

TEST(ChannelState, RecreatesNonZeroValuesAsProjectEvents)
{
    MidiChannelStates states;
    ASSERT_TRUE(states.record(at(0xD1, 0, 0, 1), 0));     // aftertouch 0: not re-created
    ASSERT_TRUE(states.record(at(0xE1, 5, 70, 1), 0));
    ASSERT_TRUE(states.record(at(0xB1, 64, 127, 1), 0));
    ASSERT_TRUE(states.record(at(0xB1, 7, 100, 1), 0));   // not a reset controller
    ASSERT_TRUE(states.record(at(0xB1, 1, 0, 1), 0));     // value 0
    ASSERT_TRUE(states.record(at(0xA1, 61, 9, 1), 0));
    MidiChannelStates::ProjectEvents events;
    ASSERT_TRUE(states.createEvents(events, 480.0));
    std::vector<std::string> made;
    for (const auto& event : events) {
        EXPECT_EQ(event->getStart(), 480.0);
        EXPECT_EQ(event->getChannel(), 1);
        made.push_back(std::string(event->getClassName()) + " " + std::to_string(event->getData1()) + " " +
                       std::to_string(event->getData2()));
    }
    EXPECT_EQ(made, (std::vector<std::string>{"MMidiPitchBend 5 70", "MMidiPolyPressure 61 9", "MMidiController 64 127"}));
    MidiChannelStates empty;
    MidiChannelStates::ProjectEvents nothing;
    EXPECT_FALSE(empty.createEvents(nothing, 0.0));
}

} // namespace channelstate_test
