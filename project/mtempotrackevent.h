#pragma once

#include <atomic>
#include <cstdint>

#include "project/mtempomappublisher.h"
#include "project/mtrackevent.h"
#include "transport/time/itempomapserial.h"
#include "transport/time/itempotrack.h"

class MTempoEvent;
class MTempoTrackNode;

// The tempo track of a project: its content node holds the tempo events, and it is the only converter
// between seconds and ticks (Orvantide::ITempoTrack, for the transport, the players, the editors and
// plug-ins). The rehearsal ("fixed") mode converts at one tempo instead of the map.
//
// Threads: edits on the user-interface thread only. Every change of the events or the rehearsal
// settings ends in recalculate(), which writes the start times and the first event's flags into the
// events and publishes an immutable MTempoMap. Conversions, from any thread, read only the published
// map: they never touch the events, never wait and never allocate.
//
// Attached to a root, the node's domain is musical over this track and the root's signature track;
// that domain holds a reference to this track, so whoever attaches the track detaches it
// (setRoot(nullptr)) before letting it go.
class MTempoTrackEvent : public MTrackEvent, public Orvantide::ITempoTrack, public Orvantide::ITempoMapSerial {
    CM_DECLARE_CLASS(MTempoTrackEvent, MTrackEvent)
public:
    // Track flag set on every tempo track.
    static constexpr uint32_t kGlobalTrack = 0x1;
    // Change bit of the node: the rehearsal settings changed.
    static constexpr uint32_t kChangeRehearsal = 0x100;

    // No events (the class creator, for reading).
    MTempoTrackEvent();
    // One jump at position 0 of the tempo (clamped to at least 1 BPM).
    explicit MTempoTrackEvent(float bpm);
    // The rehearsal settings, and a copy of the events unless the base copied the node.
    MTempoTrackEvent(const MTempoTrackEvent& other);
    ~MTempoTrackEvent() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // ---- Orvantide::ITempoTrack (any thread)
    float getTempoAtTicks(double ticks) override;
    float getTempoAtSeconds(double seconds) override;
    double secondsToTicks(double seconds) override;
    double ticksToSeconds(double ticks) override;
    // The rehearsal tempo; a refused value changes nothing (see setRehearsalTempo).
    void setFixedTempo(float tempo) override { (void)setRehearsalTempo(tempo); }
    // Both read the published map, as conversions do.
    float getFixedTempo() override;
    void setFixedMode(bool fixed) override;
    bool isFixedMode() override;
    // The node's changed range or change bits.
    bool isTempoMapModified() override;
    // ---- Orvantide::ITempoMapSerial (any thread): new with every published map.
    uint64_t getTempoMapSerial() override { return m_mapSerial.load(std::memory_order_acquire); }

    // False, and nothing changed, for 0, a negative or a non-finite tempo; others are held to at least
    // 1 BPM. An unchanged value changes nothing. User-interface thread.
    [[nodiscard]] bool setRehearsalTempo(float bpm);

    // Sets the tempo at a position. Within 0.0001 ticks of an event that event changes, elsewhere a new
    // one is inserted; with a project root as one undo step ("Set Tempo"), without one at once. False
    // when nothing changed (the same tempo and type are there already) or the position is not finite.
    bool setTempoAt(double ticks, float bpm, int32_t type);
    // More than one tempo event.
    bool hasTempoChanges() const;

    MTempoTrackNode* getTempoNode() const;
    // Start times and flags into the events, then a new map for the converting threads; dependents
    // hear a deferred change (code 1).
    void recalculate();
    // The map conversions read.
    const MTempoMapPublisher& getPublisher() const { return m_publisher; }

    // The node's domain follows: musical over this track and the root's signature track, or seconds.
    void setRoot(MRoot* root) override;
    // The tempo track's edit methods: its first event stays and cut ramps keep their shape.
    MEditMethods* editMethods() const override;

    // A 32-bit count, then per event seconds per quarter (float), start time and position (doubles),
    // type (int16); the rehearsal tempo (float) and mode (int16); the attribute list. Reading refuses
    // a count below 1 or past the stream, a tempo that is 0, negative or not finite, and a position that
    // is not finite: the archive's error is set and the track stays as it was. Writing a track without
    // events fails likewise, as its record could not be read back.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "TempoEvent" entries, "RehearsalTempo", "RehearsalMode" (when on), the attribute list. Reading
    // refuses what the binary reader refuses, likewise without a change.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // Registers the host class under Orvantide::ITempoTrack: a free-standing track at 120 BPM.
    static void registerHostClass();

private:
    // Replaces the events (cloned into the node) and the settings, then recalculates.
    void replaceContent(const std::vector<Orvantide::IPtr<MTempoEvent>>& events, float rehearsalTempo,
                        bool rehearsalMode);
    // Marks the node and announces a change of the rehearsal settings.
    void rehearsalChanged();

    float m_rehearsalTempo = 120.0f;
    bool m_rehearsalMode = false;
    MTempoMapPublisher m_publisher;
    // Stored after the map it names is published: a reader that sees it converts with that map.
    std::atomic<uint64_t> m_mapSerial{0};
};
