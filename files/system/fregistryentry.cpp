#include "files/system/fregistryentry.h"

#include "files/path/fpath.h"
#include "files/system/fregistry.h"
#include "files/system/fregistrybackup.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(FRegistryEntry, 0)

FRegistryEntry::FRegistryEntry() = default;

FRegistryEntry::FRegistryEntry(int32_t root, FPath* path, const char* text)
    : m_root(root), m_path(Orvantide::IPtr<FPath>::share(path)), m_text(text ? text : "")
{
}

FRegistryEntry::FRegistryEntry(const FRegistryEntry& other)
    : CmObject(other), m_root(other.m_root), m_path(other.m_path), m_text(other.m_text)
{
}

FRegistryEntry::~FRegistryEntry() = default;

bool FRegistryEntry::apply(const FRegistryBackup* backup)
{
    if (!m_path)
        return false;
    if (backup)
        return backup->writeWithBackup(m_root, *m_path, m_text.c_str());
    return FRegistry::writeString(m_root, *m_path, m_text.c_str());
}

bool FRegistryEntry::revert(const FRegistryBackup* backup)
{
    return backup && m_path && backup->restore(m_root, *m_path);
}

bool FRegistryEntry::isApplied() const
{
    std::string current;
    return m_path && FRegistry::readString(m_root, *m_path, current) && current == m_text;
}
