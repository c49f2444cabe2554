#pragma once

#include "files/path/fpath.h"
#include "files/system/ffileiterator.h"
#include "foundation/object/funknown.h"

class FFileArchiveNode;

// Lists the children of one folder of a file archive, leaving out removed entries. The folder node
// is held with a reference, so the iterator stays safe while the tree lives; one thread at a time.
class FFileArchiveIterator : public FFileIterator {
    CM_DECLARE_CLASS(FFileArchiveIterator, FFileIterator)
public:
    FFileArchiveIterator() = default;
    explicit FFileArchiveIterator(FFileArchiveNode* folder);
    FFileArchiveIterator(const FFileArchiveIterator& other);
    FFileArchiveIterator& operator=(const FFileArchiveIterator&) = delete;
    ~FFileArchiveIterator() override = default;

    FPath* current() override;
    FPath* next() override;
    void reset() override;

private:
    void skipRemoved();

    Orvantide::IPtr<FFileArchiveNode> m_folder;
    FFileArchiveNode* m_position = nullptr;
    FPath m_record;
};
