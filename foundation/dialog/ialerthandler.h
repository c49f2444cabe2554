#pragma once

#include <cstdint>

// How the foundation shows alerts and message boxes before it knows any window: the window system
// installs its handler at start-up, tests install their own. Without a handler the texts go to
// standard error, so that nothing shown is lost on a machine without windows.
// Called on the user-interface thread only.
class IAlertHandler {
public:
    enum class Icon { None, Information, Warning, Error };

    virtual ~IAlertHandler() = default;
    // A modal warning alert with the message and the program's default button.
    virtual void runWarningAlert(const char* message) = 0;
    // A modal message box with a title and an icon, owned by the frame window.
    virtual void showMessageBox(const char* title, const char* message, Icon icon) = 0;
    // A modal question with one button per text, the first the default; answers the index of the
    // button chosen, -1 when the alert was closed without one.
    virtual int32_t runQuestionAlert(const char* message, const char* const* buttons, int32_t count) = 0;
};

// Replaces the handler (null: none); the caller keeps ownership and keeps it alive while installed.
void setAlertHandler(IAlertHandler* handler);
IAlertHandler* getAlertHandler();

// Through the installed handler, or to standard error without one. Null texts count as empty.
void runWarningAlert(const char* message);
void showMessageBox(const char* title, const char* message, IAlertHandler::Icon icon);
// Without a handler nobody can answer: -1, so that nothing is done on the user's behalf.
int32_t runQuestionAlert(const char* message, const char* const* buttons, int32_t count);
