#include "ui/dialog/uhelpswitch.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/uvalue.h"
#include "ui/dialog/uonlinehelp.h"
#include "ui/window/uwindow.h"

CM_REGISTER_CLASS(UHelpSwitch, 0)

namespace helpswitch_detail {

UWindow* windowOf(const UView* view)
{
    UView* window = view ? view->getWindow() : nullptr;
    return window && window->isA("UWindow") ? static_cast<UWindow*>(window) : nullptr;
}

} // namespace helpswitch_detail

UHelpSwitch::UHelpSwitch() : UHelpSwitch(URect(), nullptr, nullptr, nullptr) {}

UHelpSwitch::UHelpSwitch(const URect& frame, const char* title, const char* topic, UBitmap* bitmap)
    : UTextSwitch(frame, bitmap, title && *title ? title : translateText("Help"), USwitchBase::kMomentaryQuiet),
      m_topic(topic ? topic : "")
{
    becomeOwnTarget();
}

void UHelpSwitch::becomeOwnTarget()
{
    if (UValue* value = getValueObject()) {
        value->setTarget(this, 0, false);
        value->removeDependent(this);
    }
}

void UHelpSwitch::setTopic(const char* topic)
{
    m_topic = topic ? topic : "";
    if (UWindow* window = helpswitch_detail::windowOf(this))
        window->setHelpTopic(m_topic.c_str());
}

void UHelpSwitch::attached(UView* to)
{
    if (UWindow* window = helpswitch_detail::windowOf(to))
        window->setHelpTopic(m_topic.c_str());
    UTextSwitch::attached(to);
}

void UHelpSwitch::update(CmObject* sender, int32_t message)
{
    UValue* value = getValueObject();
    if (sender != value || message != 1) {
        UTextSwitch::update(sender, message);
        return;
    }
    UOnlineHelp* help = UOnlineHelp::instance();
    if (help && value->getValue() != 0)
        (void)help->showTopic(m_topic.c_str());
}
