#pragma once

#include <cstdint>
#include <span>

#include "midi/events/mmidievent.h"
#include "midi/events/psysexchunk.h"

// A system-exclusive message inside a MIDI part. Its bytes live in a chunk that the event shares
// with its copies and with the engine events made from it: a change through one changes all. An
// editor that needs an independent message gives the event a new chunk (setChunk). The channel byte
// holds the status, 240, so setChannel never changes it.
// Stored after the base: the chunk's binary form (a single uint32 0 without a chunk), or its
// attribute keys. Components reach the bytes through Orvantide::IMidiSysex.
class MMidiSysex : public MMidiEvent, public Orvantide::IMidiSysex {
    CM_DECLARE_CLASS(MMidiSysex, MMidiEvent)
public:
    static constexpr int32_t kStatus = 240;

    // An empty new chunk.
    MMidiSysex();
    // A new chunk holding the bytes (PSysexChunk::setData).
    MMidiSysex(std::span<const uint8_t> bytes, int32_t length);
    // Shares the chunk.
    explicit MMidiSysex(PSysexChunk* chunk);
    // Shares the other's chunk.
    MMidiSysex(const MMidiSysex& other);

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    int32_t getMidiStatus() const override { return kStatus; }
    const char* getKindName() const override { return "SysEx"; }
    // The channel byte stays the status.
    using MMidiEvent::setChannel;
    void setChannel(int32_t channel) override { (void)channel; }

    PSysexChunk* getChunk() const { return m_chunk.get(); }
    // Shares the new chunk (null allowed).
    void setChunk(PSysexChunk* chunk);

    // ---- Orvantide::IMidiSysex
    int32_t getSize() override { return m_chunk ? m_chunk->getByteCount() : 0; }
    bool setData(const uint8_t* bytes, int32_t length) override;
    bool appendData(const uint8_t* bytes, int32_t length) override;
    bool appendByte(int32_t byte) override { return m_chunk && m_chunk->appendByte(byte); }
    int32_t getByte(int32_t position) override { return m_chunk ? m_chunk->getByte(position) : 0; }

    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    Orvantide::IPtr<PSysexChunk> m_chunk;
};
