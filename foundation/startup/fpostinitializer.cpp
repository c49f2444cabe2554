#include "foundation/startup/fpostinitializer.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/fstartuplist.h"

CM_CLASS_WITHOUT_RECORD(FPostInitializer)

using PostInitializerList = FStartupList<FPostInitializer>;

FPostInitializer::FPostInitializer(Function function, const char* name) : m_function(function), m_name(name)
{
    PostInitializerList::made().push_back(this);
}

FPostInitializer::FPostInitializer(const FPostInitializer& other)
    : CmObject(other), m_function(other.m_function), m_name(other.m_name)
{
}

FPostInitializer::~FPostInitializer()
{
    PostInitializerList::remove(this);
}

bool FPostInitializer::runAll()
{
    const auto list = PostInitializerList::take();
    if (!list)
        return true;
    bool result = true;
    for (const FPostInitializer* record : *list) {
        result = record->m_function == nullptr || record->m_function();
        if (!result)
            break;
    }
    return result;
}

void FPostInitializer::discardAll()
{
    PostInitializerList::take();
}
