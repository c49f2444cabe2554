#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class FNPath;
class FPath;

// One change that the directory monitor reports: what happened, in which watched folder, to which
// entry. Immutable once posted; it crosses from the monitor thread to the user-interface thread.
class FileSystemChange : public CmObject {
    CM_DECLARE_CLASS(FileSystemChange, CmObject)
public:
    static constexpr int32_t kAdded = 1;
    static constexpr int32_t kRemoved = 2;
    static constexpr int32_t kRenamed = 4;
    // The system lost track of changes (its queue overflowed): whatever the listener knows of the
    // folder may be stale and must be read again. The path is the watched folder itself.
    static constexpr int32_t kRescan = 8;

    // Takes references to the folder, the path and the old path (which may be null).
    FileSystemChange(int32_t kind, FPath* folder, FNPath* path, FNPath* oldPath);
    FileSystemChange(const FileSystemChange& other) = default;
    ~FileSystemChange() override = default;

    int32_t getKind() const { return m_kind; }
    FPath* getFolder() const { return m_folder.get(); }
    FNPath* getPath() const { return m_path.get(); }
    // A rename's old name; null otherwise.
    FNPath* getOldPath() const { return m_oldPath.get(); }

private:
    int32_t m_kind;
    Orvantide::IPtr<FPath> m_folder;
    Orvantide::IPtr<FNPath> m_path;
    Orvantide::IPtr<FNPath> m_oldPath;
};
