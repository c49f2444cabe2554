#include "media/database/attributeregistry.h"

namespace OvMedia {

AttributeHandler::AttributeHandler(const char* name, const char* displayText)
    : m_name(name ? name : ""), m_displayText(displayText ? displayText : "")
{
}

AttributeRegistry& AttributeRegistry::instance()
{
    static AttributeRegistry s_registry;
    return s_registry;
}

AttributeHandler* AttributeRegistry::registerHandler(std::unique_ptr<AttributeHandler> handler)
{
    if (!handler || handler->getName().empty())
        return nullptr;
    if (AttributeHandler* known = find(handler->getName().c_str()))
        return known;
    m_handlers.push_back(std::move(handler));
    return m_handlers.back().get();
}

AttributeHandler* AttributeRegistry::find(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& handler : m_handlers)
        if (handler->getName() == name)
            return handler.get();
    return nullptr;
}

} // namespace OvMedia
