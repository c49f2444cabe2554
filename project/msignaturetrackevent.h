#pragma once

#include <cstdint>
#include <vector>

#include "project/msignaturemappublisher.h"
#include "project/mtrackevent.h"
#include "transport/time/isignaturetrack.h"

class FAttributes;
class FObjectArchiveBase;
class MMacroCommand;
class MSignatureTrackNode;
class MTimeSignatureEvent;

// The signature track of a project: its content node holds the time signatures, and it is the
// authority for bars and beats (Orvantide::ISignatureTrack, for the transport, displays, the
// metronome and plug-ins). Inserting, removing or changing a signature moves the later ones so that
// they keep their bars. Signatures that give no bar (numerator below 1, denominator below 0 or above
// 1920) are refused by every setter and reader.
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
    // Changes the signature at exactly that position ("Modify Signature") or adds one there ("Add
    // Signature"): through the project's history when the track is in a project, else at once.
    // A signature that gives no bar changes nothing.
    void setSignatureAt(int64_t position, int32_t numerator, int32_t denominator) override;
    int64_t snapToBar(int64_t position, int32_t mode, int32_t threshold) override;
    // The node's changed range.
    bool isSignatureMapModified() override;

    MSignatureTrackNode* getSignatureNode() const;
    // ticksToBars that also gives the governing signature (null when it fails).
    bool findBarPosition(double ticks, Orvantide::BarPosition* out, MTimeSignatureEvent** event);
    // Appends a signature at 0; false for a signature that gives no bar.
    bool addDefaultSignature(int16_t numerator, int16_t denominator);
    // Puts every signature on a bar line of the one before (a signature at the same position as the
    // one before goes). With a macro each change is a command executed at once and added to it.
    // True when something changed, and for a track without signatures.
    bool alignSignatureEvents(MMacroCommand* macro = nullptr);

    // Count (int32); per signature the low 32 bits of the position, numerator, denominator, the three
    // subnumerators and the flags (int16 each); the attribute list. Reading refuses (archive error, the
    // track unchanged) counts past the stream and signatures that give no bar; a count below 1 gives
    // 4/4 at 0. Stored signatures go in as they are, nothing moved.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "SignatureEvent" entries, then the attribute list. Reading refuses (false, the track unchanged) a
    // signature that gives no bar; none at all gives 4/4 at 0.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // A new map from the events for the converting threads; dependents hear a deferred change (code 1).
    void publishMap();
    const MSignatureMapPublisher& getPublisher() const { return m_publisher; }

    void setRoot(MRoot* root) override;
    // The signature track's edit methods: time in whole bars, signatures kept on bar lines.
    MEditMethods* editMethods() const override;

    // Registers the host class under both identifiers of Orvantide::ISignatureTrack (a 4/4 track) and
    // the signature event under Orvantide::ISignatureObject (all zero).
    static void registerHostClass();

private:
    // Empties the node and appends the signatures in stored order (the first fixed at its place).
    void replaceContent(const std::vector<Orvantide::IPtr<MTimeSignatureEvent>>& events);

    MSignatureMapPublisher m_publisher;
};
