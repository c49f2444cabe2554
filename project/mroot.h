#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/funknown.h"
#include "foundation/thread/flock.h"
#include "foundation/thread/frwlock.h"
#include "project/mgroupevent.h"
#include "transport/time/ttimedomain.h"

class GActionProcessor;
class MChangeCollector;
class MCommand;
class MMacroCommand;
class MTrackEvent;
namespace Orvantide {
class ITempoTrack;
class ISignatureTrack;
} // namespace Orvantide

// The top of a project: the event whose content is the track list. It owns the reader/writer lock
// that guards the content of every node of the project, the change collector through which nodes
// announce their changes in batches, the pending macro command of an edit in preparation, the action
// undo history (action processor) through which commands are performed, and the tempo and signature tracks over which
// musical domains convert (a constant tempo and a fixed signature until the tempo map lands).
//
// Lock order: the root's FRwLock, then the collector's lock; the pending-macro lock alone.
// The user-interface thread edits; players read through read accessors on their own threads.
class MRoot : public MGroupEvent {
    CM_DECLARE_CLASS(MRoot, MGroupEvent)
public:
    // State word.
    static constexpr int32_t kStateFolderData = 0x04;

    // A group whose track list is named name, with a collector and an undo history; the content is
    // bound to this root.
    explicit MRoot(const char* name = nullptr);
    MRoot(const MRoot&) = delete;
    MRoot& operator=(const MRoot&) = delete;
    ~MRoot() override;

    FRwLock& getLock() const { return m_lock; }

    // ---- change collector
    // False, and nothing queued, without a collector or while flag 0x4000 is set; otherwise the node
    // is queued once (state bit 0x2) and a deferred delivery requested.
    [[nodiscard]] bool deferNodeChange(MDataNode* node, int32_t code);
    void forgetNode(MDataNode* node);
    MChangeCollector* getChangeCollector() const { return m_collector; }
    // Without a collector every deferred node change is dropped.
    void setCollectorEnabled(bool enabled) { m_collectorEnabled = enabled; }

    // ---- edits
    // The macro being prepared, or null; set and read under its own lock (not referenced here).
    MMacroCommand* getPendingMacro() const;
    void setPendingMacro(MMacroCommand* macro);
    // The project's undo history; commands performed with this root reach it.
    GActionProcessor& getActionProcessor() const { return *m_processor; }
    // The action messages of actions targeting the root go on to the command under "Command".
    int32_t notify(FMessage& message) override;
    // Takes the tracks out of their parent nodes, deactivates and releases them. Until the remove-track
    // command exists this is not undoable. False when a track lies in no node (it is left alone).
    bool removeTracks(const std::vector<MTrackEvent*>& tracks);

    // ---- time
    Orvantide::ITempoTrack* getTempoTrack() const;
    Orvantide::ISignatureTrack* getSignatureTrack() const;
    // A musical domain over the root's tracks.
    TTimeDomain makeMusicalDomain() const;
    int32_t getState() const { return m_state; }
    void setState(int32_t state) { m_state = state; }

    void update(CmObject* sender, int32_t message) override;

private:
    mutable FRwLock m_lock;
    mutable FLock m_pendingLock;
    MMacroCommand* m_pendingMacro = nullptr; // guarded by m_pendingLock
    MChangeCollector* m_collector = nullptr; // one reference
    GActionProcessor* m_processor = nullptr; // one reference
    CmObject* m_tempoTrack = nullptr;        // one reference
    CmObject* m_signatureTrack = nullptr;    // one reference
    bool m_collectorEnabled = true;
    int32_t m_state = 0;
};
