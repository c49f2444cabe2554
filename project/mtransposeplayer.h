#pragma once

#include <cstdint>

#include "foundation/component/ipluginfactory.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/cmtarray.h"
#include "foundation/object/funknown.h"
#include "project/mprojectlist.h"
#include "project/mtraversaltask.h"

class MRoot;
class MTransposeTrackEvent;
class TTimeDomain;

// A transposition in force from its time (in the asker's domain) until the next point's time.
struct TransposePoint {
    int16_t transposition = 0;
    double time = 0.0;
    bool operator==(const TransposePoint& other) const = default;
};

// What players and editors ask about transposition. Obtained as a host class under its identifier;
// consumers do not release it. User-interface thread and the threads that prepare playback data.
class ITransposeContext : public Orvantide::FUnknown {
public:
    // -1 removes the project root key. False without a project.
    virtual bool setRootKey(int16_t key) = 0;
    // -1 when there is none.
    virtual int16_t getRootKey() = 0;
    // The folded distance from rootKey to the project root key; 0 when either is -1.
    virtual int16_t getRootKeyTransposition(int16_t rootKey) = 0;
    // Appends the transpositions in force over from..to (the array is not cleared); false when none
    // applies and nothing was appended.
    virtual bool getTranspositions(const TTimeDomain& domain, double from, double to, int16_t ownTransposition,
                                   int16_t rootKey, CmTArray<TransposePoint>& points) = 0;
    virtual bool hasTransposition(bool withRootKey) = 0;

    static constexpr Orvantide::TUID iid = WS_IID_BYTES(0x4D2989AAu, 0x64BE6856u, 0xA7DB1CDBu, 0x0F513721u);
};

// The one transpose player of the program: follows the transpose track last activated, keeps the
// project root key in the root's attribute "RKey" and answers ITransposeContext. When the
// transposition changes it makes the MIDI, instrument and audio tracks prepare their data again.
// Takes no lock: it reads the track and the root at each call. Never counted (a program-wide object).
class MTransposePlayer : public CmObject, public ITransposeContext, public IProjectNotification {
    CM_DECLARE_CLASS(MTransposePlayer, CmObject)
public:
    static constexpr uint32_t kRootKeyKey = 0x79654B52; // "RKey", first character in the lowest byte

    MTransposePlayer() = default;
    MTransposePlayer(const MTransposePlayer& other) : CmObject(other), m_track(other.m_track) {}
    MTransposePlayer& operator=(const MTransposePlayer&) = delete;

    static MTransposePlayer& instance();

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }

    // ---- ITransposeContext
    bool setRootKey(int16_t key) override;
    int16_t getRootKey() override;
    int16_t getRootKeyTransposition(int16_t rootKey) override;
    bool getTranspositions(const TTimeDomain& domain, double from, double to, int16_t ownTransposition,
                           int16_t rootKey, CmTArray<TransposePoint>& points) override;
    bool hasTransposition(bool withRootKey) override;

    // ---- IProjectNotification: activation changes announce a change (code 1) to dependents
    void projectActivated(MRoot* root) override;
    void projectDeactivated(MRoot* root) override;
    void projectOpened(MRoot* root) override { (void)root; }
    void projectClosed(MRoot* root) override { (void)root; }
    int32_t canCloseProject(MRoot* root) override { (void)root; return 0; }

    MTransposeTrackEvent* getCurrentTrack() const { return m_track; }
    void setCurrentTrack(MTransposeTrackEvent* track) { m_track = track; }
    // The current track's project root, else the active project's; may be null.
    MRoot* getTransposeRoot() const;
    // Every MIDI, instrument and audio track of the transpose root prepares its data again.
    void invalidateTransposedTracks();

private:
    MTransposeTrackEvent* m_track = nullptr; // not referenced; the track clears it when it goes
};

// Tells every MIDI, instrument and audio track it meets (folders included) to prepare again.
class MTransposedTrackInvalidator : public MTraversalTask {
public:
    int32_t visit(MEvent* event, MContext& context) override;
};
