#pragma once

#include "foundation/object/funknown.h"

// A pool of defaults of a component's own, read from and written to a settings file of its choice
// (an attribute archive in its XML form). Made anew, counted, by the host class registry for
// classIid. User-interface thread only.
class IDefaultsStorage : public Orvantide::FUnknown {
public:
    // Replaces the pool's sets with the file's; false when the file is missing or unreadable.
    virtual bool load(const char* fileName, const char* rootName) = 0;
    // Replaces the file safely; false when it could not be written (the old file stays).
    virtual bool save(const char* fileName, const char* rootName) = 0;

    // The storage class identifier, which is also this interface's: 16F53ECD F4CC455A B765DA9F 70E53E53.
    static const Orvantide::TUID classIid;
};
