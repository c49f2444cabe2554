#pragma once

#include <cstdint>
#include <memory>

#include "project/itrack2.h"
#include "project/mevent.h"

class IAutomationNode;
class MTrack;
class PSoloHandler;
class TrackLoopHandler;
class TTime;
class MContext;
class MRoot;

// The base of every kind of track: an event in a track list whose content node holds the track's
// parts or events, with its device link (MTrack), an optional automation node (made and read by the
// class name "MAutomationNode", reached through IAutomationNode), and a loop handler of its own that
// the transport's loop transformer reads. Besides its own track flag word it keeps a display height,
// a playback delay and a lane mode, all stored in both archive forms. Its stored flags add the
// selection bit. Plug-ins see it as Orvantide::ITrack2 (and ITrack, answered alike).
// User-interface thread; content under the root's lock.
class MTrackEvent : public MEvent, public Orvantide::ITrack2 {
    CM_DECLARE_CLASS(MTrackEvent, MEvent)
public:
    // Track flag word.
    enum TrackFlag : uint32_t {
        kGlobalTrack = 0x1, // the tempo and signature tracks
        kTrackLocked = 0x4,
        kLoopOn = 0x8,
        kLoopWasOn = 0x10, // the loop was on when its last user left
        kTrackExpanded = 0x20,
    };
    // The height a track shows when none was stored.
    static constexpr int32_t kDefaultHeight = 35;
    // Attribute keys of the stored forms.
    static constexpr uint32_t kLaneModeKey = fourCC('A', 'u', 't', 'o');
    static constexpr uint32_t kDisplayFlagsKey = fourCC('D', 'r', 'p', 'C');
    static constexpr uint32_t kFrozenKey = fourCC('f', 'r', 'z', 'n');
    static constexpr uint32_t kEditInPlaceKey = fourCC('I', 'n', 'P', 'l');
    // The channel's selection value while the track is active (never stored or copied).
    static constexpr uint32_t kChannelSelectionKey = fourCC('S', 'l', 'c', 't');
    // Channel parameters the track follows: its selection and its record switch.
    static constexpr int32_t kChannelSelectionTag = 4000;
    static constexpr int32_t kChannelRecordTag = 4002;

    MTrackEvent();
    // Attaches the node when one is given.
    explicit MTrackEvent(MDataNode* node);
    // Both referenced; the track registers with the node.
    MTrackEvent(MDataNode* node, MTrack* track);
    MTrackEvent(const MTrackEvent& other);
    ~MTrackEvent() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return MEvent::addRef(); }
    uint32_t release() override { return MEvent::release(); }

    // ---- Orvantide::ITrack2
    // Null until the device link's channel and the event controller answer for values.
    Orvantide::FUnknown* getValue(const char* name) override;
    bool isLinearTime() override;
    // The context must be an edit context of this track's project (else kInvalidArgument). An empty
    // content takes the domain at once; otherwise the switch is one undoable command on the project's
    // history (kResultFailed, nothing changed, when it cannot be made).
    Orvantide::tresult setTimeLinear(Orvantide::FUnknown* context, bool linear, Orvantide::FUnknown* edit) override;
    Orvantide::FUnknown* getAutomation() override;
    Orvantide::FUnknown* getChannel() override { return nullptr; }
    Orvantide::tresult getRange(double* start, double* end) override;

    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    void setLength(double length) override { m_length = length; }
    double getLength() const override { return m_length; }
    bool isTrack() const override { return true; }
    uint16_t typeFlags() const override { return kStoredFlags | kSelected; }
    // Track flag 0x4, a frozen track, or any lock bit.
    bool isLocked() const override;
    void setMuted(bool muted) override;
    // Nothing when unchanged; otherwise the record switch of the channel may follow.
    void setSelected(bool selected) override;
    // The channel's selection value going away is forgotten.
    void update(CmObject* sender, int32_t message) override;

    bool attach(MDataNode* node) override;
    // `attach`, moving this track's dependency from the old node to the new one (tracks that follow
    // their node's changes).
    bool attachFollowingNode(MDataNode* node);
    MDataNode* getNode() const override { return m_node; }
    // The owner node: the track list that holds the track (not referenced).
    MDataNode* getParentNode() const override { return m_parentNode; }
    void setParentNode(MDataNode* node) override { m_parentNode = node; }
    // The content node, the automation node and the device link follow.
    void setRoot(MRoot* root) override;
    // Connects the device link and hands the channel the track, its loop handler and its colour
    // controller; the track follows the channel's selection value and, as the preference says, the
    // channel's record switch follows the track's selection.
    bool activate() override;
    // The reverse; a frozen channel leaves attribute "frzn" behind.
    bool deactivate() override;

    // ---- the channel while active
    // The connected channel's record switch (parameter 4002), when it may be edited, takes selected.
    void recordFollowsSelection(bool selected);
    // Made once, through the factory the colour layer installs; null without one.
    CmObject* ensureColorController();
    CmObject* getColorController() const { return m_colorController.get(); }
    using ColorControllerFactory = Orvantide::IPtr<CmObject> (*)(MTrackEvent& track);
    static void setColorControllerFactory(ColorControllerFactory factory);
    // The preferences "Enable Record on Selected Track" and "Sync Project and Mixer Selection"
    // (both on at start); offered to the preferences at start-up.
    static bool recordFollowsSelectionPreference();
    static void setRecordFollowsSelectionPreference(bool on);
    static bool mixerSelectionFollowsPreference();
    static void setMixerSelectionFollowsPreference(bool on);
    static void offerPreferences();

    // ---- device link
    // The track object (referenced).
    MTrack* getChannelLink() const { return m_track; }
    MTrack* getTrack() const { return m_track; }
    void setTrack(MTrack* track);

    // ---- automation
    // The node of the track's automation tracks, or null (referenced; the track is among its owners).
    MDataNode* getAutomationNode() const { return m_automationNode; }
    // Its automation face, when the node is an automation node.
    IAutomationNode* automation() const;
    bool setAutomationNode(MDataNode* node);
    // The automation node, made from the class registered as "MAutomationNode" when the track has
    // none yet; null when no such class is registered.
    MDataNode* makeAutomationNode();

    // ---- recording in cycle mode: both do nothing (true) unless the transport's cycle is on
    // An event starting after the left locator is extended back to it, its end staying.
    virtual bool extendStartToCycle(MContext& context, MEvent* event);
    // An event whose end lies 1e-5 s or more off the right locator gets the length that ends it
    // there (never below 0).
    virtual bool fitEndToCycle(MContext& context, MEvent* event);

    // ---- time domain of new tracks: the setting "Default Track Time Type"
    enum DefaultTimeType : int32_t { kTimeMusical = 0, kTimeLinear = 1, kTimeFollowTransport = 2 };
    static int32_t getDefaultTimeType();
    static void setDefaultTimeType(int32_t type);
    // Musical (the root's tempo and signature tracks), seconds, or as the transport displays; the
    // content node and the automation node take it. Nothing without track or root.
    static void applyDefaultTimeDomain(MTrackEvent* track, MRoot* root);

    // The device link refreshes the whole track, or the range (in the content's domain).
    virtual void updateTrack();
    virtual void invalidateRange(const TTime& start, const TTime& end);

    // ---- kinds
    virtual bool isAutomationTrack() const { return false; }
    virtual bool isFolderTrack() const { return false; }
    virtual bool isEditLocked() const { return isLocked(); }
    // False when not free for editing, frozen or locked.
    virtual bool acceptsEdits() const;
    // The channel's frozen state; without a channel, attribute "frzn".
    virtual bool isFrozen() const;
    // The solo handler of the track's channel, or null.
    virtual PSoloHandler* getSoloHandler() const { return nullptr; }

    // ---- fields
    uint32_t getTrackFlags() const { return m_trackFlags; }
    void setTrackFlags(uint32_t flags) { m_trackFlags = flags; }
    int32_t getHeight() const { return m_height; }
    void setHeight(int32_t pixels) { m_height = pixels; }
    double getDelay() const { return m_delay; }
    void setDelay(double seconds) { m_delay = seconds; }
    int16_t getLaneMode() const { return m_laneMode; }
    void setLaneMode(int16_t mode) { m_laneMode = mode; }
    bool hasLanes() const { return m_laneMode != 0; }
    // The lane an event about to be recorded goes to, from the events of the track that overlap it
    // (positions in the content's domain): lane mode 1 stacks it above every event sounding at its
    // start; mode 2 and no lanes put it above the highest overlapping lane, ignoring recording events.
    int32_t laneForNewEvent(const MEvent* event);
    // Gives every event a lane (vertical position) and lane count; nothing without lanes. Mode 2
    // keeps the lanes and gives all the highest; other modes pack events into the first free lane.
    void layoutLanes();
    // The track's own lane count, as layoutLanes left it.
    int32_t getLaneCount() const { return getLane(); }
    // Attribute "InPl"; a change notice with aspect 1 on a change.
    bool isEditInPlace() const;
    void setEditInPlace(bool on);
    // The track's delay plus its device link's.
    double getTotalDelay() const;
    // The track's own offset plus its link's.
    double getTimeOffset() const;
    double getOwnTimeOffset() const { return m_timeOffset; }
    void setOwnTimeOffset(double seconds) { m_timeOffset = seconds; }

    // ---- loop: the handler the players read; valid while the loop is on
    TrackLoopHandler* getLoopHandler() const { return m_loopHandler.get(); }
    void setLoopRange(double startSeconds, double endSeconds);
    // The handler's bounds, in seconds unless a bound was given another domain.
    double getLoopStart() const;
    double getLoopEnd() const;

    // ---- stored forms (class version 2)
    // Binary: the MEvent part (lane mode as "Auto", the automation's display flags as "DrpC"), the
    // device link, the height, the delay and the automation node. Version 1 stored a colour and the
    // height; version 0 the MEvent part and the link alone.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "Track Device", "Height" (not 0 or 35, not for presets), "Delay" (not 0), "Automation".
    bool storeAttributes(FAttributes& attributes) override;
    // Fails without a device link afterwards.
    bool restoreAttributes(FAttributes& attributes) override;

private:
    int16_t m_laneMode = 0;
    int32_t m_height = 0;
    double m_start = 0.0;
    double m_length = 0.0;
    double m_delay = 0.0;
    double m_timeOffset = 0.0;
    uint32_t m_trackFlags = 0;
    MTrack* m_track = nullptr;             // one reference
    MDataNode* m_node = nullptr;           // one reference; the track is among its owners
    MDataNode* m_automationNode = nullptr; // one reference; the track is among its owners
    MDataNode* m_parentNode = nullptr;     // not referenced
    std::unique_ptr<TrackLoopHandler> m_loopHandler;
    Orvantide::IPtr<CmObject> m_colorController;
    MRoot* m_colorRoot = nullptr;          // the root the colour controller depends on while active
};
