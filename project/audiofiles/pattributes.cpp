#include "project/audiofiles/pattributes.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"

namespace OvMedia {

const Orvantide::TUID IAttributes::iid = {0x5E, 0x2A, 0x91, 0x0C, 0x4B, 0x73, 0x4D, 0x1E,
                                          0x9A, 0x60, 0x21, 0xC4, 0x7D, 0x38, 0xB5, 0x02};

static CmClassInfo s_pattributesClassInfo("OvMedia::PAttributes", CmObject::ownClassInfo(),
                                          &cmCreate<PAttributes>, static_cast<uint16_t>(sizeof(PAttributes)),
                                          0);
const CmClassInfo* PAttributes::ownClassInfo()
{
    return &s_pattributesClassInfo;
}

static CmClassInfo s_pattributeListClassInfo("OvMedia::PAttributeList", CmObject::ownClassInfo(),
                                             &cmCreate<PAttributeList>,
                                             static_cast<uint16_t>(sizeof(PAttributeList)), 0);
const CmClassInfo* PAttributeList::ownClassInfo()
{
    return &s_pattributeListClassInfo;
}

PAttributeList::PAttributeList(const PAttributeList& other) : CmObject(other)
{
    for (const auto& set : other.m_sets)
        m_sets.push_back(Orvantide::IPtr<PAttributes>::adopt(new PAttributes(*set)));
}

PAttributes::PAttributes(const PAttributes& other)
    : CmObject(other), IAttributes(), m_entries(other.m_entries)
{
}

PAttributes& PAttributes::operator=(const PAttributes& other)
{
    if (this != &other)
        m_entries = other.m_entries;
    return *this;
}

Orvantide::tresult PAttributes::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, static_cast<CmObject*>(this),
                                  {{IAttributes::iid, static_cast<IAttributes*>(this)}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

PAttributes::Entry* PAttributes::find(const char* name)
{
    if (!name)
        return nullptr;
    for (auto& entry : m_entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

bool PAttributes::hasAttribute(const char* name)
{
    const Entry* entry = find(name);
    return entry && !(entry->flags & kRemoved);
}

Orvantide::tresult PAttributes::getAttribute(const char* name, AttributeVariant& value)
{
    const Entry* entry = find(name);
    if (!entry || (entry->flags & kRemoved))
        return Orvantide::kResultFalse;
    value = entry->value;
    return Orvantide::kResultOk;
}

Orvantide::tresult PAttributes::setAttribute(const char* name, const AttributeVariant& value, int32_t flags)
{
    if (!name || !*name)
        return Orvantide::kResultFalse;
    const uint16_t type = value.getType() & ~AttributeVariant::kOwned;
    const bool empty = type == 0 || (type == AttributeVariant::kObject && !value.getObject());
    Entry* entry = find(name);
    if (empty) {
        if (entry)
            m_entries.erase(m_entries.begin() + (entry - m_entries.data()));
        return Orvantide::kResultOk;
    }
    if (entry) {
        entry->value = value;
        entry->flags &= ~kRemoved;
        return Orvantide::kResultOk;
    }
    m_entries.push_back(Entry{name, value, flags});
    return Orvantide::kResultOk;
}

Orvantide::tresult PAttributes::removeAttribute(const char* name)
{
    Entry* entry = find(name);
    if (!entry)
        return Orvantide::kResultFalse;
    entry->flags |= kRemoved;
    return Orvantide::kResultOk;
}

const char* PAttributes::nameAt(int32_t index)
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].name.c_str();
}

const char* PAttributes::getAt(int32_t index, int32_t& flags, AttributeVariant& value)
{
    if (index < 0 || index >= count())
        return nullptr;
    const Entry& entry = m_entries[static_cast<size_t>(index)];
    flags = entry.flags;
    value = entry.value;
    return entry.name.c_str();
}

Orvantide::tresult PAttributes::getFlags(const char* name, int32_t& flags)
{
    const Entry* entry = find(name);
    if (!entry)
        return Orvantide::kResultFalse;
    flags = entry->flags;
    return Orvantide::kResultOk;
}

Orvantide::tresult PAttributes::setFlags(const char* name, int32_t flags)
{
    Entry* entry = find(name);
    if (!entry)
        return Orvantide::kResultFalse;
    entry->flags = flags;
    return Orvantide::kResultOk;
}

namespace {

// An object value for another file: a foundation object is cloned, anything else shared.
AttributeVariant copiedValue(const AttributeVariant& value)
{
    AttributeVariant out(value);
    Orvantide::FUnknown* object = value.getObject();
    if (!object)
        return out;
    if (CmObject* cm = cmObjectOf(object)) {
        if (CmObject* copy = cm->clone()) {
            out.setOwnedObject(copy);
            copy->release();
        }
    }
    return out;
}

} // namespace

bool PAttributes::copyAttribute(IAttributes& source, const char* name)
{
    AttributeVariant value;
    int32_t flags = 0;
    if (source.getAttribute(name, value) != Orvantide::kResultOk)
        return false;
    (void)source.getFlags(name, flags);
    setAttribute(name, copiedValue(value), flags & ~kRemoved);
    return true;
}

void PAttributes::copyAll(IAttributes& source, bool skipPartial)
{
    const int32_t n = source.count();
    for (int32_t i = 0; i < n; ++i) {
        int32_t flags = 0;
        AttributeVariant value;
        const char* name = source.getAt(i, flags, value);
        if (!name || (flags & kRemoved) || (skipPartial && (flags & kPartial)))
            continue;
        const std::string copyName(name);
        setAttribute(copyName.c_str(), copiedValue(value), flags);
    }
}

void PAttributes::setInt(const char* name, int64_t value, int32_t flags)
{
    AttributeVariant v;
    v.setInt(value);
    setAttribute(name, v, flags);
}

void PAttributes::setFloat(const char* name, double value, int32_t flags)
{
    AttributeVariant v;
    v.setFloat(value);
    setAttribute(name, v, flags);
}

void PAttributes::setString(const char* name, const char* text, int32_t flags)
{
    AttributeVariant v;
    v.setOwnedString(text);
    setAttribute(name, v, flags);
}

void PAttributes::setObject(const char* name, Orvantide::FUnknown* object, int32_t flags)
{
    AttributeVariant v;
    v.setOwnedObject(object);
    setAttribute(name, v, flags);
}

bool PAttributes::findInt(const char* name, int64_t& value)
{
    const Entry* entry = find(name);
    if (!entry || (entry->flags & kRemoved) || !(entry->value.getType() & AttributeVariant::kInteger))
        return false;
    value = entry->value.getInt();
    return true;
}

bool PAttributes::findFloat(const char* name, double& value)
{
    const Entry* entry = find(name);
    if (!entry || (entry->flags & kRemoved) || !(entry->value.getType() & AttributeVariant::kFloat))
        return false;
    value = entry->value.getFloat();
    return true;
}

const char* PAttributes::findString(const char* name)
{
    const Entry* entry = find(name);
    if (!entry || (entry->flags & kRemoved))
        return nullptr;
    return entry->value.getString();
}

Orvantide::FUnknown* PAttributes::findObject(const char* name)
{
    const Entry* entry = find(name);
    if (!entry || (entry->flags & kRemoved))
        return nullptr;
    return entry->value.getObject();
}

} // namespace OvMedia
