#pragma once

#include "files/path/fnpath.h"
#include "files/system/ffileiterator.h"
#include "foundation/object/fstring.h"
#include "foundation/object/funknown.h"

class ArchiveEntry;

// Lists a folder inside a registered archive and answers each entry as a content URL: the
// archive's root text followed by the entry's path inside the archive. A copy continues on its own.
// One thread at a time.
class FFileIteratorUrlWrapper : public FFileIterator {
    CM_DECLARE_CLASS(FFileIteratorUrlWrapper, FFileIterator)
public:
    FFileIteratorUrlWrapper() = default;
    FFileIteratorUrlWrapper(const FPath& innerFolder, const ArchiveEntry& entry);
    FFileIteratorUrlWrapper(const FFileIteratorUrlWrapper& other);
    FFileIteratorUrlWrapper& operator=(const FFileIteratorUrlWrapper&) = delete;
    ~FFileIteratorUrlWrapper() override = default;

    FPath* current() override;
    FPath* next() override;
    void reset() override;

private:
    FPath* wrap(FPath* inner);

    FNPath m_record;
    Orvantide::IPtr<FPath> m_path;
    FString m_prefix;
    Orvantide::IPtr<FFileIterator> m_inner;
};
