#include "ui/dialog/uhelpbutton.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uvalue.h"
#include "ui/dialog/uonlinehelp.h"
#include "ui/window/uwindow.h"

CM_REGISTER_CLASS(UHelpButton, 0)

namespace helpbutton_detail {

const char* helpTitle(const char* title)
{
    return title && *title ? title : translateText("Help");
}

UWindow* windowOf(const UView* view)
{
    UView* window = view ? view->getWindow() : nullptr;
    return window && window->isA("UWindow") ? static_cast<UWindow*>(window) : nullptr;
}

} // namespace helpbutton_detail

UHelpButton::UHelpButton() : UHelpButton(URect(), 0, nullptr, nullptr) {}

UHelpButton::UHelpButton(const URect& frame, int32_t options, const char* title, const char* topic)
    : UTextButton(frame, options, nullptr, helpbutton_detail::helpTitle(title)), m_topic(topic ? topic : "")
{
    becomeOwnTarget();
}

void UHelpButton::becomeOwnTarget()
{
    if (UValue* value = getValueObject()) {
        value->setTarget(this, 0, false);
        value->removeDependent(this);
    }
}

void UHelpButton::setTopic(const char* topic)
{
    m_topic = topic ? topic : "";
    if (UWindow* window = helpbutton_detail::windowOf(this))
        window->setHelpTopic(m_topic.c_str());
}

void UHelpButton::attached(UView* to)
{
    if (!m_topic.empty())
        if (UWindow* window = helpbutton_detail::windowOf(to))
            window->setHelpTopic(m_topic.c_str());
    UTextButton::attached(to);
}

void UHelpButton::update(CmObject* sender, int32_t message)
{
    UValue* value = getValueObject();
    if (sender != value || message != 1) {
        UTextButton::update(sender, message);
        return;
    }
    UOnlineHelp* help = UOnlineHelp::instance();
    if (!help || value->getValue() == 0)
        return;
    std::string topic = m_topic;
    if (topic.empty())
        if (UWindow* window = helpbutton_detail::windowOf(this))
            topic = window->getHelpTopic();
    if (!topic.empty())
        (void)help->showTopic(topic.c_str());
}
