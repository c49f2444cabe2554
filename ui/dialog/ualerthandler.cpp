#include "ui/dialog/ualerthandler.h"

#include "ui/dialog/ualert.h"
#include "ui/dialog/uthreadrequest.h"
#include "ui/window/ucontroller.h"

UAlertHandler::UAlertHandler()
{
    if (UController* controller = UController::instance())
        UThreadRequest::openRequests(&controller->display());
}

UAlertHandler::~UAlertHandler()
{
    UThreadRequest::closeRequests();
}

void UAlertHandler::endRequestsFromThreads()
{
    UThreadRequest::closeRequests();
}

void UAlertHandler::keep(std::string text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_shown.size() >= 32)
        m_shown.erase(m_shown.begin());
    m_shown.push_back(std::move(text));
}

std::vector<std::string> UAlertHandler::shown() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_shown;
}

void UAlertHandler::runWarningAlert(const char* message)
{
    keep(message ? message : "");
    (void)::runWarningAlert(message ? message : "", nullptr, nullptr, nullptr);
}

void UAlertHandler::showMessageBox(const char* title, const char* message, Icon icon)
{
    (void)icon;
    keep(std::string(title ? title : "") + ": " + (message ? message : ""));
    (void)runTitledAlert(title, message ? message : "", nullptr, nullptr, nullptr);
}

int32_t UAlertHandler::runQuestionAlert(const char* message, const char* const* buttons, int32_t count)
{
    keep(message ? message : "");
    if (!buttons || count <= 0)
        return -1;
    const char* texts[3] = {};
    for (int32_t i = 0; i < count && i < 3; ++i)
        texts[i] = buttons[i] ? buttons[i] : "";
    const int32_t pressed = ::runAlert(message ? message : "", texts[0], texts[1], texts[2]);
    return pressed >= 1 && pressed <= count && pressed <= 3 ? pressed - 1 : -1;
}

std::unique_ptr<IWindowAlerts> makeWindowAlerts()
{
    return std::make_unique<UAlertHandler>();
}
