#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ui/window/iwindowalerts.h"

// The window system's alerts, installed over the foundation's by UController: the foundation's
// warnings, message boxes and questions run as the framework's alerts (ualert.h), also when a
// worker thread asks. It keeps a short history of what it showed. While it lives, workers' alerts
// are carried to the user-interface thread; from endRequestsFromThreads (the end of the message
// loop) and its own end on they answer at once.
class UAlertHandler : public IWindowAlerts {
public:
    UAlertHandler();
    ~UAlertHandler() override;
    UAlertHandler(const UAlertHandler&) = delete;
    UAlertHandler& operator=(const UAlertHandler&) = delete;

    void runWarningAlert(const char* message) override;
    void showMessageBox(const char* title, const char* message, Icon icon) override;
    // The first three texts become the alert's buttons; answers the index of the one pressed, -1
    // when the alert was closed without one.
    int32_t runQuestionAlert(const char* message, const char* const* buttons, int32_t count) override;

    void endRequestsFromThreads() override;

    // The texts shown, oldest first (at most the last 32). A copy: workers may add meanwhile.
    std::vector<std::string> shown() const override;

private:
    void keep(std::string text);

    mutable std::mutex m_lock;   // guards m_shown
    std::vector<std::string> m_shown;
};
