#pragma once

#include <cstdint>

#include "files/system/ffileiterator.h"
#include "foundation/object/funknown.h"

class FPath;
class FVFileSystem;

// Lists a folder of a virtual file system: the underlying file system's listing, each entry mapped
// back to a virtual path. A copy continues on its own (the underlying iterator is cloned).
// One thread at a time.
class FVFileIterator : public FFileIterator {
    CM_DECLARE_CLASS(FVFileIterator, FFileIterator)
public:
    FVFileIterator() = default;
    FVFileIterator(FVFileSystem& fileSystem, const FPath& folder, int32_t flags);
    FVFileIterator(const FVFileIterator& other);
    FVFileIterator& operator=(const FVFileIterator&) = delete;
    ~FVFileIterator() override = default;

    FPath* current() override { return m_current.get(); }
    FPath* next() override;
    void reset() override;

private:
    Orvantide::IPtr<FVFileSystem> m_fileSystem;
    Orvantide::IPtr<FFileIterator> m_underlying;
    Orvantide::IPtr<FPath> m_current;
};
