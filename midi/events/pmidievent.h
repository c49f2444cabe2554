#pragma once

#include <cstdint>

#include "studio/devices/pevent.h"

// One MIDI message as the engine passes it between ports: a status kind (the upper nibble of the
// status byte: 144 note-on, 128 note-off, 176 controller, ...), a channel 0 to 15 and two data
// bytes (for notes: note number and velocity). Values are kept within their MIDI ranges.
// Timing is the engine event's (PEvent). Reference counted; an event belongs to one thread at a
// time.
class PMidiEvent : public PEvent {
    CM_DECLARE_CLASS(PMidiEvent, PEvent)
public:
    static constexpr int32_t kNoteOff = 128;
    static constexpr int32_t kNoteOn = 144;
    static constexpr int32_t kController = 176;

    PMidiEvent() = default;
    PMidiEvent(int32_t status, int32_t channel, int32_t data1, int32_t data2);
    PMidiEvent(const PMidiEvent& other) = default;
    PMidiEvent& operator=(const PMidiEvent&) = delete;

    int32_t getStatus() const { return m_status; }
    // The kind only: the low nibble is ignored (the channel lives apart).
    void setStatus(int32_t status);
    int32_t getChannel() const { return m_channel; }
    // Clamped to 0..15.
    void setChannel(int32_t channel);
    int32_t getNote() const { return m_data1; }
    // Clamped to 0..127.
    void setNote(int32_t note);
    int32_t getData1() const { return m_data1; }
    int32_t getData2() const { return m_data2; }
    void setData2(int32_t value);

    bool isNote() const { return m_status == kNoteOn || m_status == kNoteOff; }

    // A new event, a copy of this one.
    Orvantide::IPtr<PMidiEvent> cloneEvent() const
    {
        return Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(*this));
    }

    bool isEqual(const CmObject* other) const override;

private:
    uint8_t m_status = kNoteOn;
    uint8_t m_channel = 0;
    uint8_t m_data1 = 0;
    uint8_t m_data2 = 0;
};
