#include "foundation/startup/finitializer.h"

#include <cstring>

#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/fstartuplist.h"

CM_REGISTER_CLASS(FInitializer, 0)

namespace {

using InitializerList = FStartupList<FInitializer>;

bool s_started = false;

} // namespace

FInitializer::FInitializer(Function function, const char* name, const char* predecessor)
    : m_function(function), m_name(name), m_predecessor(predecessor)
{
    InitializerList::made().push_back(this);
}

FInitializer::FInitializer(const FInitializer& other)
    : CmObject(other), m_function(other.m_function), m_name(other.m_name), m_predecessor(other.m_predecessor)
{
}

FInitializer::~FInitializer()
{
    InitializerList::remove(this);
}

bool FInitializer::runAll()
{
    s_started = true;
    // Taken at once: a step that registers another, or a record that goes while the run is on, must
    // not touch the list being walked.
    const auto list = InitializerList::take();
    if (!list)
        return true;
    std::vector<const FInitializer*> pending(list->begin(), list->end());
    std::vector<const char*> done;
    const auto hasRun = [&](const char* name) {
        return std::any_of(done.begin(), done.end(),
                           [&](const char* d) { return d != nullptr && std::strcmp(d, name) == 0; });
    };
    bool force = false;
    while (!pending.empty()) {
        std::vector<const FInitializer*> deferred;
        for (const FInitializer* record : pending) {
            if (!force && record->m_predecessor != nullptr && !hasRun(record->m_predecessor)) {
                deferred.push_back(record);
                continue;
            }
            if (record->m_function != nullptr && !record->m_function())
                return false;
            done.push_back(record->m_name);
        }
        // A pass that ran nothing can only be ended by running the rest whatever they wait for.
        if (deferred.size() == pending.size())
            force = true;
        pending = std::move(deferred);
    }
    return true;
}

void FInitializer::discardAll()
{
    InitializerList::take();
    s_started = false;
}

bool FInitializer::hasStarted()
{
    return s_started;
}
