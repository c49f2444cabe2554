#include <gtest/gtest.h>

#include "midi/events/imidieventreceiver.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pmidiinput.h"
#include "midi/ports/pmidioutput.h"

namespace midievent_test {

namespace {

TEST(MidiEvent, KeepsValuesWithinTheirRanges)
{
    struct Case { int32_t status, channel, note, velocity; int32_t outStatus, outChannel, outNote, outVelocity; };
    const Case cases[] = {
        {0x93, 3, 60, 100, 0x90, 3, 60, 100}, // the status keeps its kind; the channel lives apart
        {0x80, -1, -5, -1, 0x80, 0, 0, 0},
        {0xB0, 16, 128, 300, 0xB0, 15, 127, 127},
    };
    for (const auto& c : cases) {
        PMidiEvent event(c.status, c.channel, c.note, c.velocity);
        EXPECT_EQ(event.getStatus(), c.outStatus);
        EXPECT_EQ(event.getChannel(), c.outChannel);
        EXPECT_EQ(event.getNote(), c.outNote);
        EXPECT_EQ(event.getData2(), c.outVelocity);
    }
    PMidiEvent note(PMidiEvent::kNoteOn, 1, 2, 3);
    auto copy = note.cloneEvent();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(&note));
    copy->setNote(9);
    EXPECT_FALSE(copy->isEqual(&note));
}

class Counter : public IMidiEventReceiver {
public:
    void receive(int32_t sourceKind, const PMidiEvent& event) override
    {
        kind = sourceKind;
        note = event.getNote();
        ++count;
    }
    int32_t kind = -1, note = -1, count = 0;
};

TEST(MidiPorts, OutputDeliversEventsToTheInputsReceiver)
{
    Counter counter;
    auto input = Orvantide::IPtr<PMidiInput>::adopt(new PMidiInput(nullptr, "In", &counter, 7));
    auto output = Orvantide::IPtr<PMidiOutput>::adopt(new PMidiOutput(nullptr, "Out"));
    EXPECT_STREQ(input->getMediaType(), "midi");
    EXPECT_STREQ(output->getMediaType(), "midi");
    ASSERT_TRUE(output->connect(input.get()));

    auto event = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(PMidiEvent::kNoteOn, 0, 61, 90));
    output->send(*event);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(counter.kind, 7);
    EXPECT_EQ(counter.note, 61);

    auto plain = Orvantide::IPtr<PEvent>::adopt(new PEvent); // not a MIDI event: refused
    EXPECT_FALSE(input->sendDirect(plain.get()));
    EXPECT_EQ(counter.count, 1);

    (void)output->disconnectAll();
}

} // namespace

}  // namespace midievent_test
