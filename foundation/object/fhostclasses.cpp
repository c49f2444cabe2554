#include "foundation/object/fhostclasses.h"

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/object/cmclassinfo.h"

CM_CLASS_WITHOUT_RECORD(FHostClassEntry)
CM_CLASS_WITHOUT_RECORD(FWrapperEntry)

namespace Orvantide {
const TUID IHostClasses::iid = {0x83, 0x96, 0xC8, 0xEE, 0xDB, 0x80, 0x36, 0x43,
                                0x91, 0x77, 0x27, 0x3E, 0x13, 0x8A, 0x76, 0x3B};
} // namespace Orvantide

namespace {

using Orvantide::IPtr;

// Made on first use, so that registrations work whichever object file initialises first; they live
// until the program ends.
std::vector<IPtr<FHostClassEntry>>& hostClassList()
{
    static std::vector<IPtr<FHostClassEntry>> s_list;
    return s_list;
}

std::vector<IPtr<FWrapperEntry>>& wrapperList()
{
    static std::vector<IPtr<FWrapperEntry>> s_list;
    return s_list;
}

// Exists from the first registration until runStartupFunctions has run it.
std::unique_ptr<std::vector<FStartupFunction>>& startupList()
{
    static std::unique_ptr<std::vector<FStartupFunction>> s_list;
    return s_list;
}

} // namespace

bool FHostClassEntry::hasClassId(const Orvantide::TUID classId) const
{
    return std::memcmp(m_classId.data(), classId, sizeof(Orvantide::TUID)) == 0;
}

bool FHostClassEntry::isEqual(const CmObject* other) const
{
    const auto* entry = castTo<const FHostClassEntry>(const_cast<CmObject*>(other));
    return entry ? entry->m_classId == m_classId : CmObject::isEqual(other);
}

bool registerHostClass(const FUID& classId, FHostClassCreator creator)
{
    if (!creator)
        return false;
    hostClassList().push_back(IPtr<FHostClassEntry>::adopt(new FHostClassEntry(classId, creator)));
    return true;
}

Orvantide::FUnknown* createHostClassObject(const Orvantide::TUID classId)
{
    if (!classId)
        return nullptr;
    for (const auto& entry : hostClassList())
        if (entry->hasClassId(classId))
            return entry->getCreator()();
    return nullptr;
}

int32_t registerStartupFunction(int32_t token, FStartupFunction function)
{
    if (function) {
        auto& list = startupList();
        if (!list)
            list = std::make_unique<std::vector<FStartupFunction>>();
        list->push_back(function);
    }
    return token;
}

void runStartupFunctions()
{
    // Detached before running, so that a function may queue another without disturbing the walk;
    // such late ones run in the next round.
    while (auto list = std::move(startupList())) {
        for (FStartupFunction function : *list)
            function();
    }
}

void registerWrapperEntry(const char* className, FWrapFunction wrap)
{
    if (className && wrap)
        wrapperList().push_back(IPtr<FWrapperEntry>::adopt(new FWrapperEntry(className, wrap)));
}

Orvantide::FUnknown* wrapByClass(CmObject* object)
{
    const auto& wrappers = wrapperList();
    if (!object || wrappers.empty())
        return nullptr;
    for (const CmClassInfo* record = object->getClassInfo(); record; record = record->getParent())
        for (const auto& entry : wrappers)
            if (cmClassNameEquals(entry->getWrappedClassName(), record->getName()))
                return entry->getWrapFunction()(object);
    return nullptr;
}

Orvantide::tresult FHostClasses::createInstance(const Orvantide::TUID classId, Orvantide::FUnknown** obj)
{
    if (!obj)
        return Orvantide::kInvalidArgument;
    *obj = createHostClassObject(classId);
    return *obj ? Orvantide::kResultOk : Orvantide::kResultFalse;
}
