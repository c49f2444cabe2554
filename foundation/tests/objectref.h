#pragma once

#include "foundation/object/funknown.h"

// Holds the one reference a test took on an object and releases it at the end of the scope.
template <class T> struct Ref {
    explicit Ref(T* o = nullptr) : object(o) {}
    explicit Ref(Orvantide::IPtr<T> held) : object(held.take()) {}
    ~Ref()
    {
        if (object)
            object->releaseReference();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    T* object;
};
