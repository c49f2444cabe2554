#include "files/monitor/filesystemchange.h"

#include "files/path/fnpath.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(FileSystemChange, 0)

FileSystemChange::FileSystemChange(int32_t kind, FPath* folder, FNPath* path, FNPath* oldPath)
    : m_kind(kind), m_folder(Orvantide::IPtr<FPath>::share(folder)), m_path(Orvantide::IPtr<FNPath>::share(path)),
      m_oldPath(Orvantide::IPtr<FNPath>::share(oldPath))
{
}
