#pragma once

#include <cstdint>
#include <memory>

#include "files/path/fnpath.h"
#include "files/system/ffileiterator.h"
#include "platform/file.h"

// Lists a folder of the disk, without "." and "..". Entries are FNPaths in the folder: a folder
// has kind folder, a symbolic link kind shortcut (whatever it points to, so that nobody walks
// through it), a name ending ".lnk" kind shortcut too; a name starting with '.' is hidden. Names
// are answered as the file system holds them. A folder that cannot be listed is at its end at once.
// A copy lists the same folder on its own and continues at the same position.
class FNFileIterator : public FFileIterator {
    CM_DECLARE_CLASS(FNFileIterator, FFileIterator)
public:
    FNFileIterator();
    // The folder is copied when it is an FNPath; the flags are kept and not acted on.
    FNFileIterator(const FPath& folder, int32_t flags);
    FNFileIterator(const FNFileIterator& other);
    FNFileIterator& operator=(const FNFileIterator&) = delete;
    ~FNFileIterator() override;

    FPath* current() override;
    FPath* next() override;
    void reset() override;

    int32_t getFlags() const { return m_flags; }
    const FNPath* getFolder() const { return m_folder.get(); }

private:
    bool advance();   // reads the next entry into m_entry; false at the end

    Orvantide::IPtr<FNPath> m_folder;
    FNPath m_currentPath;
    int32_t m_flags = 0;
    platform::FolderReader m_reader;
    platform::FolderEntry m_entry;
    int64_t m_consumed = 0;   // entries read so far, for copies
    bool m_atEnd = true;
};
