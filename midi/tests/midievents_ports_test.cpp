#include <gtest/gtest.h>

#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/fstring.h"
#include "midi/channel/pgmprogramvalue.h"
#include "midi/channel/pmidichannel.h"
#include "midi/setup/pmidisetup.h"
#include "midi/events/mmidievent.h"
#include "midi/events/mmidinote.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pmidioutput.h"
#include "project/mcontext.h"
#include "transport/devices/tests/midicapture.h"

namespace midievents_ports_test {

namespace {

using midicapture::MidiCapturePort;

Orvantide::IPtr<PMidiEvent> timedEvent(int32_t status, int32_t data1, int32_t data2, double time)
{
    auto event = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(status, data1, data2));
    event->setTime(time);
    return event;
}

// Puts the program-wide setup back after a test changed it.
class MidiSetupTest : public ::testing::Test {
protected:
    void TearDown() override { PMidiSetup::instance().reset(); }
};

} // namespace

TEST(MidiChannelOutput, PassesEventsToItsPortAndTakesThemBack)
{
    auto output = Orvantide::IPtr<PMidiOutput>::adopt(new PMidiOutput(nullptr, "Out"));
    auto capture = Orvantide::IPtr<MidiCapturePort>::adopt(new MidiCapturePort);
    ASSERT_TRUE(output->connect(capture.get()));
    auto channel = Orvantide::IPtr<PMidiChannel>::adopt(new PMidiChannel("MIDI 01", "MIDI 01", nullptr));

    auto early = timedEvent(0x90, 60, 100, 1.0);
    EXPECT_FALSE(channel->sendEvent(early.get())) << "no port yet";
    channel->setOutputPort(output.get());
    const std::vector<Orvantide::IPtr<PMidiEvent>> events = {early, timedEvent(0x80, 60, 0, 2.0),
                                                             timedEvent(0xB0, 7, 90, -1.0)};
    EXPECT_EQ(channel->sendEvents(events), 3);
    EXPECT_EQ(output->getQueuedCount(), 2);
    ASSERT_EQ(capture->events().size(), 1u) << "an event at once goes out at once";
    EXPECT_EQ(capture->events()[0].sender, channel.get());

    channel->stop();
    EXPECT_EQ(output->getQueuedCount(), 0) << "a stop takes back what is still queued";

    channel->applyMute(true);
    EXPECT_FALSE(channel->sendEvent(timedEvent(0xB0, 7, 1, -1.0).get()));
    channel->applyMute(false);
    channel->setOutputFilter([](const PMidiEvent& event) { return event.getType() != PMidiEvent::kController; });
    EXPECT_FALSE(channel->sendEvent(timedEvent(0xB0, 7, 1, -1.0).get()));
    EXPECT_TRUE(channel->sendEvent(timedEvent(0xC0, 3, 0, -1.0).get()));

    auto reset = Orvantide::IPtr<FMessage>::adopt(new FMessage("Reset MIDI"));
    const size_t before = capture->events().size();
    EXPECT_EQ(channel->notify(*reset), 1);
    EXPECT_GT(capture->events().size(), before) << "the output's receivers were reset";
    (void)output->disconnectAll();
}

TEST(GmProgramValue, ShowsTheGeneralMidiName)
{
    EXPECT_STREQ(PGmProgramValue::programName(0), "Acoustic Grand Piano");
    EXPECT_STREQ(PGmProgramValue::programName(40), "Violin");
    EXPECT_STREQ(PGmProgramValue::programName(127), "Gunshot");
    EXPECT_EQ(PGmProgramValue::programName(128), nullptr);
    EXPECT_EQ(PGmProgramValue::programName(-1), nullptr);
    PGmProgramValue value;
    value.setValue(200);
    Orvantide::String text;
    value.toString(text);
    EXPECT_STREQ(text.getText(), "128 Gunshot");
}

TEST_F(MidiSetupTest, ChaseFilterDecidesWhatPlaysWhenChasing)
{
    MMidiController controller(7, 100);
    MMidiProgramChange program(5);
    MMidiNote note(60, 90);
    EXPECT_TRUE(controller.isPlayableFor(0));
    EXPECT_FALSE(controller.isPlayableFor(1));
    EXPECT_TRUE(program.isPlayableFor(1));
    EXPECT_FALSE(note.isPlayableFor(1));
    EXPECT_TRUE(note.isPlayableFor(2));
    PMidiSetup::instance().setChaseExcluded(0xB3, true);
    EXPECT_FALSE(controller.isPlayableFor(0));
    EXPECT_TRUE(program.isPlayableFor(0));
    PMidiSetup::instance().setChaseOptions(PMidiSetup::kChaseProgramsOnly);
    EXPECT_FALSE(program.isPlayableFor(1));
}

TEST_F(MidiSetupTest, StoresItsKeysAndRefusesValuesOutOfRange)
{
    PMidiSetup& setup = PMidiSetup::instance();
    EXPECT_EQ(setup.getRecordCatchRange(), 100);
    EXPECT_EQ(setup.getReplaceMode(), PMidiSetup::ReplaceMode::kNone);
    setup.setSwitch(PMidiSetup::kSplitEvents, true);
    setup.setSwitch(PMidiSetup::kResetOnStop, true);
    setup.setLengthCorrection(-10);
    setup.setReplaceMode(PMidiSetup::ReplaceMode::kAll);
    FAttributes stored;
    ASSERT_TRUE(setup.storeAttributes(stored));
    int64_t resetOnStop = 0;
    ASSERT_TRUE(stored.getInt64("MIDI-Reset On Stop", resetOnStop));
    EXPECT_EQ(resetOnStop, 1);
    setup.reset();
    EXPECT_FALSE(setup.isSet(PMidiSetup::kSplitEvents));
    ASSERT_TRUE(setup.restoreAttributes(stored));
    EXPECT_TRUE(setup.isSet(PMidiSetup::kSplitEvents));
    EXPECT_TRUE(setup.isSet(PMidiSetup::kResetOnStop));
    EXPECT_EQ(setup.getLengthCorrection(), -10);
    EXPECT_EQ(setup.getReplaceMode(), PMidiSetup::ReplaceMode::kAll);

    FAttributes hostile;
    hostile.setInt64("replaceModeInEditors", 7);
    hostile.setInt64("MIDI-Length Correction", 5);
    EXPECT_FALSE(setup.restoreAttributes(hostile));
    EXPECT_EQ(setup.getLengthCorrection(), -10) << "a refused restore changes nothing";
}

TEST_F(MidiSetupTest, InputFilterJudgesKindChannelAndController)
{
    PMidiSetup& setup = PMidiSetup::instance();
    struct Case {
        int32_t status, channel, data1;
        bool accepted;
    };
    setup.setFiltered(PMidiSetup::Filter::kInput, 0xD0, true);
    setup.setInputChannelFiltered(9, true);
    setup.setInputControllerFiltered(64, true);
    setup.setInputControllerFiltered(200, true);
    const Case cases[] = {
        {0x90, 0, 60, true},  {0xD0, 0, 10, false}, {0x90, 9, 60, false}, {0xB0, 0, 64, false},
        {0xB0, 0, 65, true},  {0xC0, 0, 64, true},  {0xF8, 9, 0, true},   {0xB0, 15, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup.inputAccepts(c.status, c.channel, c.data1), c.accepted) << std::hex << c.status << " " << c.channel;
    EXPECT_FALSE(setup.isFiltered(PMidiSetup::Filter::kMidi, 0xD0)) << "each filter is its own";
    setup.setFiltered(PMidiSetup::Filter::kMidi, 0xB5, true);
    EXPECT_TRUE(setup.isFiltered(PMidiSetup::Filter::kMidi, 0xB0));
    EXPECT_FALSE(setup.isFiltered(PMidiSetup::Filter::kThru, 0xB0));
    EXPECT_FALSE(setup.isInputControllerFiltered(200));
    setup.reset();
    EXPECT_TRUE(setup.inputAccepts(0xD0, 9, 0));
}

TEST(MidiNoteGlue, JoinsTwoNotesFromTheEarlierToTheLaterEnd)
{
    auto context = Orvantide::IPtr<MContext>::adopt(new MContext(nullptr));
    MMidiNote first(60, 100);
    first.setStart(2.0);
    first.setLength(1.0);
    MMidiNote second(62, 50);
    second.setStart(1.0);
    second.setLength(1.5);
    auto joined = castTo<MMidiNote>(first.glue(*context, &second));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->getData1(), 62) << "a copy of the earlier note";
    EXPECT_DOUBLE_EQ(joined->getStart(), 1.0);
    EXPECT_DOUBLE_EQ(joined->getStart() + joined->getLength(), 3.0);
    MChordEvent chord;
    EXPECT_FALSE(first.glue(*context, &chord)) << "only plain notes glue";
    MMidiController controller(1, 1);
    EXPECT_FALSE(first.glue(*context, &controller));
}

} // namespace midievents_ports_test
