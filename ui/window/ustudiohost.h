#pragma once

#include <cstdint>

#include "studio/studio/istudiohost.h"

class UController;

// What the studio asks of the window system: the modifiers held now, the wait cursor. The shell
// installs it with setStudioHost while the window system runs. UI thread.
class UStudioHost : public IStudioHost {
public:
    explicit UStudioHost(UController& controller) : m_controller(controller) {}

    // 1 Shift, 2 Alt, 4 Ctrl, 8 Meta, as the display reads them now.
    int32_t getKeyModifiers() override;
    bool isWaitCursorShown() override;
    void showWaitCursor(bool shown) override;

private:
    UController& m_controller;
};
