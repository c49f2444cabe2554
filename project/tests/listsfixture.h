#pragma once

// Small project trees for the tests of contexts, edit contexts, candidate lists, event lists, group
// and device tracks: a root, tracks holding parts, parts holding notes.

#include <cstdint>

#include "foundation/object/funknown.h"
#include "project/marraynode.h"
#include "project/mevent.h"
#include "project/mlistnode.h"
#include "project/mpartevent.h"
#include "project/mroot.h"
#include "project/mtrackevent.h"

// A leaf event: start and length in its parent's domain, and a vertical position.
class ListsNote : public MEvent {
    CM_DECLARE_CLASS(ListsNote, MEvent)
public:
    ListsNote() = default;
    ListsNote(double start, double length, int32_t vertical = 0)
        : m_start(start), m_length(length), m_vertical(vertical)
    {
    }
    ListsNote(const ListsNote& other) = default;

    void setStart(double position) override { m_start = position; }
    double getStart() const override { return m_start; }
    void setLength(double length) override { m_length = length; }
    double getLength() const override { return m_length; }
    void setOffset(double offset) override { m_offset = offset; }
    double getOffset() const override { return m_offset; }
    int32_t getVerticalPosition() const override { return m_vertical; }
    void setVerticalPosition(int32_t value) override { m_vertical = value; }
    MDataNode* getParentNode() const override { return m_parent; }
    void setParentNode(MDataNode* node) override { m_parent = node; }

private:
    double m_start = 0.0;
    double m_length = 0.0;
    double m_offset = 0.0;
    int32_t m_vertical = 0;
    MDataNode* m_parent = nullptr;
};

using RootPtr = Orvantide::IPtr<MRoot>;

inline RootPtr makeListsRoot()
{
    return RootPtr::adopt(new MRoot("Project"));
}

// A track with a list node as content, appended to the node given (the root's track list or a
// folder's content). The node holds the track.
inline MTrackEvent* addListsTrack(MDataNode* into, MRoot* root)
{
    auto* content = new MListNode("Track");
    auto* track = new MTrackEvent(content);
    content->releaseReference();
    content->setRoot(root);
    (void)into->insert(track);
    return track;
}

// A part at start (in its container's unit) with an array node as content.
inline MPartEvent* addListsPart(MDataNode* into, double start, double length, double offset = 0.0)
{
    auto* content = new MArrayNode("Part");
    auto* part = new MPartEvent(content);
    content->releaseReference();
    part->setStart(start);
    part->setLength(length);
    part->setOffset(offset);
    content->setRoot(into->getRoot());
    (void)into->insert(part);
    return part;
}

inline ListsNote* addListsNote(MDataNode* into, double start, double length = 0.5)
{
    auto* note = new ListsNote(start, length);
    (void)into->insert(note);
    return note;
}
