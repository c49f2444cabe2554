#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class FPath;
class FRegistryBackup;

// One string value to set in the registry, with the means to undo it through a backup.
// A copy shares the path. A plain value; any thread.
class FRegistryEntry : public CmObject {
    CM_DECLARE_CLASS(FRegistryEntry, CmObject)
public:
    // Root 0, no path, empty text.
    FRegistryEntry();
    // Holds a reference on the path.
    FRegistryEntry(int32_t root, FPath* path, const char* text);
    FRegistryEntry(const FRegistryEntry& other);
    ~FRegistryEntry() override;

    int32_t getRoot() const { return m_root; }
    FPath* getPath() const { return m_path.get(); }
    const std::string& getText() const { return m_text; }

    // Writes the text, through the backup when one is given.
    [[nodiscard]] virtual bool apply(const FRegistryBackup* backup);
    // Puts back what the backup saved; false without a backup.
    [[nodiscard]] virtual bool revert(const FRegistryBackup* backup);
    // The value can be read and holds exactly the text.
    virtual bool isApplied() const;

private:
    int32_t m_root = 0;
    Orvantide::IPtr<FPath> m_path;
    std::string m_text;
};
