#include "foundation/settings/fdefaults.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributevalue.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/archive/fstringidattribute.h"
#include "foundation/archive/fstringidattributelist.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FDefaults, 1)
CM_REGISTER_PERSISTENT(FDefaults)

namespace {

constexpr const char* kGroup = "Group";
constexpr const char* kVersion = "Version";
constexpr const char* kValues = "Values";
constexpr int32_t kOwned = 1;
constexpr int32_t kCounted = 2;

} // namespace

FDefaults::FDefaults(const char* name, int32_t version) : m_name(name), m_version(version) {}

FDefaults::FDefaults(const FDefaults& other)
    : CmObject(other), m_name(other.m_name), m_version(other.m_version)
{
    if (other.m_values)
        m_values = std::make_unique<FStringIDAttributeList>(*other.m_values);
}

FDefaults::~FDefaults() = default;

FStringIDAttributeList& FDefaults::values()
{
    if (!m_values)
        m_values = std::make_unique<FStringIDAttributeList>();
    return *m_values;
}

bool FDefaults::contains(const char* name) const
{
    return m_values && m_values->hasKey(name);
}

bool FDefaults::setInt(const char* name, int32_t value)
{
    return values().setInt64(name, value);
}

bool FDefaults::setInt64(const char* name, int64_t value)
{
    return values().setInt64(name, value);
}

bool FDefaults::initInt(const char* name, int32_t value)
{
    return !contains(name) && setInt(name, value);
}

bool FDefaults::initInt64(const char* name, int64_t value)
{
    return !contains(name) && setInt64(name, value);
}

int32_t FDefaults::getInt(const char* name) const
{
    int32_t value = 0;
    return tryGetInt(name, value) ? value : 0;
}

int64_t FDefaults::getInt64(const char* name) const
{
    int64_t value = 0;
    return tryGetInt64(name, value) ? value : 0;
}

bool FDefaults::tryGetInt(const char* name, int32_t& value) const
{
    int64_t wide = 0;
    if (!tryGetInt64(name, wide))
        return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
    return true;
}

bool FDefaults::tryGetInt64(const char* name, int64_t& value) const
{
    return m_values && m_values->getInt64(name, value);
}

bool FDefaults::setFloat(const char* name, double value)
{
    return values().setDouble(name, value);
}

bool FDefaults::initFloat(const char* name, double value)
{
    return !contains(name) && setFloat(name, value);
}

double FDefaults::getFloat(const char* name) const
{
    double value = 0.0;
    return tryGetFloat(name, value) ? value : 0.0;
}

bool FDefaults::tryGetFloat(const char* name, double& value) const
{
    return m_values && m_values->getDouble(name, value);
}

bool FDefaults::setString(const char* name, const char* text)
{
    return values().setText(name, text ? text : "");
}

bool FDefaults::initString(const char* name, const char* text)
{
    return !contains(name) && setString(name, text);
}

const char* FDefaults::getString(const char* name) const
{
    return m_values ? m_values->getText(name) : nullptr;
}

bool FDefaults::setObject(const char* name, Orvantide::IPtr<CmObject> object)
{
    if (!object) {
        (void)remove(name);
        return true;
    }
    return values().setObject(name, object.take(), kOwned);
}

bool FDefaults::setInterface(const char* name, Orvantide::FUnknown* object)
{
    if (!object) {
        (void)remove(name);
        return true;
    }
    return values().setInterface(name, object, kCounted);
}

CmObject* FDefaults::getObject(const char* name, const char* className) const
{
    return m_values ? m_values->getObject(name, className) : nullptr;
}

Orvantide::FUnknown* FDefaults::getUnknown(const char* name) const
{
    const FStringIDAttribute* value = m_values ? m_values->find(name) : nullptr;
    if (!value)
        return nullptr;
    if (CmObject* object = value->getObject())
        return object;
    return value->getInterface();
}

bool FDefaults::remove(const char* name)
{
    return m_values && m_values->remove(name);
}

bool FDefaults::isEmpty() const
{
    return !m_values || m_values->isEmpty();
}

bool FDefaults::isEqual(const CmObject* other) const
{
    return compare(other) == 0;
}

int32_t FDefaults::compare(const CmObject* other) const
{
    const auto* set = castTo<FDefaults>(const_cast<CmObject*>(other));
    if (!set)
        return CmObject::compare(other);
    return m_name.compareString(set->m_name, Orvantide::kCompareIgnoreCase);
}

bool FDefaults::storeAttributes(FAttributes& attributes)
{
    attributes.setString(kGroup, m_name);
    if (m_version != 0)
        attributes.setInt64(kVersion, m_version);
    // Texts and objects are referred to, not copied: the archive is written before the set changes.
    return m_values ? attributes.storeIdAttributes(*m_values, kValues) : true;
}

bool FDefaults::restoreAttributes(FAttributes& attributes)
{
    Orvantide::String name;
    if (attributes.getString(kGroup, name))
        m_name = name;
    int32_t version = 0;
    if (attributes.getInt32(kVersion, version))
        m_version = version;
    if (attributes.getAttributes(kValues))
        (void)attributes.restoreIdAttributes(values(), kValues);
    return true;
}
