#include "project/mprojectactioninterpreter.h"

#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<MProjectActionInterpreter>>& actionInterpreters()
{
    static std::vector<std::unique_ptr<MProjectActionInterpreter>> s_interpreters;
    return s_interpreters;
}

} // namespace

bool MProjectActionInterpreter::registerInterpreter(MProjectActionInterpreter* interpreter)
{
    if (!interpreter)
        return false;
    actionInterpreters().emplace_back(interpreter);
    return true;
}

int32_t MProjectActionInterpreter::runInterpreters(CmObject* target, GAction* action, int32_t argument)
{
    for (const auto& interpreter : actionInterpreters())
        if (const int32_t answer = interpreter->interpretAction(target, action, argument))
            return answer;
    return 0;
}

int32_t MProjectActionInterpreter::countInterpreters()
{
    return static_cast<int32_t>(actionInterpreters().size());
}

void MProjectActionInterpreter::deleteAll()
{
    actionInterpreters().clear();
}
