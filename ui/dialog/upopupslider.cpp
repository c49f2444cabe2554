#include "ui/dialog/upopupslider.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "foundation/value/uvalue.h"
#include "ui/control/uknob.h"
#include "ui/control/uslider.h"
#include "ui/control/uvaluebox.h"
#include "ui/dialog/idialogtemplates.h"
#include "ui/view/uframe.h"
#include "ui/window/ucontroller.h"

CM_CLASS_WITHOUT_RECORD(UPopupSlider)

namespace {

platform::Rect popupSliderFrame(int32_t orientation)
{
    return (orientation & 0x1) ? platform::Rect{0, 0, 20, 150} : platform::Rect{0, 0, 150, 20};
}

void openFromSliderStyle(USlider* slider, UValue* value, const Orvantide::Point& screen, int32_t orientation)
{
    UPopupSlider::openPopupSlider(slider, screen, value, orientation);
}

void openFromControlHook(UControl* control, UValue* value, const Orvantide::Point& screen, int32_t orientation)
{
    UPopupSlider::openPopupSlider(control, screen, value, orientation);
}

bool installPopupSliderHooks()
{
    UPopupSlider::installHooks();
    return true;
}

const FInitializer s_popupSliderInitializer(&installPopupSliderHooks, "UPopupSlider");

} // namespace

void UPopupSlider::installHooks()
{
    USlider::setPopupHook(&openFromSliderStyle);
    UValueBox::setPopupHook(&openFromControlHook);
    UKnob::setPopupHook(&openFromControlHook);
}

UPopupSlider::UPopupSlider(UValue* value, int32_t orientation)
    : UPopupWindow(popupSliderFrame(orientation), 0), m_value(value)
{
    if (m_value)
        m_value->addReference();
    platform::Rect limits = getSizeLimits();
    limits.x = 20;
    limits.y = 20;
    setSizeLimits(limits);
    buildContent(orientation);
}

UPopupSlider::~UPopupSlider()
{
    if (m_value)
        m_value->release();
    m_value = nullptr;
    if (m_mouseSaved)
        if (UController* controller = UController::instance())
            (void)controller->display().warpMouseWhileFocused({m_savedMouse.x, m_savedMouse.y});
}

void UPopupSlider::buildContent(int32_t orientation)
{
    const bool vertical = (orientation & 0x1) != 0;
    if (IDialogTemplates* templates = dialogTemplates()) {
        UView* content = templates->createView(vertical ? "PopupSliderVertical" : "PopupSliderHorizontal", this);
        if (content && m_slider) {
            const URect frame = content->getFrame();
            setSize({frame.getWidth(), frame.getHeight()});
            (void)addView(content);
            return;
        }
        m_slider = nullptr;
        if (content)
            content->release();
    }
    uint32_t flags = static_cast<uint32_t>(orientation);
    const URect rect = vertical ? URect(3, 3, 17, 147) : URect(3, 3, 147, 17);
    if (!vertical)
        flags |= USlider::kNoReverse;
    USlider* slider = s_createSlider ? s_createSlider(rect, m_value, flags) : nullptr;
    if (!slider)
        slider = new USlider(rect, flags, m_value);
    m_slider = slider;
    (void)addView(slider);
    const platform::Rect bounds = this->bounds();
    (void)addView(new UFrame(URect(0, 0, bounds.width, bounds.height), 2));
}

UValue* UPopupSlider::findValue(const char* name)
{
    return name && std::strcmp(name, "popupSlider") == 0 ? m_value : nullptr;
}

void UPopupSlider::viewCreated(UView* view, UIDescriptionNode* description)
{
    (void)description;
    if (view && view->getTitle() == "popupSlider")
        if (USlider* slider = castTo<USlider>(view))
            m_slider = slider;
}

void UPopupSlider::update(CmObject* sender, int32_t message)
{
    UValue* value = castTo<UValue>(sender);
    if (value && value->getTag() == 1) {
        changed(2);
        closeWindow();
        return;
    }
    UPopupWindow::update(sender, message);
}

void UPopupSlider::openPopupSlider(UControl* control, const Orvantide::Point& screen, UValue* value, int32_t orientation)
{
    UController* controller = UController::instance();
    if (!controller || !value)
        return;
    if (control)
        control->addReference();
    closePopupsNamed("UPopupSlider");

    auto* popup = new UPopupSlider(value, orientation);
    USlider* slider = popup->m_slider;
    if (popup->nativeWindow() && slider) {
        UDesktop& desktop = controller->desktop();
        platform::Rect area = desktop.getScreenRect();
        if (desktop.monitorCount() == 1) {
            platform::Rect primary;
            (void)desktop.getMonitorRect(desktop.getPrimaryMonitorIndex(), primary, false);
            area = {0, 0, primary.width, primary.height};
        }
        const platform::Size size = popup->getNormalSize();
        const bool vertical = (orientation & 0x1) != 0;
        platform::Point at{screen.x - size.width / 2, screen.y - size.height / 2};
        if (vertical) {
            if (at.y + size.height > area.y + area.height)
                at.y = area.y + area.height - size.height;
            else if (at.y < area.y)
                at.y = area.y;
        } else {
            if (at.x + size.width > area.x + area.width)
                at.x = area.x + area.width - size.width;
            else if (at.x < area.x)
                at.x = area.x;
        }
        popup->moveTo(at);

        // The pointer goes onto the handle, so that the drag starts where the value stands.
        platform::Display& display = controller->display();
        const platform::Point mouse = display.mousePosition();
        popup->m_savedMouse = {mouse.x, mouse.y};
        popup->m_mouseSaved = true;
        float x = value->getNormalized();
        if ((value->getMode() & 0x4) && !(slider->getStyle() & USlider::kNoReverse))
            x = 1.0f - x;
        Orvantide::Point topLeft{0, 0};
        slider->frameToWindow(topLeft);
        const URect frame(topLeft, slider->getFrame().getWidth(), slider->getFrame().getHeight());
        const int32_t handle = slider->getHandleSize();
        const int32_t length = vertical ? frame.getHeight() : frame.getWidth();
        const auto t = static_cast<int32_t>(static_cast<float>(length - handle) * x);
        Orvantide::Point cursor = vertical
                                      ? Orvantide::Point{frame.left + size.width / 2, frame.bottom - handle / 2 - 1 - t}
                                      : Orvantide::Point{frame.left + t + handle / 2 - 1, frame.top + size.height / 2};
        popup->localToScreen(cursor);
        (void)display.warpMouseWhileFocused({cursor.x, cursor.y});

        (void)popup->open();
        (void)controller->processPendingMessage();

        Orvantide::Point down{display.mousePosition().x, display.mousePosition().y};
        slider->screenToLocal(down);
        (void)slider->onMouseDown({down.x, down.y});
    }
    popup->closeWindow();
    popup->release();

    if (control) {
        if (auto* window = castTo<UWindow>(control->getWindow()))
            if (window->isFocusView(control))
                window->setFocusView(nullptr);
        if (controller->focusView() == control)
            controller->setFocusView(nullptr);
        control->release();
    }
}
