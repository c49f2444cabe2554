#include "project/audio/maudioplaybackiterator.h"

#include "foundation/object/cmclassinfo.h"
#include "studio/devices/pevent.h"

using Orvantide::IPtr;

CM_REGISTER_CLASS(MAudioPlaybackIterator, 0)

MAudioPlaybackIterator::MAudioPlaybackIterator(const MAudioPlaybackIterator& other) : CmObject(other)
{
    for (auto* link = other.m_segments.firstEvent(); link; link = static_cast<PEvent*>(link->getNext())) {
        CmObject* copy = link->clone();
        auto segment = IPtr<PEvent>::adopt(castTo<PEvent>(copy));
        if (!segment) {
            if (copy)
                copy->releaseReference();
            continue;
        }
        (void)m_segments.insertByTime(segment.get());
        if (link == other.m_current)
            m_current = segment.get();
    }
}

MAudioPlaybackIterator::~MAudioPlaybackIterator()
{
    m_current = nullptr;
    m_segments.removeAll();
}

Orvantide::IPlaybackObject* MAudioPlaybackIterator::next()
{
    PEvent* current = m_current;
    if (!current)
        return nullptr;
    m_current = static_cast<PEvent*>(current->getNext());
    return current->playback();
}

void MAudioPlaybackIterator::reset()
{
    m_current = m_segments.firstEvent();
}

Orvantide::IPlaybackObject* MAudioPlaybackIterator::findSegment(double time) const
{
    for (auto* link = m_segments.firstEvent(); link; link = static_cast<PEvent*>(link->getNext()))
        if (link->getEnd() >= time)
            return link->playback();
    return nullptr;
}
