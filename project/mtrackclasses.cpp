#include "project/mtrackclasses.h"

#include "foundation/component/fcomponentregistry.h"
#include "project/mroot.h"
#include "project/mtrackevent.h"

MTrackEventConstructorArray& MTrackEventConstructorArray::global()
{
    static MTrackEventConstructorArray s_global;
    return s_global;
}

void MTrackEventConstructorArray::registerTrackConstructor(
    std::unique_ptr<MTrackEventConstructor> constructor)
{
    if (constructor)
        m_constructors.push_back(std::move(constructor));
}

MTrackEventConstructor* MTrackEventConstructorArray::findTrackConstructor(CmObject* object, MRoot* root) const
{
    for (const auto& constructor : m_constructors)
        if (constructor->accepts(object, root))
            return constructor.get();
    return nullptr;
}

Orvantide::IPtr<MTrackEvent> MTrackEventConstructorArray::createTrackFor(CmObject* object, MRoot* root) const
{
    MTrackEventConstructor* constructor = findTrackConstructor(object, root);
    return constructor ? constructor->create(object, root) : Orvantide::IPtr<MTrackEvent>();
}

bool MTrackEventConstructorArray::canCreateTrackFor(CmObject* object, MRoot* root) const
{
    return findTrackConstructor(object, root) != nullptr;
}

Orvantide::IPtr<MTrackEvent> MTrackClasses::createTrack(FComponentRegistry& registry, const char* name,
                                                        MRoot* root)
{
    if (!name)
        return {};
    return castTo<MTrackEvent>(registry.createTyped(MTrackEvent::kClassName, root, kCategory, name));
}
