#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/object/cminterfaces.h"
#include "foundation/object/funknown.h"
#include "foundation/thread/flock.h"
#include "foundation/thread/frwlock.h"
#include "project/iproject2.h"
#include "project/meventidtable.h"
#include "project/mgroupevent.h"
#include "project/mrootupdater.h"
#include "transport/time/ttimedomain.h"

class FComponentRegistry;
class GActionProcessor;
class MEditContext;
class IAudioSetup;
class MRootPool;
class MCommand;
class MMacroCommand;
class MTrackEvent;
class MTraversalTask;
class MContext;
namespace Orvantide {
class ITempoTrack;
class ISignatureTrack;
} // namespace Orvantide

// What a project root asks of the document that owns it (the project document lives above the
// model and fills this in). User-interface thread.
class IRootDocument {
public:
    // The project file's full path; empty while the project has no file.
    virtual std::string getFilePath() const = 0;
    virtual std::string getDocumentName() const = 0;
    virtual void setDocumentName(const char* name) = 0;
    // The project file now lives at path: the document takes it and marks itself changed.
    virtual void filePathChanged(const std::string& path) = 0;
    // The document's description text; false when it has none.
    virtual bool getDocumentText(std::string& text) const { (void)text; return false; }
    // The object naming the project file (an "FNPath"), or null while the project has no file.
    virtual CmObject* getFilePathObject() const { return nullptr; }
    // The root became the active project (true) or stops being it (false).
    virtual void rootActivationChanged(bool active) { (void)active; }

protected:
    ~IRootDocument() = default;
};

namespace Orvantide {
class IMarkerTrack;
}
class FAttributes;
class FStream;
class MRoot;

// What activating a project asks of the layers above the model: the transport device, the mixer
// and the window system's idle loop. Each installs its own at start-up and answers the calls that
// concern it; without them those steps are left out. User-interface thread.
class IRootActivationHost {
public:
    // The transport device takes the project's length and marker track.
    virtual void connectTransportDevice(double lengthSeconds, Orvantide::IMarkerTrack* markers)
    {
        (void)lengthSeconds;
        (void)markers;
    }
    // Before deactivation: the transport device lets go of the marker track.
    virtual void disconnectTransportDevice() {}
    // After activation: the mixer renumbers its channels, the transport device locates to its own
    // position (reason 7) and the root joins the idle handlers.
    virtual void rootActivated(MRoot& root) { (void)root; }
    // After deactivation: the root leaves the idle handlers.
    virtual void rootDeactivated(MRoot& root) { (void)root; }

protected:
    ~IRootActivationHost() = default;
};

// The top of a project: the event whose content is the track list. It owns the reader/writer lock
// that guards the content of every node of the project, the change updater through which nodes
// announce their changes in batches, the pending macro command of an edit in preparation, the action
// undo history (action processor) through which commands are performed, and the tempo and signature tracks
// over which musical domains convert (a constant tempo and a fixed signature until the tempo map lands).
//
// It also holds the project's media pool (made by the class registered as "PPool"), its working
// directory, its auto-fade settings (the class registered as "MAutoFadeSetting"), the marker track
// when the marker layer made one, and the table of event identifiers. Archives store it under the
// class name "Root of Engine" (version 5); reading either name makes an MRoot. A root is never
// cloned: the objects it owns cannot be shared.
//
// Plug-ins see it as Orvantide::IProject2 (IProject answered alike) and the program also as
// Orvantide::IProjectPrivate; both are faces of the root. The modified state follows the undo history:
// the project is unmodified while the history stands where it stood at the last save (or load) and
// nobody marked it modified.
//
// Lock order: the root's FRwLock, then the updater's lock; the pending-macro lock alone; the command
// lock before the updater's.
// The user-interface thread edits; players read through read accessors on their own threads.
class MRoot : public MGroupEvent {
    CM_DECLARE_CLASS(MRoot, MGroupEvent)
public:
    // The audio data, above the root, makes a copy of the program's default auto-fade settings; the
    // root asks through this hook and falls back to new settings by class name.
    using AutoFadeDefaultsMaker = Orvantide::IPtr<CmObject> (*)();
    static void setAutoFadeDefaultsMaker(AutoFadeDefaultsMaker maker);

    // State word.
    static constexpr int32_t kStateEditSolo = 0x01;
    static constexpr int32_t kStateModified = 0x02;
    // Node processing leaves the tracks' ranges alone.
    static constexpr int32_t kStateSkipRangeRefresh = 0x04;
    static constexpr int32_t kStateActivating = 0x08;
    // The root is not the updater's dependent (while a command runs).
    static constexpr int32_t kStateDetached = 0x10;
    static constexpr int32_t kStateRemovingTracks = 0x20;
    // Between activate and deactivate: the project whose tracks have mixer channels.
    static constexpr int32_t kStateActive = 0x40;
    // MEvent flag on a root: change processing suspended and changes applied directly; set for a
    // new project until its first activation.
    static constexpr uint16_t kSuspended = kOtherLocked;
    // The longest project, in seconds (30 days).
    static constexpr double kMaxLength = 2592000.0;
    static constexpr const char* kStoredClassName = "Root of Engine";
    // MEvent flag: the project list is closing the root.
    static constexpr uint16_t kClosing = 0x0008;
    // While recording, the project stays this much longer than the position...
    static constexpr double kRecordingMargin = 30.0;
    // ...by growing to the position plus this much.
    static constexpr double kRecordingGrowth = 330.0;
    // Without an audio setup.
    static constexpr double kDefaultSampleRate = 44100.0;
    static constexpr int32_t kDefaultSampleSize = 16;
    // The attribute holding the document's path object while the document has no file of its own.
    static constexpr uint32_t kDocumentPathKey = 0x48544150;

    // A group whose track list is named name, with an updater, an undo history and the tempo and
    // signature tracks; the content is bound to this root. Without pool, working directory or
    // auto-fade settings: a reader supplies them.
    explicit MRoot(const char* name = nullptr);
    MRoot(const MRoot&) = delete;
    MRoot& operator=(const MRoot&) = delete;
    ~MRoot() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    // No reference added.
    Orvantide::IProject2* projectFace() { return &m_projectFace; }

    // A root for a new project of document (may be null): also a new pool, the marker track and
    // default auto-fade settings, when their classes are registered.
    [[nodiscard]] static Orvantide::IPtr<MRoot> createForProject(IRootDocument* document);

    // Refused: a root owns what a copy would share.
    [[nodiscard]] Orvantide::IPtr<MEvent> clone(int32_t mode) const override;

    FRwLock& getLock() const { return m_lock; }

    // ---- change updater
    // False without updater or while change processing is suspended (the node then drops its
    // changes); otherwise the node is queued once and a deferred delivery requested with arg.
    [[nodiscard]] bool nodeChanged(MDataNode* node, int32_t arg);
    // The node leaves the queue (it leaves the root or goes away).
    void nodeRemoved(MDataNode* node);
    [[nodiscard]] bool deferNodeChange(MDataNode* node, int32_t code) { return nodeChanged(node, code); }
    void forgetNode(MDataNode* node) { nodeRemoved(node); }
    MRootUpdater* getUpdater() const { return m_updater; }
    // The name data nodes knew it by.
    MRootUpdater* getChangeCollector() const { return m_updater; }
    // Without it every node change is dropped.
    void setCollectorEnabled(bool enabled) { m_collectorEnabled = enabled; }
    // Detached, the updater's notices do not reach the root; attaching again asks for a delivery
    // when nodes wait.
    void setUpdaterAttached(bool attached);
    bool isUpdaterAttached() const { return (m_state & kStateDetached) == 0; }
    // Every queued node hears its change now, unprocessed; pending deliveries are cancelled.
    void flushUpdater();
    // The macro gathering the edits of a recording, with a reference added; with create, a new one
    // when there is none, whose reference is the root's. Each get is balanced by one release.
    MMacroCommand* getRecordCommand(bool create);
    // The last release of the record macro hands it to the next idle step (an empty one is dropped);
    // otherwise one reference goes.
    void releaseRecordCommand(MMacroCommand* command);

    // ---- edits
    // The macro being prepared, or null; set and read under its own lock (not referenced here).
    MMacroCommand* getPendingMacro() const;
    void setPendingMacro(MMacroCommand* macro);
    // The project's undo history; commands performed with this root reach it.
    GActionProcessor& getActionProcessor() const { return *m_processor; }
    // "Idle": while the transport records, the project grows to stay 30 seconds ahead of the
    // position (to the position plus 330), and the finished record macros become "Record" actions.
    // An action message goes, with the updater detached, to the command under "Command"; after
    // "Execute" and "SetPerformed" the changed nodes and their owners up to the root hear
    // "TestConstraints" and the project grows to its content end plus 10 s. Anything else answers 1.
    int32_t notify(FMessage& message) override;
    // Takes the tracks out of their parent nodes for good (outside the history) and deactivates them,
    // first dropping every history entry that only works on them and stripping them from entries that
    // also touch others. False when a track lies in no node (it is left alone).
    bool removeTracks(const std::vector<MTrackEvent*>& tracks);

    // ---- whole-project walks
    // The task over the content (with a root context when withContext), then, unless it stopped,
    // over every global track when withGlobalTracks. False when the task stopped the walk.
    bool walkTree(MTraversalTask& task, bool withContext, bool withGlobalTracks);
    // Clears edit solo everywhere; when on, marks the contexts' content nodes (and solos their
    // audio channels). Audio track links refresh when the state changed or solo is on.
    void setEditSolo(bool on, const std::vector<MContext*>& contexts);
    // Numbers the channel links of the visible tracks in track order from 1 (by track list, 9 down
    // to 0, when tracks carry one), then the mixer channels' "mixerIndex" values in that order.
    // Answers the next free number.
    int32_t renumberMixerChannels();

    // ---- event identifiers
    // The event's identifier, issuing one when it has none; 0 for null.
    int32_t issueEventId(MEvent* event);
    // The event under id, or null; with verify only while that very event is in the tree.
    MEvent* findEventById(int32_t id, bool verify);
    // Drops the entries whose events left the tree; answers how many went.
    int32_t purgeEventIds();
    const MEventIdTable& getEventIds() const { return m_eventIds; }

    // ---- project
    // Limited to 30 days; the same length again changes nothing.
    void setLength(double length) override;
    double getEnd() const { return getStart() + getLength(); }
    // The document's file name, else its name, else "Untitled"; without document the group's name.
    const char* getName() const override;
    // See renameProject; a refused name changes nothing.
    void setName(const char* name) override;
    // Without a file the document (or, without document, the root) takes the name. With one the
    // file is renamed beside itself: a name whose extension differs from the file's gets the file's
    // extension. Refuses an empty name, a name with a path separator, "." and "..", and never
    // replaces an existing file (false, with getLastError saying why).
    [[nodiscard]] bool renameProject(const char* name);
    IRootDocument* getDocument() const { return m_document; }
    // Hosts are told in the order they were added; adding one twice adds nothing.
    static void addActivationHost(IRootActivationHost* host);
    static void removeActivationHost(IRootActivationHost* host);

    // ---- the studio's state kept with the project
    // The pending settings with a reference added; without them, for the active project, the
    // studio's current settings; otherwise null.
    [[nodiscard]] Orvantide::IPtr<FAttributes> getStudioSettings();
    // Replaces the pending settings (null clears them).
    void setStudioSettings(FAttributes* settings);
    // Replaces the pending binary state: the stream is rewound for reading (null clears it).
    void setStudioSnapshot(FStream* stream);
    bool hasPendingStudioState() const { return m_pendingStudioStream || m_pendingStudioSettings; }

private:
    bool applyPendingStudioState();

public:
    void setDocument(IRootDocument* document) { m_document = document; }
    MRootPool* getPool() const { return m_pool; }
    CmObject* getWorkingDirectory() const { return m_workingDirectory; }
    // Takes a reference, releases the old one.
    void setWorkingDirectory(CmObject* path);
    CmObject* getAutoFadeSettings() const { return m_autoFadeSettings; }
    MTrackEvent* getMarkerTrack() const { return m_markerTrack; }
    // The tempo track, the signature track and the marker track while it has no parent node.
    void collectGlobalTracks(std::vector<CmObject*>& list) const;
    // Gives the event its name followed by " %02d", numbered past the events of its class in the
    // tree, so that none of them has that name. Not the marker track.
    void makeUniqueName(MEvent* event);
    // A live edit context of the node, else one made for its first owner; referenced, or null.
    [[nodiscard]] Orvantide::IPtr<MEditContext> getContextFor(MDataNode* node);
    // A new track of the kind registered under name in the category "Track Class", for this root.
    [[nodiscard]] Orvantide::IPtr<MTrackEvent> createTrack(FComponentRegistry& registry, const char* name);
    bool isClosing() const { return hasFlag(kClosing); }
    void setClosing(bool closing) { changeFlags(kClosing, closing); }
    // The audio setup's nominal rate times its pull factor; 44,100 without audio setup.
    double getSampleRate() const;
    float getNominalSampleRate() const;
    int32_t getSampleSize() const;
    // Set by the document; not owned.
    IAudioSetup* getAudioSetup() const { return m_audioSetup; }
    void setAudioSetup(IAudioSetup* setup) { m_audioSetup = setup; }

    // ---- modified state
    // Set by setModified, else whenever the history stands elsewhere than at the last save or the
    // pool reports a change.
    bool isModified() const;
    void setModified() { m_state |= kStateModified; }
    // The history's present state counts as saved; the pool forgets its changes too.
    void clearModified();

    // ---- storage listeners: told before every save, in the order they came; not referenced
    void addStorageListener(Orvantide::IProjectStorageNotification* listener);
    void removeStorageListener(Orvantide::IProjectStorageNotification* listener);

    // Why the last save or rename failed.
    const std::string& getLastError() const { return m_lastError; }

    // ---- stored forms
    // Binary: the group, then the working directory, pool, marker, tempo and signature tracks,
    // auto-fade settings and the identifier table (16-bit count and keys). Refused with a clear
    // error when more than 65,535 identifiers are alive. Reading branches on versions 1 to 5.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // ---- activation: only the active project is connected to the transport
    // Hands the tempo and signature tracks to the transport (when there is one), activates the
    // marker track while it has no parent node, then the tree. The modified bit survives.
    bool activate() override;
    // The reverse; the transport goes back to its own tracks when it still holds this root's.
    bool deactivate() override;
    bool isActivating() const { return (m_state & kStateActivating) != 0; }

    // ---- time
    Orvantide::ITempoTrack* getTempoTrack() const;
    Orvantide::ISignatureTrack* getSignatureTrack() const;
    // A musical domain over the root's tracks.
    TTimeDomain makeMusicalDomain() const;
    int32_t getState() const { return m_state; }
    void setState(int32_t state) { m_state = state; }

    void update(CmObject* sender, int32_t message) override;

private:
    // The faces forward to the root; their queries and references are the root's.
    class ProjectFace final : public Orvantide::InnerInterface<Orvantide::IProject2> {
    public:
        explicit ProjectFace(MRoot& root) : InnerInterface(root.asUnknown()), m_root(root) {}
        double getLength() override { return m_root.getLength(); }
        void setLength(double seconds) override { m_root.setLength(seconds); }
        void fitLengthToContent() override { m_root.fitLengthToContent(); }
        void setName(const char* name) override { m_root.setName(name); }
        float getSampleRate() override { return m_root.getNominalSampleRate(); }
        int32_t getSampleSize() override { return m_root.getSampleSize(); }
        Orvantide::FUnknown* getWorkingDirectory() override;
        Orvantide::FUnknown* getProjectPath() override;
        Orvantide::FUnknown* getPool() override;
        Orvantide::IMarkerTrack* getMarkerTrack() override;
        Orvantide::ITempoTrack* getTempoTrack() override { return m_root.getTempoTrack(); }
        Orvantide::ISignatureTrack* getSignatureTrack() override { return m_root.getSignatureTrack(); }
        // Windows come with the project window; none answers for a project of the model alone.
        Orvantide::FUnknown* getProjectWindow() override { return nullptr; }
        Orvantide::IProjectContext* createContext(Orvantide::IProjectObject2* object) override;
        Orvantide::ITrack2* createTrack(const char* className) override;
        bool isClosing() override { return m_root.isClosing(); }
        void addStorageNotification(Orvantide::IProjectStorageNotification* listener) override
        {
            m_root.addStorageListener(listener);
        }
        void removeStorageNotification(Orvantide::IProjectStorageNotification* listener) override
        {
            m_root.removeStorageListener(listener);
        }
        bool isModified() override { return m_root.isModified(); }
        void setModified() override { m_root.setModified(); }
        void clearModified() override { m_root.clearModified(); }

    private:
        MRoot& m_root;
    };
    class PrivateFace final : public Orvantide::InnerInterface<Orvantide::IProjectPrivate> {
    public:
        explicit PrivateFace(MRoot& root) : InnerInterface(root.asUnknown()), m_root(root) {}
        bool getDocumentText(char* text, int32_t size) override;
        bool isActivating() override { return m_root.isActivating(); }

    private:
        MRoot& m_root;
    };

    Orvantide::FUnknown& asUnknown() { return *static_cast<CmObject*>(this); }
    void tellStorageListeners();
    // After either reading: the pool, the global tracks and the content belong to this root.
    void adoptRead();
    void replaceTempoTrack(CmObject* track);
    void replaceSignatureTrack(CmObject* track);
    void replaceMarkerTrack(MTrackEvent* track);
    void replacePool(MRootPool* pool);
    void replaceAutoFadeSettings(CmObject* settings);
    // The updater's deferred notice: every queued node once, changes climbing to the root.
    void processChangedNodes(int32_t arg);
    // One level at a time from level, each node reached joined to reached.
    void propagateUp(std::vector<MDataNode*> level, std::vector<Orvantide::IPtr<MDataNode>>& reached);
    void deliverTestConstraints(FMessage& message);
    void flushRecordCommands();
    // A change of the tempo or signature track's content node.
    void globalTrackChanged(MDataNode* node, int32_t arg);
    // Appends, each once, the tracks that use the pool's data nodes kept in linear time (use count
    // above 0), directly or through the parts holding them.
    void collectPoolUsers(std::vector<MTrackEvent*>& tracks) const;
    MDataNode* tempoNode() const;
    MDataNode* signatureNode() const;
    // The events of the tree the identifier table holds.
    std::unordered_set<const MEvent*> eventsInTree();

    mutable FRwLock m_lock;
    mutable FLock m_pendingLock;
    MMacroCommand* m_pendingMacro = nullptr;               // guarded by m_pendingLock
    mutable FLock m_commandLock;                           // the record macro and its flush
    MMacroCommand* m_recordCommand = nullptr;              // one reference; guarded by m_commandLock
    MRootUpdater* m_updater = nullptr;                     // one reference
    GActionProcessor* m_processor = nullptr;               // one reference
    CmObject* m_tempoTrack = nullptr;                      // one reference
    CmObject* m_signatureTrack = nullptr;                  // one reference
    Orvantide::ITempoTrack* m_tempoFace = nullptr;         // of m_tempoTrack
    Orvantide::ISignatureTrack* m_signatureFace = nullptr; // of m_signatureTrack
    MTrackEvent* m_markerTrack = nullptr;                  // one reference, or null
    MRootPool* m_pool = nullptr;                           // one reference, or null
    CmObject* m_workingDirectory = nullptr;                // one reference, or null
    CmObject* m_autoFadeSettings = nullptr;                // one reference, or null
    IRootDocument* m_document = nullptr;                   // not owned
    Orvantide::IPtr<FStream> m_pendingStudioStream;        // applied at the next activation
    Orvantide::IPtr<FAttributes> m_pendingStudioSettings;  // applied at the next activation
    IAudioSetup* m_audioSetup = nullptr;                   // not owned
    MEventIdTable m_eventIds;
    mutable std::string m_nameText; // what getName answered last
    std::string m_lastError;
    std::vector<Orvantide::IProjectStorageNotification*> m_storageListeners;
    int32_t m_savedStamp = 0; // the history's stamp at the last save or load
    bool m_collectorEnabled = true;
    int32_t m_state = 0;
    ProjectFace m_projectFace{*this};
    PrivateFace m_privateFace{*this};
};
