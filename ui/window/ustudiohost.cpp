#include "ui/window/ustudiohost.h"

#include "ui/window/ucontroller.h"

int32_t UStudioHost::getKeyModifiers()
{
    return static_cast<int32_t>(m_controller.display().modifiers() &
                                (platform::kModShift | platform::kModAlt | platform::kModCtrl | platform::kModMeta));
}

bool UStudioHost::isWaitCursorShown()
{
    return m_controller.isBusy();
}

void UStudioHost::showWaitCursor(bool shown)
{
    m_controller.setBusy(shown);
    m_controller.display().setBusy(shown);
}
