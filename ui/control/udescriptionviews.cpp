#include "ui/control/udescriptionviews.h"

#include <map>
#include <string>

#include "foundation/value/icontroller.h"
#include "foundation/value/uvalue.h"
#include "ui/control/unamedvalues.h"

namespace udescriptionviews_detail {

std::map<std::string, UDescriptionViewMaker, std::less<>>& makers()
{
    static std::map<std::string, UDescriptionViewMaker, std::less<>> table;
    return table;
}

} // namespace udescriptionviews_detail

void registerDescriptionView(std::string_view name, UDescriptionViewMaker maker)
{
    udescriptionviews_detail::makers()[std::string(name)] = maker;
}

UDescriptionViewMaker findDescriptionView(std::string_view name)
{
    auto& table = udescriptionviews_detail::makers();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

UValue* findDescriptionValue(std::string_view name, IController* controller)
{
    if (name.empty())
        return nullptr;
    const std::string text(name);
    if (UValue* value = findNamedValue(text.c_str(), controller))
        return value;
    if (!controller)
        return nullptr;
    UValue* value = controller->findValue(text.c_str());
    if (value)
        value->addReference();
    return value;
}
