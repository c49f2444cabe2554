#include "ui/composite/ucustomsettingsitem.h"

#include "foundation/object/cmclassinfo.h"
#include "ui/dialog/idialogtemplates.h"

CM_REGISTER_CLASS(UCustomSettingsItem, 0)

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
