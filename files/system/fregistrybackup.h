#pragma once

#include <string>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class FPath;

// Saves a registry value's previous content beside it before changing it, so that the change can be
// undone: in the same key under suffix + "." + the value's name (for a key's default value, in the
// subkey named by the suffix), holding "~~~" when the value did not exist. Each change overwrites the
// backup, so only the content before the latest change is kept. A plain value; any thread.
class FRegistryBackup : public CmObject {
    CM_DECLARE_CLASS(FRegistryBackup, CmObject)
public:
    static constexpr const char* kAbsentMarker = "~~~";

    // An empty suffix is the application's name followed by ".bak".
    explicit FRegistryBackup(const char* suffix = nullptr);
    FRegistryBackup(const FRegistryBackup& other) = default;

    const std::string& getSuffix() const { return m_suffix; }
    // Where the backup of that path lives.
    [[nodiscard]] Orvantide::IPtr<FPath> makeBackupPath(const FPath& path) const;
    // Writes the text, first saving the current content. Nothing is written when the value already
    // holds the text; the value is left alone when its backup could not be written.
    [[nodiscard]] bool writeWithBackup(int32_t root, const FPath& path, const char* text) const;
    // Puts the saved content back (deleting a value that did not exist) and drops the backup; false,
    // keeping the backup, when there is none or it could not be put back.
    [[nodiscard]] bool restore(int32_t root, const FPath& path) const;

    // The name backups are named after when no suffix is given; the application sets it at start.
    static void setApplicationName(const char* name);

private:
    std::string m_suffix;
};
