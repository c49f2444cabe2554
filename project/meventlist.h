#pragma once

#include "foundation/object/cmidlinkedlist.h"

class MEvent;

// The plain persistent list of events: an intrusive list of MEvents (linked through their own link
// fields) that copies deeply and has both stored forms. Group events keep their virtual groups in
// one. The ownership mode is the container's.
// Reference counted; one thread at a time, as its owner.
class MEventList : public CmIDLinkedList {
    CM_DECLARE_CLASS(MEventList, CmIDLinkedList)
public:
    MEventList() = default;
    // The same mode, holding a clone of every event in order.
    MEventList(const MEventList& other);
    MEventList& operator=(const MEventList&) = delete;
    ~MEventList() override = default;

    // Appends at the tail (a reference taken in the counted mode).
    bool add(CmObject* object) override;
    // Keeps start order: after the events with an earlier or equal start, and before an equal start
    // of higher vertical position. False when the event is listed already.
    bool insertSorted(MEvent* event);
    // Nothing for itself; otherwise the list becomes clones of the other's events, its mode unchanged.
    void assign(const MEventList& other);

    MEvent* firstEvent() const;
    MEvent* lastEvent() const;

    // A 32-bit count, then each event as an object. False when any event failed; the count then
    // names the events that were written.
    bool writeObject(FObjectArchiveBase& archive) override;
    // Refuses a count larger than the bytes left; skips events of unknown or unreadable classes.
    // An empty plain list reads in the counted mode, as nothing else holds what it reads.
    bool readObject(FObjectArchiveBase& archive) override;
    // Each event queued under "Events"; an empty plain list reads in the counted mode, as above.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    // Appends an event this list made or read, whose one reference the list's mode takes over.
    bool adoptEvent(MEvent* event);
};
