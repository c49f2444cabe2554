#include "project/meventlist.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MEventList, 0)
CM_REGISTER_PERSISTENT(MEventList)

namespace {
constexpr const char* kEventsKey = "Events";
} // namespace

MEventList::MEventList(const MEventList& other) : CmIDLinkedList()
{
    (void)setOwnership(other.ownership());
    for (CmIDLink* link = other.getFirst(); link; link = link->getNext()) {
        auto* copy = static_cast<MEvent*>(static_cast<const CmObject*>(link)->clone());
        if (copy)
            (void)adoptEvent(copy);
    }
}

bool MEventList::adoptEvent(MEvent* event)
{
    if (!appendLink(event)) {
        event->releaseReference();
        return false;
    }
    // The counted mode took a reference of its own; the one the event came with goes back. A plain
    // list leaves it with the event, for the list's owner to keep.
    if (ownership() == kCounted)
        event->releaseReference();
    return true;
}

bool MEventList::add(CmObject* object)
{
    return object && object->isA(MEvent::kClassName) && appendLink(static_cast<MEvent*>(object));
}

MEvent* MEventList::firstEvent() const
{
    return static_cast<MEvent*>(getFirst());
}

MEvent* MEventList::lastEvent() const
{
    return static_cast<MEvent*>(getLast());
}

bool MEventList::insertSorted(MEvent* event)
{
    if (!event)
        return false;
    const double start = event->getStart();
    if (MEvent* head = firstEvent(); head && start < head->getStart())
        return prependLink(event);
    const int32_t vertical = event->getVerticalPosition();
    for (CmIDLink* link = getLast(); link; link = link->getPrevious()) {
        if (link == event)
            return false;
        auto* q = static_cast<MEvent*>(link);
        const double qStart = q->getStart();
        if (qStart > start)
            continue;
        const int32_t qVertical = q->getVerticalPosition();
        if (qStart != start || qVertical < vertical || (qVertical == 0 && vertical == 0))
            return insertAfter(q, event);
    }
    return prependLink(event);
}

void MEventList::assign(const MEventList& other)
{
    if (&other == this)
        return;
    removeAll();
    const uint16_t mode = ownership();
    (void)setOwnership(kOwned);
    for (CmIDLink* link = other.getFirst(); link; link = link->getNext()) {
        auto* copy = static_cast<MEvent*>(static_cast<const CmObject*>(link)->clone());
        if (copy && !appendLink(copy))
            copy->releaseReference();
    }
    (void)setOwnership(mode);
}

bool MEventList::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    const int64_t countAt = stream->tell();
    const int32_t counted = count();
    if (!stream->writeInt32(counted))
        return false;
    int32_t written = 0;
    for (CmIDLink* link = getFirst(); link; link = link->getNext())
        if (archive.writeObject(link))
            ++written;
    if (written == counted)
        return true;
    // Readers take the count as it stands, so it must name what follows.
    const int64_t end = stream->tell();
    if (stream->seek(countAt, FEndianStream::kSeekSet) == countAt)
        (void)stream->writeInt32(written);
    (void)stream->seek(end, FEndianStream::kSeekSet);
    return false;
}

bool MEventList::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t n = 0;
    if (!stream || !stream->readInt32(n))
        return false;
    // Every object takes at least four bytes of input.
    if (n < 0 || n > archive.getBytesLeft() / 4) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // Nothing but this list holds what a file made: a plain list counts what it reads.
    if (ownership() == kPlain && isEmpty())
        (void)setOwnership(kCounted);
    for (int32_t i = 0; i < n; ++i) {
        auto object = archive.readObject(MEvent::kClassName);
        if (!object) {
            const int32_t error = archive.getError();
            if (error == FObjectArchiveBase::kNoError)
                continue; // a null entry, or a class of a newer program
            if (error == FObjectArchiveBase::kRecordError || error == FObjectArchiveBase::kObjectRefused) {
                archive.clearError();
                continue;
            }
            return false;
        }
        if (!adoptEvent(static_cast<MEvent*>(object.take())))
            return false;
    }
    return true;
}

bool MEventList::storeAttributes(FAttributes& attributes)
{
    for (CmIDLink* link = getFirst(); link; link = link->getNext())
        if (!attributes.addPlainListObject(kEventsKey, link))
            return false;
    return true;
}

bool MEventList::restoreAttributes(FAttributes& attributes)
{
    // As in the stream form: nothing but this list holds what a file made.
    if (ownership() == kPlain && isEmpty())
        (void)setOwnership(kCounted);
    // Entries of other classes are passed over, not taken for the end of the list.
    for (int32_t i = 0, n = attributes.getListCount(kEventsKey); i < n; ++i)
        if (auto object = attributes.getNextListObject(kEventsKey, MEvent::kClassName))
            (void)adoptEvent(static_cast<MEvent*>(object.take()));
    return true;
}
