#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

class FPath;

// Lists the entries of one folder of a file system. An entry answered is a path owned by the
// iterator, valid until the next call; callers that keep it clone it. The base lists nothing.
// One thread at a time.
class FFileIterator : public CmObject {
    CM_DECLARE_CLASS(FFileIterator, CmObject)
public:
    FFileIterator() = default;
    FFileIterator(const FFileIterator&) = default;

    // The entry at the position, or null at the end.
    virtual FPath* current() { return nullptr; }
    // The entry at the position, then advances; null at the end.
    virtual FPath* next() { return nullptr; }
    // Starts again from the first entry.
    virtual void reset() {}
};
