#pragma once

#include "foundation/thread/flock.h"

// The name older code uses for the same re-entrant lock; FScopedLock takes either.
class FRecursiveLock : public FLock {
public:
    FRecursiveLock() = default;
};
