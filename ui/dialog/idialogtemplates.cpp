#include "ui/dialog/idialogtemplates.h"

namespace dialogtemplates_detail {
IDialogTemplates* s_templates = nullptr;
} // namespace dialogtemplates_detail

void setDialogTemplates(IDialogTemplates* templates)
{
    dialogtemplates_detail::s_templates = templates;
}

IDialogTemplates* dialogTemplates()
{
    return dialogtemplates_detail::s_templates;
}
