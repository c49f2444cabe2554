#include "studio/devices/pflattransformer.h"

#include <cmath>
#include <limits>

#include "studio/devices/pevent.h"

namespace {

// A segment the flattener can order and measure: finite start and length, and something to play.
bool isUsable(const PEvent& segment)
{
    const double time = segment.getTime();
    const double length = segment.getLength();
    return std::isfinite(time) && std::isfinite(length) && length > 0.0 && std::isfinite(time + length);
}

} // namespace

PFlatTransformer::PFlatTransformer(Source* source) : m_source(source) {}

PFlatTransformer::~PFlatTransformer() = default;

void PFlatTransformer::reset()
{
    m_queue.removeAll();
    m_lookAhead = {};
    m_flattenedUntil = kInitialTime;
    m_nextSequence = 0;
    m_stopped = false;
}

bool PFlatTransformer::pullOne()
{
    while (m_source) {
        Orvantide::IPtr<PEvent> segment = m_source->next();
        if (!segment)
            return false;
        // Another list's member cannot join the queue, and must not be renumbered under its owner.
        if (segment->getList() || !isUsable(*segment))
            continue;
        segment->setSequence(m_nextSequence);
        // Past the last number every later segment shares it; ties go to the later one anyway.
        if (m_nextSequence < std::numeric_limits<int32_t>::max())
            ++m_nextSequence;
        if (!m_queue.insertByTime(segment.get()))
            continue;
        m_lookAhead = segment;
        return true;
    }
    return false;
}

void PFlatTransformer::fill(int32_t n)
{
    while (m_queue.count() < n && pullOne()) {
    }
}

Orvantide::IPtr<PEvent> PFlatTransformer::takeFirst()
{
    // The queue holds only segments this flattener put there.
    auto first = Orvantide::IPtr<PEvent>::adopt(static_cast<PEvent*>(m_queue.removeFirst()));
    if (first && first.get() == m_lookAhead.get())
        (void)pullOne();
    return first;
}

void PFlatTransformer::insert(const Orvantide::IPtr<PEvent>& segment)
{
    fill(1);
    while (m_lookAhead && m_lookAhead->getTime() < segment->getTime()) {
        if (!pullOne())
            break;
    }
    (void)m_queue.insertByTime(segment.get());
}

int32_t PFlatTransformer::compare(const PEvent& a, const PEvent& b)
{
    const double aEnd = a.getEnd();
    if (b.getTime() >= aEnd)
        return 0;
    int32_t result = 1;
    if (aEnd > b.getEnd())
        result |= 4;
    const bool bWins = b.getPriority() > a.getPriority() ||
                       (b.getPriority() == a.getPriority() && b.getSequence() >= a.getSequence());
    if (bWins)
        result |= 2;
    return result;
}

Orvantide::IPtr<PEvent> PFlatTransformer::emit(const PEvent& a, double end)
{
    if (!(m_flattenedUntil < end))
        return {};
    Orvantide::IPtr<PEvent> out = createEvent(a);
    if (!out) {
        m_stopped = true;
        return {};
    }
    out->setTime(a.getTime());
    out->setOffset(a.getOffset());
    out->setStream(a.getStream());
    out->setEnd(end);
    if (out->getTime() < m_flattenedUntil)
        out->trimStart(m_flattenedUntil - out->getTime());
    m_flattenedUntil = end;
    if (out->getLength() > 0.0)
        return out;
    return {};
}

Orvantide::IPtr<PEvent> PFlatTransformer::copySegment(const PEvent& a)
{
    CmObject* copy = a.clone();
    if (PEvent* event = castTo<PEvent>(copy))
        return Orvantide::IPtr<PEvent>::adopt(event);
    if (copy)
        copy->releaseReference();
    // A class that cannot copy itself: a new segment of its kind takes every member over.
    Orvantide::IPtr<PEvent> event = createEvent(a);
    if (!event)
        return {};
    event->setTime(a.getTime());
    event->setLength(a.getLength());
    event->setOffset(a.getOffset());
    event->setStream(a.getStream());
    event->setPriority(a.getPriority());
    event->setSequence(a.getSequence());
    event->setFlags(a.getFlags());
    event->setSourceObject(a.getSourceObject());
    return event;
}

Orvantide::IPtr<PEvent> PFlatTransformer::next()
{
    while (!m_stopped) {
        fill(2);
        Orvantide::IPtr<PEvent> a = takeFirst();
        if (!a)
            return {};
        int32_t fillCount = 3;
        double emitEnd = a->getEnd();
        bool dropped = false;
        PEvent* b = m_queue.firstEvent();
        while (b) {
            const int32_t relation = compare(*a, *b);
            if (relation == 0)
                break; // later segments start even later
            if (relation & 2) {
                if (relation & 4) {
                    Orvantide::IPtr<PEvent> rest = copySegment(*a);
                    if (rest) {
                        rest->trimStart(b->getEnd() - rest->getTime());
                        if (rest->getLength() > 0.0)
                            insert(rest);
                    }
                }
                if (a->getTime() < b->getTime())
                    emitEnd = b->getTime();
                else
                    dropped = true;
                break;
            }
            fill(fillCount);
            auto* successor = static_cast<PEvent*>(b->getNext());
            auto held = Orvantide::IPtr<PEvent>::share(b);
            (void)m_queue.removeLink(b);
            bool reinserted = false;
            if ((relation & 4) == 0) {
                held->trimStart(a->getEnd() - held->getTime());
                if (held->getLength() > 0.0) {
                    insert(held);
                    reinserted = held->getList() != nullptr;
                    ++fillCount;
                }
            }
            b = reinserted && (!successor || held->getTime() < successor->getTime()) ? held.get() : successor;
        }
        if (dropped)
            continue;
        Orvantide::IPtr<PEvent> out = emit(*a, emitEnd);
        if (out)
            return out;
    }
    return {};
}
