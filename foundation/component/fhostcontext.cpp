#include "foundation/component/fhostcontext.h"

#include <cstring>

namespace {

// Static and never counted down to deletion.
class BuiltinHostContext final : public Orvantide::FUnknown {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (std::memcmp(iid, Orvantide::FUnknown::iid, sizeof(Orvantide::TUID)) == 0) {
            *obj = this;
            return Orvantide::kResultOk;
        }
        *obj = nullptr;
        return Orvantide::kNoInterface;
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
