#include "ui/dialog/ualerthandler.h"

#include <cstdio>

void UAlertHandler::keep(std::string text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    if (m_shown.size() >= 32)
        m_shown.erase(m_shown.begin());
    m_shown.push_back(std::move(text));
}

void UAlertHandler::runWarningAlert(const char* message)
{
    keep(message ? message : "");
}

void UAlertHandler::showMessageBox(const char* title, const char* message, Icon icon)
{
    (void)icon;
    keep(std::string(title ? title : "") + ": " + (message ? message : ""));
}

int32_t UAlertHandler::runQuestionAlert(const char* message, const char* const* buttons, int32_t count)
{
    (void)buttons;
    (void)count;
    keep(message ? message : "");
    return -1;
}
