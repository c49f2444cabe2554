#include "ui/window/uscreen.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

CM_CLASS_WITHOUT_RECORD(UScreen)

platform::PixelView UScreen::windowPixels(UWindow& window)
{
    UController* controller = UController::instance();
    if (!controller || !window.nativeWindow())
        return {};
    platform::Surface* buffer = controller->display().backBuffer(window.nativeWindow());
    return buffer ? platform::PixelView(*buffer) : platform::PixelView{};
}

UScreen::UScreen(UWindow& window, platform::PixelView pixels)
    : UPhysicalDrawDevice(pixels.isEmpty() ? windowPixels(window) : pixels), m_window(&window),
      m_ownsContext(pixels.isEmpty() && !target().isEmpty())
{
    if (m_ownsContext)
        ++s_ownedContexts;
}

UScreen::UScreen(UDesktop& desktop) : UPhysicalDrawDevice(platform::PixelView{}), m_desktop(&desktop) {}

UScreen::UScreen(const UScreen& other)
    : UPhysicalDrawDevice(other), m_window(other.m_window), m_desktop(other.m_desktop),
      m_ownsContext(other.m_ownsContext)
{
    if (m_ownsContext)
        ++s_ownedContexts;
}

UScreen::~UScreen()
{
    if (m_ownsContext)
        --s_ownedContexts;
}
