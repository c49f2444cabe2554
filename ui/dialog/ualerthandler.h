#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dialog/ialerthandler.h"

// The window system's alerts, installed over the foundation's by UController. In this least form an
// alert is written to standard error and kept in a short history; the dialogs issue shows them as
// modal dialogs owned by the frame. Questions are not answered on the user's behalf (-1).
// UI thread.
class UAlertHandler : public IAlertHandler {
public:
    void runWarningAlert(const char* message) override;
    void showMessageBox(const char* title, const char* message, Icon icon) override;
    int32_t runQuestionAlert(const char* message, const char* const* buttons, int32_t count) override;

    // The texts shown, oldest first (at most the last 32).
    const std::vector<std::string>& shown() const { return m_shown; }

private:
    void keep(std::string text);
    std::vector<std::string> m_shown;
};
