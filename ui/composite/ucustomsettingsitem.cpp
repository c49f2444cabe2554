#include "ui/composite/ucustomsettingsitem.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/value/uvalue.h"
#include "ui/dialog/idialogtemplates.h"

CM_REGISTER_CLASS(UCustomSettingsItem, 0)
CM_REGISTER_ABSTRACT_CLASS(UExtCustomSettingsItem, 0)

UCustomSettingsItem::UCustomSettingsItem(const char* name, const char* title, const char* condition, uint32_t flags)
    : m_name(name ? name : ""), m_title(title ? title : ""), m_condition(condition ? condition : ""), m_flags(flags)
{
}

const char* UCustomSettingsItem::findTemplate() const
{
    IDialogTemplates* templates = dialogTemplates();
    if (!templates)
        return nullptr;
    IDialogTemplates::TemplateInfo info;
    if (templates->findTemplate(m_name.c_str(), info))
        return m_name.c_str();
    if (!m_alternativeName.empty() && templates->findTemplate(m_alternativeName.c_str(), info))
        return m_alternativeName.c_str();
    return nullptr;
}

UExtCustomSettingsItem::UExtCustomSettingsItem(const char* name, const char* title, uint32_t flags,
                                               const char* condition)
    : UCustomSettingsItem(name, title, condition, flags), m_visibility(new UValue)
{
}

UExtCustomSettingsItem::~UExtCustomSettingsItem()
{
    // A control may still hold the value; it must no longer reach the settings.
    m_visibility->setTarget(nullptr, 0, false);
    (void)m_visibility->releaseReference();
}
