#pragma once

#include <cstdint>
#include <vector>

#include "project/meventlist.h"
#include "project/mpartevent.h"

class MTrackEvent;
class MVirtualGroupEvent;

// The part event whose content is a list of tracks (an MTrackList); the project root is its main
// kind. Beside its tracks it holds the project's virtual groups (named sets of events edited
// together) and marks their members with kVirtualGroupMember. It keeps its tracks' length equal to
// its own, and replaces stand-alone automation tracks of old files by device tracks when it reads.
//
// Owns its virtual groups: they are listed plainly while the group lives and go with it.
// User-interface thread; content under the root's lock.
class MGroupEvent : public MPartEvent {
    CM_DECLARE_CLASS(MGroupEvent, MPartEvent)
public:
    // Content left to the archive.
    MGroupEvent() = default;
    // A new track list named name as content.
    explicit MGroupEvent(const char* name);
    // The part, a copy of each virtual group and the link.
    MGroupEvent(const MGroupEvent& other);
    ~MGroupEvent() override;

    // Adds the tracks of the content in order, up to the first element that is not a track; with
    // automation also each track's automation tracks (one level), with recurse the tracks inside
    // each track (folders at every depth).
    virtual void collectTracks(std::vector<MTrackEvent*>& list, bool recurse, bool withAutomation);
    // The latest end, in seconds, of the events of the tracks (folders descended into); point events
    // count by their start. 0 for an empty tree.
    double contentEnd() const;
    // A length shorter than the content grows to its end plus 10 seconds.
    void fitLengthToContent();

    // Every track, folders and automation included, takes the same length; the edit contexts that
    // look at the group and its tracks follow.
    void setLength(double length) override;

    // A new, empty virtual group, listed and bound to the root.
    MVirtualGroupEvent* createVirtualGroup(const char* name);
    // Takes over the caller's reference; its present members get kVirtualGroupMember. False when
    // it is listed already.
    bool addVirtualGroup(MVirtualGroupEvent* group);
    // The caller owns the group again; its members lose kVirtualGroupMember. False when not listed.
    bool removeVirtualGroup(MVirtualGroupEvent* group);
    // The first virtual group whose content lists the event, or null.
    MVirtualGroupEvent* findVirtualGroup(MEvent* event) const;
    const MEventList& getVirtualGroups() const { return m_virtualGroups; }

    CmObject* getLink() const { return m_link; }
    void setLink(CmObject* link) { m_link = link; }

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;

private:
    // The root this group binds its virtual groups to: itself when it is the root.
    MRoot* boundRoot();
    void bind(MVirtualGroupEvent* group);
    // Replaces stand-alone automation tracks of old files by device tracks.
    void convertAutomationTracks(FObjectArchiveBase& archive);

    MEventList m_virtualGroups; // plain while the group lives
    CmObject* m_link = nullptr; // set by subclasses; a copy takes it over
};
