#pragma once

// Functions run before a project object is written into an object archive and before the
// arrangement writes itself: a subsystem registers one at start-up to reset state that must not
// reach the written data. Registration and running belong to the main thread.
using FPreWriteHook = void (*)();

// Appends the function (null is ignored); registered functions run in registration order.
void registerPreWriteHook(FPreWriteHook hook);
// Calls every registered function once, in registration order.
void runPreWriteHooks();

// Walks the registered hooks in order.
class FPreWriteHookIterator {
public:
    FPreWriteHookIterator();
    // The next function, or null after the last.
    FPreWriteHook next();

private:
    const void* m_next;
};
