#include "foundation/value/umenuvalue.h"

#include <algorithm>
#include <limits>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/value/fmenumodel.h"

CM_REGISTER_CLASS(UMenuValue, 0)

UMenuValue::UMenuValue(FMenuEntry* menu, bool tagMode) : UIntValue(0, 0), m_menu(menu), m_tagMode(tagMode)
{
    if (m_menu)
        m_menu->addReference();
    updateRange();
    m_value = m_min;
}

UMenuValue::UMenuValue(const UMenuValue& other) : UIntValue(other), m_menu(other.m_menu), m_tagMode(other.m_tagMode)
{
    if (m_menu)
        m_menu->addReference();
}

UMenuValue::~UMenuValue()
{
    if (m_menu)
        m_menu->releaseReference();
}

FMenuModel* UMenuValue::getModel() const
{
    return m_menu ? m_menu->getSubmodel() : nullptr;
}

void UMenuValue::updateRange()
{
    const FMenuModel* model = getModel();
    int32_t low = 0;
    int32_t high = 0;
    if (model && m_tagMode) {
        bool any = false;
        const int32_t leaves = model->leafCount();
        for (int32_t i = 0; i < leaves; ++i) {
            const FMenuEntry* leaf = model->leafAt(i);
            if (leaf->isSeparatorEntry())
                continue;
            low = any ? std::min(low, leaf->getTag()) : leaf->getTag();
            high = any ? std::max(high, leaf->getTag()) : leaf->getTag();
            any = true;
        }
    } else if (model) {
        high = std::max(model->leafCount() - 1, 0);
    }
    // Each bound drags the other along when it passes it, so the order does not matter.
    setMin(low);
    setMax(high);
}

FMenuEntry* UMenuValue::entryAt(int32_t value) const
{
    const FMenuModel* model = getModel();
    if (!model)
        return nullptr;
    return m_tagMode ? model->findByTag(value) : model->leafAt(value);
}

void UMenuValue::toString(Orvantide::String& text) const
{
    const FMenuEntry* entry = entryAt(m_value);
    if (!entry)
        text.assign("");
    else if (entry->isSeparatorEntry())
        text.assign(" - ");
    else
        text.assign(entry->getTitle().c_str());
}

void UMenuValue::stepOver(int32_t direction)
{
    const FMenuModel* model = getModel();
    if (!model)
        return;
    if (!m_tagMode) {
        for (int64_t next = int64_t(m_value) + direction; next >= m_min && next <= m_max; next += direction) {
            const FMenuEntry* leaf = model->leafAt(static_cast<int32_t>(next));
            if (leaf && !leaf->isSeparatorEntry()) {
                setValueAndSend(static_cast<int32_t>(next));
                return;
            }
        }
        return;
    }
    // Tags need not be consecutive: the nearest tag of a real item in that direction.
    bool found = false;
    int32_t best = 0;
    const int32_t leaves = model->leafCount();
    for (int32_t i = 0; i < leaves; ++i) {
        const FMenuEntry* leaf = model->leafAt(i);
        if (leaf->isSeparatorEntry())
            continue;
        const int32_t tag = leaf->getTag();
        const bool beyond = direction > 0 ? tag > m_value : tag < m_value;
        if (beyond && (!found || (direction > 0 ? tag < best : tag > best))) {
            best = tag;
            found = true;
        }
    }
    if (found)
        setValueAndSend(best);
}

void UMenuValue::decrement()
{
    stepOver(-1);
}

void UMenuValue::increment()
{
    stepOver(+1);
}
