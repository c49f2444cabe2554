#pragma once

#include <cstdint>
#include <initializer_list>

#include "foundation/object/funknown.h"

class CmObject;

// How an object answers queryInterface: a list of the identifiers it offers, each with the pointer
// handed out for it. Identifiers are compared with sameIid. Any thread, as the answering object allows.
namespace Orvantide {

struct InterfaceOffer {
    const uint8_t* iid;
    void* object;
};

// On a match stores the offered pointer, takes a reference through `counted` and answers true.
// Otherwise leaves *obj alone and answers false, so that the caller asks its base class; a missing
// identifier or out pointer never matches. kUncounted hands the pointer out without a reference.
bool offerInterface(const TUID iid, void** obj, FUnknown* counted,
                    std::initializer_list<InterfaceOffer> offers);
bool offerInterface(const TUID iid, void** obj, CmObject* counted,
                    std::initializer_list<InterfaceOffer> offers);

// The whole answer of an object with no base class to ask: kInvalidArgument without an out pointer
// or identifier, kNoInterface and a null pointer when nothing matches.
tresult answerInterface(const TUID iid, void** obj, FUnknown* counted,
                        std::initializer_list<InterfaceOffer> offers);
tresult answerInterface(const TUID iid, void** obj, CmObject* counted,
                        std::initializer_list<InterfaceOffer> offers);

inline constexpr FUnknown* kUncounted = nullptr;

// An interface implemented by a member of its owner: every query and every reference goes to the
// owner, so the member lives exactly as long as the owner does.
template <class Interface> class InnerInterface : public Interface {
public:
    explicit InnerInterface(FUnknown& owner) : m_outer(owner) {}
    InnerInterface(const InnerInterface&) = delete;
    InnerInterface& operator=(const InnerInterface&) = delete;

    tresult queryInterface(const TUID iid, void** obj) override { return m_outer.queryInterface(iid, obj); }
    uint32_t addRef() override { return m_outer.addRef(); }
    uint32_t release() override { return m_outer.release(); }

private:
    FUnknown& m_outer;
};

} // namespace Orvantide

// The object behind an interface pointer, without a reference; null for null or a foreign object.
CmObject* cmObjectOf(Orvantide::FUnknown* unknown);
