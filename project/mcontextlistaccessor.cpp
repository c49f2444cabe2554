#include "project/mcontextlistaccessor.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmcontainer.h"
#include "project/mcontext.h"

CM_REGISTER_ABSTRACT_CLASS(MContextInfo, 0)
CM_REGISTER_ABSTRACT_CLASS(MContextListAccessor, 0)

namespace {
constexpr double kSearchBound = 1.0e34;
} // namespace

// --- MContextInfo

MContextInfo::MContextInfo(MContext* context, MLockMode mode) : m_context(context)
{
    if (!m_context)
        return;
    m_context->addReference();
    if (MDataNode* node = m_context->getNode())
        m_elements = node->newAccessor(mode).take();
}

MContextInfo::MContextInfo(const MContextInfo& other)
    : CmObject(other),
      m_context(other.m_context),
      m_elements(other.m_elements),
      m_start(other.m_start),
      m_valid(other.m_valid)
{
    if (m_context)
        m_context->addReference();
    if (m_elements)
        m_elements->addReference();
}

MContextInfo::~MContextInfo()
{
    // The accessor first: it gives back the lock, then the context lets go of its event.
    if (m_elements)
        m_elements->releaseReference();
    if (m_context)
        m_context->releaseReference();
}

void MContextInfo::refresh()
{
    MEvent* event = m_elements ? m_elements->current() : nullptr;
    m_valid = event && m_context;
    if (m_valid)
        m_start = m_context->getEventStartSeconds(event);
}

// --- MContextListAccessor

MContextListAccessor::MContextListAccessor(const CmContainer& contexts, MLockMode mode) : MAccessor(mode)
{
    m_entries.reserve(static_cast<size_t>(contexts.count()));
    auto iterator = contexts.newIterator();
    while (!iterator->isDone()) {
        CmObject* object = iterator->next();
        if (object && object->isA(MContext::kClassName))
            m_entries.push_back(new MContextInfo(static_cast<MContext*>(object), mode));
    }
    m_keys.assign(m_entries.size(), Key{0.0, false});
}

MContextListAccessor::MContextListAccessor(const MContextListAccessor& other)
    : MAccessor(other), m_current(other.m_current)
{
    m_entries.reserve(other.m_entries.size());
    for (MContextInfo* entry : other.m_entries)
        m_entries.push_back(new MContextInfo(*entry));
    m_keys = other.m_keys;
}

MContextListAccessor::~MContextListAccessor()
{
    for (MContextInfo* entry : m_entries)
        entry->releaseReference();
}

MContextInfo* MContextListAccessor::entryAt(int32_t index) const
{
    return index >= 0 && index < countEntries() ? m_entries[static_cast<size_t>(index)] : nullptr;
}

void MContextListAccessor::refreshEntry(size_t index)
{
    MContextInfo* entry = m_entries[index];
    entry->refresh();
    m_keys[index] = Key{entry->getStart(), entry->isValid()};
}

void MContextListAccessor::selectEarliest()
{
    if (m_keys.size() == 1) {
        m_current = 0;
        return;
    }
    // Without branches on the data: the winner changes unpredictably from step to step.
    double best = kSearchBound;
    int32_t found = -1;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const bool take = m_keys[i].valid & (m_keys[i].start < best);
        best = take ? m_keys[i].start : best;
        found = take ? static_cast<int32_t>(i) : found;
    }
    m_current = found;
}

void MContextListAccessor::selectLatest()
{
    if (m_keys.size() == 1) {
        m_current = 0;
        return;
    }
    double best = -kSearchBound;
    int32_t found = -1;
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const bool take = m_keys[i].valid & (m_keys[i].start > best);
        best = take ? m_keys[i].start : best;
        found = take ? static_cast<int32_t>(i) : found;
    }
    m_current = found;
}

void MContextListAccessor::first()
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (MAccessor* elements = m_entries[i]->getElements())
            elements->first();
        refreshEntry(i);
    }
    selectEarliest();
}

void MContextListAccessor::last()
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (MAccessor* elements = m_entries[i]->getElements())
            elements->last();
        refreshEntry(i);
    }
    selectLatest();
}

bool MContextListAccessor::isDone()
{
    for (MContextInfo* entry : m_entries)
        if (MAccessor* elements = entry->getElements(); elements && !elements->isDone())
            return false;
    return true;
}

MEvent* MContextListAccessor::current()
{
    MContextInfo* entry = entryAt(m_current);
    return entry && entry->getElements() ? entry->getElements()->current() : nullptr;
}

MEvent* MContextListAccessor::next()
{
    MEvent* answer = current();
    if (m_current < 0)
        return answer;
    const auto here = static_cast<size_t>(m_current);
    if (m_keys[here].valid && m_keys.size() > 1) {
        // Entries left behind the current start (after a seek) catch up first.
        const double start = m_keys[here].start;
        for (size_t i = 0; i < m_keys.size(); ++i) {
            if (i == here || !m_keys[i].valid || !(m_keys[i].start < start))
                continue;
            MAccessor* elements = m_entries[i]->getElements();
            while (elements && m_keys[i].valid && m_keys[i].start < start && !elements->isDone()) {
                (void)elements->next();
                refreshEntry(i);
            }
        }
    }
    if (MAccessor* elements = m_entries[here]->getElements()) {
        (void)elements->next();
        refreshEntry(here);
    }
    selectEarliest();
    return answer;
}

MEvent* MContextListAccessor::previous()
{
    MEvent* answer = current();
    if (m_current < 0)
        return answer;
    const auto here = static_cast<size_t>(m_current);
    if (m_keys[here].valid && m_keys.size() > 1) {
        const double start = m_keys[here].start;
        for (size_t i = 0; i < m_keys.size(); ++i) {
            if (i == here || !m_keys[i].valid || !(m_keys[i].start > start))
                continue;
            MAccessor* elements = m_entries[i]->getElements();
            while (elements && m_keys[i].valid && m_keys[i].start > start && !elements->isDone()) {
                (void)elements->previous();
                refreshEntry(i);
            }
        }
    }
    if (MAccessor* elements = m_entries[here]->getElements()) {
        (void)elements->previous();
        refreshEntry(here);
    }
    selectLatest();
    return answer;
}

void MContextListAccessor::seekTime(double seconds)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        MContextInfo* entry = m_entries[i];
        if (MAccessor* elements = entry->getElements())
            elements->seekTime(entry->getContext()->fromSeconds(seconds));
        refreshEntry(i);
    }
    double best = -kSearchBound;
    int32_t found = -1;
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i].valid && m_keys[i].start <= seconds && m_keys[i].start > best) {
            best = m_keys[i].start;
            found = static_cast<int32_t>(i);
        }
    m_current = found;
    if (m_current < 0)
        selectEarliest();
}

void MContextListAccessor::seekEvent(MEvent* event, MContext* context)
{
    if (!event || !context)
        return;
    const double seconds = context->getEventStartSeconds(event);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        MContextInfo* entry = m_entries[i];
        MAccessor* elements = entry->getElements();
        if (entry->getContext() == context) {
            if (elements)
                elements->seek(event);
            m_current = static_cast<int32_t>(i);
        } else if (elements) {
            elements->seekTime(entry->getContext()->fromSeconds(seconds));
        }
        refreshEntry(i);
    }
}

int32_t MContextListAccessor::count()
{
    int32_t total = 0;
    for (MContextInfo* entry : m_entries)
        if (MAccessor* elements = entry->getElements())
            total += elements->count();
    return total;
}

void MContextListAccessor::setFilter(MEventFilter* filter)
{
    for (MContextInfo* entry : m_entries)
        if (MAccessor* elements = entry->getElements())
            elements->setFilter(filter);
    m_filter = filter;
    first();
}

MContext* MContextListAccessor::currentContext() const
{
    MContextInfo* entry = entryAt(m_current);
    return entry ? entry->getContext() : nullptr;
}
