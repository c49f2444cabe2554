#include "foundation/value/gcommandvalue.h"

#include <atomic>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(GCommandValue, 0)

namespace {

std::atomic<FCommandFinder> s_commandFinder{nullptr};

} // namespace

void setCommandFinder(FCommandFinder finder)
{
    s_commandFinder.store(finder, std::memory_order_release);
}

CmObject* findCommandObject(const char* category, const char* name)
{
    const FCommandFinder finder = s_commandFinder.load(std::memory_order_acquire);
    return finder && category && name ? finder(category, name) : nullptr;
}

GCommandValue::GCommandValue(CmObject* command)
{
    setTarget(command, 0, false);
}

GCommandValue::GCommandValue(const char* category, const char* name)
{
    setTarget(findCommandObject(category, name), 0, false);
}

CmObject* GCommandValue::getCommand() const
{
    return castByClassName("GCommand", getTarget());
}
