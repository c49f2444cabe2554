#pragma once

#include <cstdint>

#include "foundation/value/fcontroller.h"

class FMessage;
class UIntValue;
class UStringValue;
class UValue;
class UWindow;

// Exposes a window's minimise, maximise, close, title and opacity as values that skins bind
// buttons and displays to: "window.minimize", "window.maximize", "window.close", "window.title",
// "window.opacity" (0 to 100). Minimise and close act when their value returns to 0 (on the
// release of a button); closing is posted, so the window never goes inside its own handler. The
// window is the one the desktop finds with the recorded controller. UI thread.
class UWindowController : public FController {
    CM_DECLARE_CLASS(UWindowController, FController)
public:
    UWindowController();
    UWindowController(const UWindowController&) = delete;
    UWindowController& operator=(const UWindowController&) = delete;
    ~UWindowController() override;

    // The controller whose window this one serves; not held.
    void setRecordedController(IController* controller) { m_recorded = controller; }
    UWindow* getWindow() const;

    UValue* findValue(const char* name) override;
    int32_t handleMessage(FMessage& message) override;
    void update(CmObject* sender, int32_t message) override;
    // "closeWindow", posted by the close value: the window closes.
    int32_t notify(FMessage& message) override;

private:
    UValue* m_minimize = nullptr;
    UValue* m_maximize = nullptr;
    UValue* m_close = nullptr;
    UStringValue* m_title = nullptr;
    UIntValue* m_opacity = nullptr;
    IController* m_recorded = nullptr;
};
