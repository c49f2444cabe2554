#include "project/mrootpool.h"

#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_ABSTRACT_CLASS(MRootPool, 0)

Orvantide::IPtr<MRootPool> MRootPool::create(MRoot* root)
{
    CmClassDictionary* classes = CmClassDictionary::instance();
    if (!classes)
        return {};
    auto pool = castTo<MRootPool>(classes->createObject(kPoolClassName));
    if (pool)
        pool->attachRoot(root);
    return pool;
}
