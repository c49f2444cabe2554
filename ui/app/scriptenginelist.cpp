#include "ui/app/scriptenginelist.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(ScriptEngineList, 0)

namespace scriptenginelist_detail {
ScriptEngineList* s_registered = nullptr;
}

ScriptEngineList::ScriptEngineList()
{
    if (!scriptenginelist_detail::s_registered)
        scriptenginelist_detail::s_registered = this;
}

ScriptEngineList::~ScriptEngineList()
{
    removeAll();
    if (scriptenginelist_detail::s_registered == this)
        scriptenginelist_detail::s_registered = nullptr;
}

ScriptEngineList* ScriptEngineList::instance()
{
    return scriptenginelist_detail::s_registered;
}
