// A decoupled MIDI input takes events on any thread and delivers them on the thread that dispatches
// the program's posted messages.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/message/fmessenger.h"
#include "midi/events/imidieventreceiver.h"
#include "midi/events/pmidievent.h"
#include "midi/ports/pdecoupledmidiinput.h"

namespace hardware_decoupledinput_test {
namespace {

struct Notes : IMidiEventReceiver {
    void receive(int32_t sourceKind, const PMidiEvent& event) override
    {
        kinds.push_back(sourceKind);
        notes.push_back(event.getData1());
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<int32_t> kinds;
    std::vector<int32_t> notes;
    std::vector<std::thread::id> threads;
};

Orvantide::IPtr<PMidiEvent> noteOn(int32_t note)
{
    return Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(0x90, note, 100));
}

} // namespace

TEST(DecoupledMidiInput, EventsWaitForThePostedDeliveryAndKeepTheirOrder)
{
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    Notes notes;
    auto input = Orvantide::IPtr<PDecoupledMidiInput>::adopt(new PDecoupledMidiInput(nullptr, "In", &notes, 4));
    std::thread driver([&]() {
        for (int32_t note = 60; note < 64; ++note)
            EXPECT_TRUE(input->sendDirect(noteOn(note).get()));
    });
    driver.join();
    EXPECT_TRUE(notes.notes.empty()) << "nothing is delivered on the sending thread";
    EXPECT_EQ(input->getPendingCount(), 4);
    EXPECT_TRUE(messenger->hasPosted(static_cast<CmObject*>(input.get())));
    messenger->dispatchPosted();
    EXPECT_EQ(notes.notes, (std::vector<int32_t>{60, 61, 62, 63}));
    EXPECT_EQ(notes.kinds, (std::vector<int32_t>{4, 4, 4, 4}));
    for (std::thread::id id : notes.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(input->getPendingCount(), 0);
    // A later event posts again.
    input->sendDirect(noteOn(70).get());
    messenger->dispatchPosted();
    EXPECT_EQ(notes.notes.back(), 70);
}

TEST(DecoupledMidiInput, WithoutReceiverNothingIsQueued)
{
    auto input = Orvantide::IPtr<PDecoupledMidiInput>::adopt(new PDecoupledMidiInput(nullptr, "In", nullptr, 0));
    EXPECT_TRUE(input->sendDirect(noteOn(60).get()));
    EXPECT_EQ(input->getPendingCount(), 0);
}

TEST(DecoupledMidiInput, APortGoingAwayTakesItsDeliveryAlong)
{
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    Notes notes;
    {
        auto input = Orvantide::IPtr<PDecoupledMidiInput>::adopt(new PDecoupledMidiInput(nullptr, "In", &notes, 0));
        input->sendDirect(noteOn(60).get());
    }
    messenger->dispatchPosted();
    EXPECT_TRUE(notes.notes.empty());
}

} // namespace hardware_decoupledinput_test
