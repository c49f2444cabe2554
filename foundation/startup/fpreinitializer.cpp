#include "foundation/startup/fpreinitializer.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/fstartuplist.h"

CM_CLASS_WITHOUT_RECORD(FPreInitializer)

using PreInitializerList = FStartupList<FPreInitializer>;

FPreInitializer::FPreInitializer(Function function, const char* name, int32_t order)
    : m_function(function), m_name(name), m_order(order)
{
    auto& list = PreInitializerList::made();
    // After every record of the same order: registration order among equals.
    auto at =
        std::find_if(list.begin(), list.end(), [&](const FPreInitializer* r) { return r->m_order > order; });
    list.insert(at, this);
}

FPreInitializer::FPreInitializer(const FPreInitializer& other)
    : CmObject(other), m_function(other.m_function), m_name(other.m_name), m_order(other.m_order)
{
}

FPreInitializer::~FPreInitializer()
{
    PreInitializerList::remove(this);
}

int32_t FPreInitializer::compare(const CmObject* other) const
{
    if (other == nullptr || !other->isA(kClassName))
        return CmObject::compare(other);
    const auto otherOrder = static_cast<const FPreInitializer*>(other)->m_order;
    return m_order < otherOrder ? -1 : (m_order > otherOrder ? 1 : 0);
}

bool FPreInitializer::runAll()
{
    const auto list = PreInitializerList::take();
    if (!list)
        return true;
    bool result = true;
    for (const FPreInitializer* record : *list) {
        result = record->m_function == nullptr || record->m_function();
        if (!result)
            break;
    }
    return result;
}

void FPreInitializer::discardAll()
{
    PreInitializerList::take();
}
