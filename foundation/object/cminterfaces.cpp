#include "foundation/object/cminterfaces.h"

#include "foundation/object/cmobject.h"

namespace Orvantide {

bool offerInterface(const TUID iid, void** obj, FUnknown* counted,
                    std::initializer_list<InterfaceOffer> offers)
{
    if (!iid || !obj)
        return false;
    for (const InterfaceOffer& offer : offers) {
        if (sameIid(iid, offer.iid)) {
            if (counted)
                counted->addRef();
            *obj = offer.object;
            return true;
        }
    }
    return false;
}

tresult answerInterface(const TUID iid, void** obj, FUnknown* counted,
                        std::initializer_list<InterfaceOffer> offers)
{
    if (!obj)
        return kInvalidArgument;
    if (offerInterface(iid, obj, counted, offers))
        return kResultOk;
    *obj = nullptr;
    return iid ? kNoInterface : kInvalidArgument;
}

bool offerInterface(const TUID iid, void** obj, CmObject* counted,
                    std::initializer_list<InterfaceOffer> offers)
{
    return offerInterface(iid, obj, static_cast<FUnknown*>(counted), offers);
}

tresult answerInterface(const TUID iid, void** obj, CmObject* counted,
                        std::initializer_list<InterfaceOffer> offers)
{
    return answerInterface(iid, obj, static_cast<FUnknown*>(counted), offers);
}

} // namespace Orvantide

CmObject* cmObjectOf(Orvantide::FUnknown* unknown)
{
    void* object = nullptr;
    if (!unknown || unknown->queryInterface(CmObject::cmObjectIid, &object) != Orvantide::kResultOk)
        return nullptr;
    return static_cast<CmObject*>(object);
}
