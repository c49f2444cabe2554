#include "ui/dialog/ualertservice.h"

#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "ui/dialog/ualert.h"

const Orvantide::TUID IAlertService::iid = {0x81, 0x6F, 0xFD, 0xC0, 0xA1, 0x9C, 0xD5, 0x11,
                                            0xBE, 0xCC, 0x00, 0xA0, 0xC9, 0xA6, 0x36, 0xBC};

namespace alertservice_detail {

Orvantide::FUnknown* createAlertService()
{
    return &UAlertService::instance();
}

const int32_t s_alertServiceClass = registerStartupFunction(0, &UAlertService::registerHostClass);

} // namespace alertservice_detail

UAlertService& UAlertService::instance()
{
    static UAlertService s_service;
    return s_service;
}

void UAlertService::registerHostClass()
{
    (void)::registerHostClass(FUID(0xC0FD6F81u, 0x9CA111D5u, 0xBECC00A0u, 0xC9A636BCu),
                              &alertservice_detail::createAlertService);
}

Orvantide::tresult UAlertService::queryInterface(const Orvantide::TUID queried, void** obj)
{
    if (!obj)
        return Orvantide::kInvalidArgument;
    if (Orvantide::sameIid(queried, IAlertService::iid) || Orvantide::sameIid(queried, Orvantide::FUnknown::iid)) {
        *obj = static_cast<IAlertService*>(this);
        return Orvantide::kResultOk;
    }
    *obj = nullptr;
    return Orvantide::kNoInterface;
}

int32_t UAlertService::warning(const char* message, const char* button1, const char* button2, const char* button3)
{
    return runWarningAlert(message, button1, button2, button3, nullptr);
}

int32_t UAlertService::alert(const char* message, const char* button1, const char* button2, const char* button3,
                             uint8_t* checkTarget)
{
    return runAlert(message, button1, button2, button3, checkTarget);
}
