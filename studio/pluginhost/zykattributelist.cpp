#include "studio/pluginhost/zykattributelist.h"

#include "foundation/object/cmclassinfo.h"

#include "foundation/archive/fstringidattribute.h"
#include "studio/pluginhost/zyktext.h"

using namespace Orvantide;

CM_CLASS_WITHOUT_RECORD(ZykAttributeList)

tresult ZykAttributeList::queryInterface(const TUID iid, void** obj)
{
    if (obj && sameIid(iid, Zyk::IAttributeList::iid)) {
        addRef();
        *obj = static_cast<Zyk::IAttributeList*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

tresult ZykAttributeList::setInt(const char* name, int64_t value)
{
    return zykNameUsable(name) && m_attributes.setInt64(name, value) ? kResultOk : kResultFalse;
}

tresult ZykAttributeList::getInt(const char* name, int64_t* value)
{
    const FStringIDAttribute* entry = zykNameUsable(name) ? m_attributes.findValueNamed(name) : nullptr;
    if (value)
        *value = entry && entry->getKind() == FAttributeValue::kInteger ? entry->getInt64() : 0;
    return entry ? kResultOk : kResultFalse;
}

tresult ZykAttributeList::setFloat(const char* name, double value)
{
    return zykNameUsable(name) && m_attributes.setDouble(name, value) ? kResultOk : kResultFalse;
}

tresult ZykAttributeList::getFloat(const char* name, double* value)
{
    const FStringIDAttribute* entry = zykNameUsable(name) ? m_attributes.findValueNamed(name) : nullptr;
    if (value)
        *value = entry && entry->getKind() == FAttributeValue::kDouble ? entry->getDouble() : 0.0;
    return entry ? kResultOk : kResultFalse;
}

tresult ZykAttributeList::setString(const char* name, const char16_t* text)
{
    if (!zykNameUsable(name))
        return kResultFalse;
    // Through the code page, not the low byte: "€" stays "€".
    const std::string narrow = zykTextToString(text, size_t(-1));
    return m_attributes.setText(name, narrow.c_str()) ? kResultOk : kResultFalse;
}

tresult ZykAttributeList::getString(const char* name, char16_t* text, uint32_t size)
{
    if (!text || size == 0)
        return kResultFalse;
    const char* stored = zykNameUsable(name) ? m_attributes.getText(name) : nullptr;
    const FStringIDAttribute* entry = stored ? m_attributes.findValueNamed(name) : nullptr;
    if (!entry || entry->getKind() != FAttributeValue::kText)
        stored = "";
    const int32_t room = size > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(size);
    zykStringToText(stored, text, room);
    return kResultOk;
}

tresult ZykAttributeList::setBinary(const char* name, const void* data, uint32_t size)
{
    if (!zykNameUsable(name) || size > uint32_t(INT32_MAX) || (!data && size > 0))
        return kResultFalse;
    return m_attributes.setBinary(name, data, int32_t(size)) ? kResultOk : kResultFalse;
}

tresult ZykAttributeList::getBinary(const char* name, const void** data, uint32_t* size)
{
    const void* bytes = zykNameUsable(name) ? m_attributes.getBinaryPointer(name) : nullptr;
    const int32_t count = bytes ? m_attributes.getBinarySize(name) : 0;
    if (data)
        *data = count > 0 ? bytes : nullptr;
    if (size)
        *size = count > 0 ? uint32_t(count) : 0;
    return bytes && count > 0 ? kResultOk : kResultFalse;
}

void ZykAttributeList::copyFrom(const FAttributes& meta)
{
    for (int32_t i = 0; i < meta.countValues(); ++i) {
        const FStringIDAttribute* entry = meta.valueAt(i);
        if (!entry || entry->getKey().isEmpty() || (entry->getFlags() & 0x20) != 0)
            continue;
        const char* name = entry->getKey().getText();
        switch (entry->getKind()) {
        case FAttributeValue::kInteger:
            m_attributes.setInt64(name, entry->getInt64());
            break;
        case FAttributeValue::kDouble:
            m_attributes.setDouble(name, entry->getDouble());
            break;
        case FAttributeValue::kText:
            m_attributes.setText(name, entry->getText() ? entry->getText() : "");
            break;
        default:
            break; // objects and interfaces stay behind
        }
    }
}
