#include "foundation/dialog/ialerthandler.h"

#include <cstdio>

namespace {

IAlertHandler* s_handler = nullptr;

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

void setAlertHandler(IAlertHandler* handler)
{
    s_handler = handler;
}

IAlertHandler* getAlertHandler()
{
    return s_handler;
}

void runWarningAlert(const char* message)
{
    if (s_handler)
        s_handler->runWarningAlert(orEmpty(message));
    else
        std::fprintf(stderr, "Warning: %s\n", orEmpty(message));
}

void showMessageBox(const char* title, const char* message, IAlertHandler::Icon icon)
{
    if (s_handler)
        s_handler->showMessageBox(orEmpty(title), orEmpty(message), icon);
    else
        std::fprintf(stderr, "%s\n%s\n", orEmpty(title), orEmpty(message));
}

int32_t runQuestionAlert(const char* message, const char* const* buttons, int32_t count)
{
    if (!s_handler || !buttons || count <= 0)
        return -1;
    const int32_t chosen = s_handler->runQuestionAlert(orEmpty(message), buttons, count);
    return chosen >= 0 && chosen < count ? chosen : -1;
}
