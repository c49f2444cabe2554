#include "foundation/value/urecentstringlistvalue.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(URecentStringListValue, 0)
CM_REGISTER_PERSISTENT(URecentStringListValue)

URecentStringListValue::URecentStringListValue(int32_t maxRecent) : m_maxRecent(maxRecent) {}

void URecentStringListValue::setMaxRecent(int32_t n)
{
    const int32_t kept = n < 0 ? 0 : n;
    while (countItems() > kept)
        (void)removeItemAt(countItems() - 1);
    m_maxRecent = n;
}

void URecentStringListValue::addItem(const char* text)
{
    const int32_t present = indexOfText(text);
    if (present >= 0)
        (void)removeItemAt(present);
    if (countItems() > 0 && countItems() >= m_maxRecent)
        (void)removeItemAt(countItems() - 1);
    (void)insertItemAt(0, text);
}

bool URecentStringListValue::storeAttributes(FAttributes& attributes)
{
    (void)UStringListValue::storeAttributes(attributes);
    attributes.setInt64("Max Recent", m_maxRecent);
    return true;
}

bool URecentStringListValue::restoreAttributes(FAttributes& attributes)
{
    (void)UStringListValue::restoreAttributes(attributes);
    int32_t maxRecent = 0;
    if (attributes.getInt32("Max Recent", maxRecent))
        m_maxRecent = maxRecent;
    return true;
}
