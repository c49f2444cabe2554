#include "midi/events/ppendingnotesmonitor.h"

#include "midi/events/pmidievent.h"
#include "studio/ports/pport.h"

void PPendingNotesMonitor::trackNote(const PEvent* event)
{
    const auto* midi = castTo<PMidiEvent>(const_cast<PEvent*>(event));
    if (!midi || (midi->getFlags() & PMidiEvent::kNoteWithLength) == 0)
        return;
    const int32_t key = midi->getData1();
    const int32_t channel = midi->getChannel();
    // Data bytes from outside can exceed the table; such an event is no note.
    if (key < 0 || key > 127 || channel < 0 || channel > 15)
        return;
    uint8_t& count = m_counts[static_cast<size_t>(channel * 128 + key)];
    const bool noteOn = midi->getType() == PMidiEvent::kNoteOn && midi->getData2() != 0;
    const bool noteOff = midi->getType() == PMidiEvent::kNoteOff ||
                         (midi->getType() == PMidiEvent::kNoteOn && midi->getData2() == 0);
    if (noteOn && count < 255)
        ++count;
    else if (noteOff && count >= 1)
        --count;
}

void PPendingNotesMonitor::appendNoteOffs(std::vector<Orvantide::IPtr<PMidiEvent>>& list)
{
    for (int32_t i = 0; i < 16 * 128; ++i) {
        uint8_t& count = m_counts[static_cast<size_t>(i)];
        while (count > 0) {
            auto off = Orvantide::IPtr<PMidiEvent>::adopt(new PMidiEvent(PMidiEvent::kNoteOn + i / 128, i % 128, 0));
            off->setFlags(static_cast<uint16_t>(off->getFlags() | PMidiEvent::kNoteWithLength));
            off->setTime(-1.0);
            list.push_back(std::move(off));
            --count;
        }
    }
}

void PPendingNotesMonitor::flushTo(PPort* port)
{
    std::vector<Orvantide::IPtr<PMidiEvent>> offs;
    appendNoteOffs(offs);
    if (!port)
        return;
    const bool direct = port->hasFlag(PPort::kDeviceInput);
    for (const auto& off : offs) {
        if (direct)
            (void)port->sendDirect(off.get());
        else
            port->sendEvent(off.get());
    }
}

int32_t PPendingNotesMonitor::pendingCount(int32_t channel, int32_t key) const
{
    if (channel < 0 || channel > 15 || key < 0 || key > 127)
        return 0;
    return m_counts[static_cast<size_t>(channel * 128 + key)];
}

int32_t PPendingNotesMonitor::indexOfEqual(const TransformedNote& note) const
{
    for (size_t i = 0; i < m_transformedNotes.size(); ++i) {
        if (m_transformedNotes[i].isEqual(note))
            return static_cast<int32_t>(i);
    }
    return -1;
}

const PPendingNotesMonitor::TransformedNote* PPendingNotesMonitor::findEqual(const TransformedNote& note) const
{
    const int32_t index = indexOfEqual(note);
    return index >= 0 ? &m_transformedNotes[static_cast<size_t>(index)] : nullptr;
}

int32_t PPendingNotesMonitor::countEqual(const TransformedNote& note) const
{
    int32_t count = 0;
    for (const TransformedNote& stored : m_transformedNotes)
        count += stored.isEqual(note) ? 1 : 0;
    return count;
}

bool PPendingNotesMonitor::removeTransformedAt(int32_t index)
{
    if (index < 0 || index >= transformedCount())
        return false;
    m_transformedNotes.erase(m_transformedNotes.begin() + index);
    return true;
}
