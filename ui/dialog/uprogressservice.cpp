#include "ui/dialog/uprogressservice.h"

#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/value/uvalue.h"
#include "ui/dialog/uprogressdialog.h"
#include "ui/window/ucontroller.h"

const Orvantide::TUID IProgressService::iid = {0x81, 0xE5, 0x01, 0xEC, 0x4E, 0xCC, 0x06, 0x4A,
                                               0xAF, 0xD4, 0xAD, 0x62, 0xBD, 0xBD, 0xBE, 0x15};

namespace progressservice_detail {

Orvantide::FUnknown* createProgressService()
{
    return new UProgressService;
}

const int32_t s_progressServiceClass = registerStartupFunction(0, &UProgressService::registerHostClass);

} // namespace progressservice_detail

void UProgressService::registerHostClass()
{
    (void)::registerHostClass(FUID(0xEC01E581u, 0xCC4E4A06u, 0xAFD4AD62u, 0xBDBDBE15u),
                              &progressservice_detail::createProgressService);
}

UProgressService::~UProgressService()
{
    (void)close();
}

Orvantide::tresult UProgressService::queryInterface(const Orvantide::TUID queried, void** obj)
{
    if (!obj)
        return Orvantide::kInvalidArgument;
    if (Orvantide::sameIid(queried, IProgressService::iid) ||
        Orvantide::sameIid(queried, Orvantide::FUnknown::iid)) {
        addRef();
        *obj = static_cast<IProgressService*>(this);
        return Orvantide::kResultOk;
    }
    *obj = nullptr;
    return Orvantide::kNoInterface;
}

uint32_t UProgressService::addRef()
{
    return ++m_references;
}

uint32_t UProgressService::release()
{
    const uint32_t left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

int32_t UProgressService::create(int32_t type, const char* title, std::atomic<bool>* cancelFlag)
{
    UController* controller = UController::instance();
    if (!controller || m_dialog || controller->progressWindow())
        return kFailed;
    switch (type) {
    case 1:
        m_dialog = new UProgressDialog(title, cancelFlag, UProgressDialog::kShowTime);
        break;
    case 2:
        m_dialog = new UMultiStepProgressDialog(title, cancelFlag, 0);
        break;
    case 3:
        m_dialog = new UProgressDialog(title, cancelFlag, 4);
        break;
    default:
        return kNotApplicable;
    }
    m_multiStep = type == 2;
    return kDone;
}

int32_t UProgressService::setMinimum(int32_t value)
{
    if (!m_dialog)
        return kNoDialog;
    if (m_multiStep)
        static_cast<UMultiStepProgressDialog*>(m_dialog)->setStepMinimum(value);
    else
        m_dialog->setMinimum(value);
    return kDone;
}

int32_t UProgressService::setMaximum(int32_t value)
{
    if (!m_dialog)
        return kNoDialog;
    if (m_multiStep)
        static_cast<UMultiStepProgressDialog*>(m_dialog)->setStepMaximum(value);
    else
        m_dialog->setMaximum(value);
    return kDone;
}

int32_t UProgressService::setValue(int32_t value)
{
    if (!m_dialog)
        return kNoDialog;
    if (m_multiStep)
        static_cast<UMultiStepProgressDialog*>(m_dialog)->setStepProgress(value);
    else
        m_dialog->setProgress(value);
    return kDone;
}

int32_t UProgressService::setText(const char* text)
{
    if (!m_dialog)
        return kNoDialog;
    if (m_multiStep)
        static_cast<UMultiStepProgressDialog*>(m_dialog)->setStepText(text);
    else
        m_dialog->setInfo(text);
    return kDone;
}

int32_t UProgressService::setProgressMaximum(int32_t value)
{
    if (!m_dialog)
        return kNoDialog;
    if (!m_multiStep)
        return kNotApplicable;
    m_dialog->setMaximum(value);
    return kDone;
}

int32_t UProgressService::advance(int32_t amount)
{
    if (!m_dialog)
        return kNoDialog;
    UValue* overall = m_dialog->valueByTag(UProgressDialog::kTagProgress);
    const int64_t sum = int64_t(overall->getValue()) + amount;
    overall->setValue(static_cast<int32_t>(sum < INT32_MIN ? INT32_MIN : sum > INT32_MAX ? INT32_MAX : sum));
    m_dialog->updateTime();
    return kDone;
}

int32_t UProgressService::setInfo(const char* text)
{
    if (!m_dialog)
        return kNoDialog;
    if (!m_multiStep)
        return kNotApplicable;
    m_dialog->setInfo(text);
    return kDone;
}

int32_t UProgressService::open()
{
    if (!m_dialog)
        return kNoDialog;
    m_dialog->open();
    return kDone;
}

int32_t UProgressService::close()
{
    if (!m_dialog)
        return kNoDialog;
    UProgressDialog* dialog = m_dialog;
    m_dialog = nullptr;
    m_multiStep = false;
    dialog->closeWindow();
    return kDone;
}
