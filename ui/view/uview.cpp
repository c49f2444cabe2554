#include "ui/view/uview.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UView, 0)

UView::~UView()
{
    if (s_destroyedHook)
        s_destroyedHook(this);
}
