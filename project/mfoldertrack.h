#pragma once

#include "project/meditmethods.h"
#include "project/mtrackevent.h"

class MRoot;

// A track that holds other tracks (folders too) in its content, a track list. Expanded, its tracks
// are shown; collapsed, edits of the folder reach every track inside. A new folder is expanded.
// User-interface thread.
class MFolderTrack : public MTrackEvent {
    CM_DECLARE_CLASS(MFolderTrack, MTrackEvent)
public:
    MFolderTrack();
    // Content: a new track list named name, given the root.
    MFolderTrack(MRoot* root, const char* name);
    MFolderTrack(const MFolderTrack& other) = default;

    bool isFolderTrack() const override { return true; }
    MEditMethods* editMethods() const override;

    bool isExpanded() const { return (getTrackFlags() & kTrackExpanded) != 0; }
    // Nothing when unchanged. Unless silent the content announces the change. Collapsing deselects
    // every selected track inside, at every depth.
    void setExpanded(bool expanded, bool silent);

    // "Expanded" (0 or 1) after the track's own attributes; without it a folder is expanded.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // Folder levels above the track.
    static int32_t folderDepth(const MTrackEvent* track);
};

// The edit behaviour of folder tracks: time edits of a collapsed folder become the same edit of
// every track inside it. Insert time does nothing while the folder is expanded; the other time edits
// go on when it is collapsed, when the edit prepared exactly one item already, or when only tested.
class MFolderEditMethods : public MEditMethods {
public:
    static MFolderEditMethods& instance();

    bool insertTime(MCommandPreparer& preparer, MContext& context, const MTimeSpan& span, bool testOnly,
                    bool shiftInContext, Orvantide::IPtr<MAccessor> accessor, CmObject* extra) override;
    bool deleteTime(MCommandPreparer& preparer, MContext& context, double start, double length, bool testOnly,
                    bool shiftInContext, Orvantide::IPtr<MAccessor> accessor, CmObject* extra) override;
    bool deleteRange(MCommandPreparer& preparer, MContext& context, double start, double length, bool testOnly,
                     Orvantide::IPtr<MAccessor> accessor, bool editableByFlag) override;
    bool splitRange(MCommandPreparer& preparer, MContext& context, double start, double length, bool testOnly,
                    bool selectedOnly, Orvantide::IPtr<MAccessor> accessor) override;

private:
    // The folder of the context when the edit may go on; null otherwise.
    static MFolderTrack* folderFor(MCommandPreparer& preparer, MContext& context, bool testOnly, bool insert);
};
