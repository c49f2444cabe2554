#pragma once

#include <cstdint>

#include "foundation/object/cmidlink.h"
#include "foundation/object/cminterfaces.h"
#include "studio/devices/iplaybackobject.h"

class AudioStream;

// The base of the time-stamped objects players hand to the engine and to ports: audio segments of
// tracks, MIDI events of output sockets, video segments, automation events. Times, lengths and
// offsets are seconds (or ticks while kMusicalTime is set). An event lives in at most one list at a
// time (a PEventQueue, a player's list).
//
// Reference counted. An event belongs to one thread at a time; the musical-time converter may be
// called from any thread.
class PEvent : public CmIDLink {
    CM_DECLARE_CLASS(PEvent, CmIDLink)
public:
    // The time is still in musical units and must be converted before sending.
    static constexpr uint16_t kMusicalTime = 0x800;

    // Musical time (ticks) to seconds, as the global transport converts it. The transport installs
    // it at start-up; the layers below it cannot call the transport themselves.
    using MusicalTimeConverter = double (*)(double musicalTime);
    static void setMusicalTimeConverter(MusicalTimeConverter converter);
    static MusicalTimeConverter getMusicalTimeConverter();

    PEvent() = default;
    // Copies every member; the copy takes its own reference to the stream and starts outside any list.
    PEvent(const PEvent& other);
    PEvent& operator=(const PEvent& other);
    ~PEvent() override;

    // Answers the playback part for IPlaybackObject.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    // The face components see; its reference count is the event's.
    Orvantide::IPlaybackObject* playback() { return &m_playback; }
    // The event whose playback part this is; null for null and for objects of other kinds.
    static PEvent* fromPlayback(Orvantide::IPlaybackObject* object);

    virtual void setTime(double value) { m_time = value; }
    virtual double getTime() const { return m_time; }
    virtual void setLength(double value) { m_length = value; }
    virtual double getLength() const { return m_length; }
    // The length becomes value - time, at least 0.
    virtual void setEnd(double value);
    virtual double getEnd() const { return m_time + m_length; }
    virtual void setOffset(double value) { m_offset = value; }
    virtual double getOffset() const { return m_offset; }
    // Moves the start by delta, keeping the end: the offset into the source moves along.
    virtual void trimStart(double delta);
    // The length shrinks by delta, at least to 0.
    virtual void trimEnd(double delta);

    int64_t getPriority() const { return m_priority; }
    void setPriority(int64_t priority) { m_priority = priority; }
    // The project object the event came from; not owned.
    CmObject* getSourceObject() const { return m_sourceObject; }
    void setSourceObject(CmObject* object) { m_sourceObject = object; }
    AudioStream* getStream() const { return m_stream; }
    // Keeps a reference to the new stream and releases the old one.
    void setStream(AudioStream* stream);
    int32_t getSequence() const { return m_sequence; }
    void setSequence(int32_t sequence) { m_sequence = sequence; }
    uint16_t getFlags() const { return m_flags; }
    void setFlags(uint16_t flags) { m_flags = flags; }

    // Before sending: a time still in musical units (and not negative) becomes seconds, and the flag
    // is cleared. False, and nothing changed, when a conversion is due but no converter is installed.
    [[nodiscard]] bool resolveTime();

private:
    // A member rather than a second base, so that subclasses overriding getTime and its kin never
    // hide an interface overload of the same name.
    class Playback : public Orvantide::InnerInterface<Orvantide::IPlaybackObject> {
    public:
        explicit Playback(PEvent& owner) : InnerInterface(owner), m_owner(owner) {}
        Orvantide::IProjectObject2* getProjectObject() override;
        Orvantide::IPlaybackObject* getNext(Orvantide::IPlaybackObject* object) override;
        double getTime() override { return m_owner.getTime(); }
        double getLength() override { return m_owner.getLength(); }
        double getEnd() override { return m_owner.getEnd(); }
        double getOffset() override { return m_owner.getOffset(); }
        bool isReserved() override { return false; }

    private:
        PEvent& m_owner;
    };

    Playback m_playback{*this};
    int64_t m_priority = 0;
    CmObject* m_sourceObject = nullptr;
    AudioStream* m_stream = nullptr; // counted
    int32_t m_sequence = 0;
    uint16_t m_flags = 0;
    double m_time = -1.0;
    double m_length = 0.0;
    double m_offset = 0.0;
};
