#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "midi/events/psysexchunk.h"
#include "studio/devices/pevent.h"

// One MIDI message as the engine passes it between ports: a status kind (the upper nibble of the
// status byte: 144 note-on, 128 note-off, 176 controller, ...; system messages keep their whole
// status byte, 0xF0 and above), a channel 0 to 15 and up to three data values (for notes: note
// number, velocity and release velocity). Values are kept within their MIDI ranges.
// Timing is the engine event's (PEvent): seconds of the transport clock, -1 or less meaning "at
// once"; the flag word is PEvent's. Reference counted; an event belongs to one thread at a time.
class PMidiEvent : public PEvent {
    CM_DECLARE_CLASS(PMidiEvent, PEvent)
public:
    static constexpr int32_t kNoteOff = 0x80;
    static constexpr int32_t kNoteOn = 0x90;
    static constexpr int32_t kPolyPressure = 0xA0;
    static constexpr int32_t kController = 0xB0;
    static constexpr int32_t kProgramChange = 0xC0;
    static constexpr int32_t kChannelPressure = 0xD0;
    static constexpr int32_t kPitchBend = 0xE0;
    static constexpr int32_t kSysex = 0xF0;
    static constexpr int32_t kTimecodeQuarterFrame = 0xF1;
    static constexpr int32_t kSongPosition = 0xF2;
    static constexpr int32_t kTimingClock = 0xF8;
    static constexpr int32_t kStart = 0xFA;
    static constexpr int32_t kContinue = 0xFB;
    static constexpr int32_t kStop = 0xFC;

    // Flag word bits (PEvent::getFlags); kMusicalTime (0x800) is PEvent's.
    static constexpr uint16_t kMidiMessage = 0x0004;    // made from a project event for playback
    static constexpr uint16_t kNoteWithLength = 0x0010; // the output produces the Note Off at its end
    static constexpr uint16_t kAtTime = 0x0040;
    static constexpr uint16_t kPlayNow = 0x0080;

    PMidiEvent() = default;
    // A channel message's status byte carries its channel.
    PMidiEvent(int32_t status, int32_t data1, int32_t data2)
        : PMidiEvent(status, (status & 0xF0) == 0xF0 ? 0 : status & 0x0F, data1, data2)
    {
    }
    PMidiEvent(int32_t status, int32_t channel, int32_t data1, int32_t data2);
    PMidiEvent(const PMidiEvent& other) = default;
    PMidiEvent& operator=(const PMidiEvent&) = delete;

    int32_t getStatus() const { return m_status; }
    // Channel messages keep their kind only (the channel lives apart); system messages whole.
    void setStatus(int32_t status);
    // The status for system messages, else the kind.
    int32_t getType() const { return m_status; }
    void setType(int32_t type) { setStatus(type); }
    bool isSystem() const { return m_status >= kSysex; }
    int32_t getChannel() const { return m_channel; }
    // Clamped to 0..15.
    void setChannel(int32_t channel);
    int32_t getNote() const { return m_data1; }
    // Clamped to 0..127.
    void setNote(int32_t note);
    int32_t getData1() const { return m_data1; }
    void setData1(int32_t value) { setNote(value); }
    int32_t getData2() const { return m_data2; }
    void setData2(int32_t value);
    // Release velocity of a note-on with length.
    int32_t getData3() const { return m_data3; }
    void setData3(int32_t value);

    // The device that produced the event; not owned (outputs drop queued events by it).
    CmObject* getSender() const { return m_sender; }
    void setSender(CmObject* sender) { m_sender = sender; }

    bool isNote() const { return m_status == kNoteOn || m_status == kNoteOff; }

    // How the player rendered the event (1 = chased), for the outputs that treat chased events apart.
    int32_t getSliceMode() const { return m_sliceMode; }
    void setSliceMode(int32_t mode) { m_sliceMode = static_cast<int8_t>(mode); }

    // The bytes on the wire (status with channel, then its data bytes); system-exclusive events
    // answer their own bytes. Empty for a status that carries no message.
    virtual std::vector<uint8_t> toBytes() const;
    // How many bytes a message with this status byte has on the wire; 0 for a system-exclusive
    // (variable) or undefined status.
    static int32_t messageLength(int32_t statusByte);

    // A new event, a copy of this one.
    Orvantide::IPtr<PMidiEvent> cloneEvent() const { return Orvantide::IPtr<PMidiEvent>::adopt(cloneRaw()); }

    bool isEqual(const CmObject* other) const override;

protected:
    virtual PMidiEvent* cloneRaw() const { return new PMidiEvent(*this); }

private:
    CmObject* m_sender = nullptr;
    uint8_t m_status = kNoteOn;
    uint8_t m_channel = 0;
    uint8_t m_data1 = 0;
    uint8_t m_data2 = 0;
    uint8_t m_data3 = 0;
    int8_t m_sliceMode = 0;
};

// A system-exclusive message: its bytes, from F0 up to and including F7, held in a chunk that a
// project SysEx event and the copies of this event share.
class PSysexEvent : public PMidiEvent {
    CM_DECLARE_CLASS(PSysexEvent, PMidiEvent)
public:
    PSysexEvent();
    // length -1: up to and including the first F7 (all bytes when there is none); otherwise the
    // first length bytes, never more than there are.
    PSysexEvent(std::span<const uint8_t> bytes, int32_t length);
    // Shares the chunk (a new empty one for null).
    explicit PSysexEvent(PSysexChunk* chunk);
    // Shares the other's chunk.
    PSysexEvent(const PSysexEvent& other) = default;

    // Its bytes and their count (the event's length is its time span, PEvent's).
    const uint8_t* getBytes() const { return m_chunk->getBytes(); }
    int32_t getByteCount() const { return m_chunk->getByteCount(); }
    // Gives this event a chunk of its own holding the bytes; events sharing the old one keep theirs.
    void setBytes(std::span<const uint8_t> bytes, int32_t length);
    PSysexChunk* getChunk() const { return m_chunk.get(); }

    std::vector<uint8_t> toBytes() const override;
    bool isEqual(const CmObject* other) const override;

protected:
    PMidiEvent* cloneRaw() const override { return new PSysexEvent(*this); }

private:
    Orvantide::IPtr<PSysexChunk> m_chunk;
};
