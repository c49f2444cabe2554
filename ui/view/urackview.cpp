#include "ui/view/urackview.h"

#include <algorithm>

#include "foundation/archive/fattributes.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmbitset.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/view/uexpandview.h"

CM_CLASS_WITHOUT_RECORD(URackView)

URackView::URackView(const URect& frame, UValue* value) : URowColumn(frame, 2), m_value(value)
{
    setStoreState();
    if (m_value)
        m_value->addReference();
}

URackView::URackView(const URackView& other) : URowColumn(other), m_value(other.m_value)
{
    // The copy has no subviews yet, so it has no sections either.
    if (m_value)
        m_value->addReference();
}

URackView::~URackView()
{
    m_sections.clear();
    if (m_value)
        m_value->releaseReference();
}

void URackView::setStoreState()
{
    // setAutosizeFlags keeps the bits outside the edge mask and adds whatever else it is given.
    setAutosizeFlags(static_cast<int16_t>(getAutosizeFlags() | UView::kStoreState));
}

bool URackView::addView(UView* view)
{
    if (!URowColumn::addView(view))
        return false;
    if (view->isA(UExpandView::kClassName)) {
        auto* section = static_cast<UExpandView*>(view);
        if (std::find(m_sections.begin(), m_sections.end(), section) == m_sections.end())
            m_sections.push_back(section);
    }
    return true;
}

bool URackView::removeView(UView* view)
{
    if (!URowColumn::removeView(view))
        return false;
    std::erase(m_sections, static_cast<UExpandView*>(view));
    return true;
}

int32_t URackView::openSectionIndex() const
{
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i]->isExpanded())
            return static_cast<int32_t>(i);
    return -1;
}

void URackView::openOnly(int32_t index)
{
    if (index >= 0 && index < static_cast<int32_t>(m_sections.size()))
        openSection(m_sections[static_cast<size_t>(index)], true);
}

void URackView::openSection(UExpandView* section, bool open)
{
    if (!section)
        return;
    if (!open) {
        (void)section->setExpanded(false);
        return;
    }
    // Close the others first, so that the rack never grows by two sections at once.
    const std::vector<UExpandView*> sections = m_sections;
    for (UExpandView* other : sections)
        if (other != section)
            (void)other->setExpanded(false);
    (void)section->setExpanded(true);
}

void URackView::setAllOpen(bool open)
{
    const std::vector<UExpandView*> sections = m_sections;
    for (UExpandView* section : sections)
        (void)section->setExpanded(open);
}

void URackView::openNext()
{
    if (m_sections.empty())
        return;
    const int32_t open = openSectionIndex();
    const auto count = static_cast<int32_t>(m_sections.size());
    openOnly(open < 0 ? 0 : (open + 1) % count);
}

void URackView::openPrevious()
{
    if (m_sections.empty())
        return;
    const int32_t open = openSectionIndex();
    const auto count = static_cast<int32_t>(m_sections.size());
    openOnly(open < 0 ? count - 1 : (open + count - 1) % count);
}

UExpandView* URackView::findSection(const char* name) const
{
    if (!name)
        return nullptr;
    for (UExpandView* section : m_sections)
        if (section->getName() == name)
            return section;
    return nullptr;
}

bool URackView::setSectionOpen(const char* name, bool open, bool exclusive)
{
    UExpandView* section = findSection(name);
    if (!section)
        return false;
    if (exclusive)
        openSection(section, open);
    else
        (void)section->setExpanded(open);
    return true;
}

bool URackView::isSectionOpen(const char* name) const
{
    const UExpandView* section = findSection(name);
    return section && section->isExpanded();
}

void URackView::openByBits(const CmBitSet& bits)
{
    const std::vector<UExpandView*> sections = m_sections;
    for (size_t i = 0; i < sections.size(); ++i)
        (void)sections[i]->setExpanded(bits.test(static_cast<int32_t>(i)));
}

void URackView::openFirstSection()
{
    if (!m_sections.empty())
        openSection(m_sections.front(), true);
}

bool URackView::storeAttributes(FAttributes& attributes)
{
    for (const UExpandView* section : m_sections)
        (void)attributes.setInt64(section->getName().c_str(), section->isExpanded() ? 1 : 0);
    return true;
}

bool URackView::restoreAttributes(FAttributes& attributes)
{
    const std::vector<UExpandView*> sections = m_sections;
    for (UExpandView* section : sections) {
        int64_t open = 0;
        const bool found = attributes.getInt64(section->getName().c_str(), open);
        (void)section->setExpanded(found && open > 0);
    }
    return true;
}

int32_t URackView::notify(FMessage& message)
{
    if (message.hasName("UExpandViewAware"))
        return 1;
    if (message.hasName("expandStateChanged")) {
        if (m_value)
            m_value->setValueAndSend(0);
        return 1;
    }
    return 0;
}
