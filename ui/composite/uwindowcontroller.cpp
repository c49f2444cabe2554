#include "ui/composite/uwindowcontroller.h"

#include <cstring>

#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uintvalue.h"
#include "foundation/value/ustringvalue.h"
#include "foundation/value/uvalue.h"
#include "ui/window/ucontroller.h"
#include "ui/window/uwindow.h"

CM_CLASS_WITHOUT_RECORD(UWindowController)

UWindowController::UWindowController()
    : m_minimize(new UValue), m_maximize(new UValue), m_close(new UValue), m_title(new UStringValue),
      m_opacity(new UIntValue(0, 100))
{
    m_opacity->setValue(100);
    for (UValue* value : {m_minimize, m_maximize, m_close, static_cast<UValue*>(m_opacity)})
        value->addDependent(this);
}

UWindowController::~UWindowController()
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
    for (UValue* value : {m_minimize, m_maximize, m_close, static_cast<UValue*>(m_opacity)})
        value->removeDependent(this);
    for (UValue* value : {m_minimize, m_maximize, m_close, static_cast<UValue*>(m_title), static_cast<UValue*>(m_opacity)})
        value->releaseReference();
}

UWindow* UWindowController::getWindow() const
{
    UController* controller = UController::instance();
    if (!controller || !m_recorded)
        return nullptr;
    return controller->desktop().findWindowByController(m_recorded);
}

UValue* UWindowController::findValue(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "window.minimize") == 0)
        return m_minimize;
    if (std::strcmp(name, "window.maximize") == 0)
        return m_maximize;
    if (std::strcmp(name, "window.close") == 0)
        return m_close;
    if (std::strcmp(name, "window.title") == 0)
        return m_title;
    if (std::strcmp(name, "window.opacity") == 0)
        return m_opacity;
    return nullptr;
}

void UWindowController::update(CmObject* sender, int32_t message)
{
    if (message != UValue::kMessageChanged)
        return;
    UWindow* window = getWindow();
    if (!window)
        return;
    const uint32_t flags = window->getWindowFlags();
    if (sender == m_minimize) {
        if (m_minimize->getValue() == 0 && (flags & UWindow::kStyleMinimizable))
            window->minimize(true);
    } else if (sender == m_maximize) {
        if (flags & UWindow::kStyleMaximizable) {
            if ((m_maximize->getValue() != 0) != window->isMaximized())
                window->maximize(m_maximize->getValue() != 0);
        } else if (m_maximize->getValue() != 0) {
            m_maximize->setValue(0);
        }
    } else if (sender == m_close) {
        if (m_close->getValue() == 0)
            if (FMessenger* messenger = FMessenger::instance())
                messenger->post(static_cast<CmObject*>(this), new FMessage("closeWindow"), true);
    } else if (sender == m_opacity) {
        if (flags & UWindow::kStyleOpacity2) {
            const int32_t range = m_opacity->getMax() - m_opacity->getMin();
            const float position =
                range > 0 ? static_cast<float>(m_opacity->getValue() - m_opacity->getMin()) / static_cast<float>(range) : 1.0f;
            window->setAlpha(position);
        }
    }
}

int32_t UWindowController::notify(FMessage& message)
{
    if (!message.hasName("closeWindow"))
        return 0;
    if (UWindow* window = getWindow())
        (void)window->close();
    return 1;
}

int32_t UWindowController::handleMessage(FMessage& message)
{
    if (message.hasName("MsgWindowMaximized")) {
        m_maximize->setValue(static_cast<int32_t>(message.getInt64Arg("state")));
        return 1;
    }
    if (message.hasName("MsgWindowSized")) {
        if (auto* window = castTo<UWindow>(message.getObjectArg("Window")))
            m_maximize->setValue(window->isMaximized() ? 1 : 0);
        return 1;
    }
    if (message.hasName("MsgWindowTitle")) {
        if (UWindow* window = getWindow())
            m_title->setText(window->getTitle().c_str());
        return 1;
    }
    return 0;
}
