#pragma once

#include <cstdint>

#include "foundation/archive/iplugstate.h"
#include "foundation/object/cminterfaces.h"

// The reference counting and interface answers of a test component outside the object model; the
// derived class stores and restores its state. Counts its live instances, so a test sees leaks.
template <class Derived> class CountedPlugState : public Orvantide::IPlugState {
public:
    CountedPlugState() { ++s_alive; }
    virtual ~CountedPlugState() { --s_alive; }

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        auto* state = static_cast<IPlugState*>(this);
        return Orvantide::answerInterface(iid, obj, this,
                                          {{Orvantide::FUnknown::iid, state}, {IPlugState::iid, state}});
    }
    uint32_t addRef() override { return static_cast<uint32_t>(++m_refs); }
    uint32_t release() override
    {
        const int32_t left = --m_refs;
        if (left == 0)
            delete this;
        return static_cast<uint32_t>(left);
    }

    int32_t m_refs = 1;
    static inline int32_t s_alive = 0;
};
