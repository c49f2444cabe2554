#pragma once

#include <cstdint>

#include "project/mevent.h"

class MTrack;
class PSoloHandler;

// The base of every kind of track: an event whose content node holds the track's parts or events,
// with a track object (the channel link), its own track flag word, a time offset and an automation
// node. Its stored flags add the selection bit. User-interface thread, content under the root's lock.
class MTrackEvent : public MEvent {
    CM_DECLARE_CLASS(MTrackEvent, MEvent)
public:
    // Track flag word.
    enum TrackFlag : uint32_t { kTrackExpanded = 0x20 };

    MTrackEvent() = default;
    // Attaches the node when one is given.
    explicit MTrackEvent(MDataNode* node);
    MTrackEvent(const MTrackEvent& other);
    ~MTrackEvent() override;

    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    void setLength(double length) override { m_length = length; }
    double getLength() const override { return m_length; }
    bool isTrack() const override { return true; }
    uint16_t typeFlags() const override { return kStoredFlags | kSelected; }

    bool attach(MDataNode* node) override;
    MDataNode* getNode() const override { return m_node; }
    MDataNode* getParentNode() const override { return m_parentNode; }
    void setParentNode(MDataNode* node) override { m_parentNode = node; }

    // The track object (not referenced here: the track keeps one reference).
    MTrack* getChannelLink() const { return m_track; }
    void setTrack(MTrack* track);
    virtual bool isAutomationTrack() const { return false; }
    virtual bool isFolderTrack() const { return false; }
    virtual bool isEditLocked() const { return isLocked(); }
    // The solo handler of the track's channel, or null.
    virtual PSoloHandler* getSoloHandler() const { return nullptr; }
    uint32_t getTrackFlags() const { return m_trackFlags; }
    void setTrackFlags(uint32_t flags) { m_trackFlags = flags; }
    // The node of the track's automation tracks, or null (referenced).
    MDataNode* getAutomationNode() const { return m_automationNode; }
    void setAutomationNode(MDataNode* node);
    // The track's own offset plus its link's.
    double getTimeOffset() const;
    double getOwnTimeOffset() const { return m_timeOffset; }
    void setOwnTimeOffset(double seconds) { m_timeOffset = seconds; }

    bool readObject(FObjectArchiveBase& archive) override { return MEvent::readObject(archive); }
    bool writeObject(FObjectArchiveBase& archive) override { return MEvent::writeObject(archive); }

private:
    double m_start = 0.0;
    double m_length = 0.0;
    double m_timeOffset = 0.0;
    uint32_t m_trackFlags = 0;
    MTrack* m_track = nullptr;          // one reference
    MDataNode* m_node = nullptr;        // one reference
    MDataNode* m_automationNode = nullptr; // one reference
    MDataNode* m_parentNode = nullptr;  // not referenced
};
