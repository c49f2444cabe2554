#include "foundation/component/fhostcontext.h"

#include "foundation/object/cminterfaces.h"

namespace {

// Static and never counted down to deletion.
class BuiltinHostContext final : public Orvantide::FUnknown {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        return Orvantide::answerInterface(iid, obj, Orvantide::kUncounted,
                                          {{Orvantide::FUnknown::iid, this}});
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
};

BuiltinHostContext s_builtin;
Orvantide::FUnknown* s_context = nullptr;

} // namespace

Orvantide::FUnknown* FHostContext::get()
{
    return s_context ? s_context : &s_builtin;
}

Orvantide::FUnknown* FHostContext::set(Orvantide::FUnknown* context)
{
    Orvantide::FUnknown* previous = get();
    s_context = context;
    return previous;
}
