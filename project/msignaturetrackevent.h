#pragma once

#include <cstdint>

#include "project/msignaturemappublisher.h"
#include "project/mtrackevent.h"
#include "transport/time/isignaturetrack.h"

class MSignatureTrackNode;

// The signature track of a project: its content node holds the time signatures, and it is the
// authority for bars and beats (Orvantide::ISignatureTrack, for the transport, displays, the
// metronome and plug-ins). So far the least the conversions need: the events, the published map and
// the queries; signature commands with the shifting of later signatures, the stored forms and the
// subdivision values come with the rest of the signature track.
//
// Threads: edits on the user-interface thread only; each change of the signatures publishes an
// immutable MSignatureMap, and queries, from any thread, read only the published map.
//
// Attached to a root, the node's domain is musical over the root's tempo track and this track; that
// domain holds a reference to this track, so whoever attaches it detaches it (setRoot(nullptr))
// before letting it go.
class MSignatureTrackEvent : public MTrackEvent, public Orvantide::ISignatureTrack {
    CM_DECLARE_CLASS(MSignatureTrackEvent, MTrackEvent)
public:
    static constexpr uint32_t kGlobalTrack = 0x1;

    // No signatures (the class creator, for reading).
    MSignatureTrackEvent();
    // One signature at position 0.
    MSignatureTrackEvent(int16_t numerator, int16_t denominator);
    MSignatureTrackEvent(const MSignatureTrackEvent& other);
    ~MSignatureTrackEvent() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // ---- Orvantide::ISignatureTrack (queries from any thread, setters on the user-interface thread)
    // False when the wide query fails, when a value changes sign in 32 bits, or when the next bar
    // start lies before 0.
    bool ticksToBars32(double ticks, Orvantide::BarPosition32* out) override;
    double barsToTicks32(int32_t bar, int32_t beat, double tick) override;
    void setSignatureAt32(int32_t position, int32_t numerator, int32_t denominator) override;
    // The position itself when the snapped one does not fit 32 bits.
    int32_t snapToBar32(int32_t position, int32_t mode, int32_t threshold) override;
    bool isSignatureMapModified32() override { return isSignatureMapModified(); }
    bool getBarPosition(double ticks, Orvantide::BarPosition* out) override;
    double barsToTicks(int64_t bar, int32_t beat, double tick) override;
    // Changes the signature at exactly that position or adds one there, at once.
    void setSignatureAt(int64_t position, int32_t numerator, int32_t denominator) override;
    int64_t snapToBar(int64_t position, int32_t mode, int32_t threshold) override;
    // The node's changed range.
    bool isSignatureMapModified() override;

    MSignatureTrackNode* getSignatureNode() const;
    // A new map from the events for the converting threads; dependents hear a deferred change (code 1).
    void publishMap();
    const MSignatureMapPublisher& getPublisher() const { return m_publisher; }

    void setRoot(MRoot* root) override;

    // Registers the host class under both identifiers of Orvantide::ISignatureTrack: a 4/4 track.
    static void registerHostClass();

private:
    MSignatureMapPublisher m_publisher;
};
