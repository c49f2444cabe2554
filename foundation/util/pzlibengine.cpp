#include "foundation/util/pzlibengine.h"

#include "foundation/component/fcomponentdescription.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/util/pzlibcomp.h"
#include "foundation/util/pzlibdecomp.h"

namespace {

Orvantide::FUnknown* createZlibEngine()
{
    return new PZlibEngine;
}

CmObject* createZlibComponent(CmObject*, FComponentDescription*)
{
    return new PZlibEngine;
}

[[maybe_unused]] const int32_t s_engineRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(PZlibEngine::engineID(), &createZlibEngine);
    (void)PZlibEngine::registerIn(FComponentRegistry::global());
});

} // namespace

bool PZlibEngine::registerIn(FComponentRegistry& registry)
{
    if (registry.findEntry(kCategory, kName))
        return true;
    return registry.registerClass(kCategory, kName, FComponentDescription::kManyInstances, &createZlibComponent, &engineID()) != nullptr;
}

const FUID& PZlibEngine::engineID()
{
    static const FUID s_id(0x443752F1, 0x5680439C, 0xAC5CB48A, 0x13A8D6DE);
    return s_id;
}

std::unique_ptr<ICompressor> PZlibEngine::createCompressor()
{
    return std::make_unique<PZLibComp>();
}

std::unique_ptr<IDecompressor> PZlibEngine::createDecompressor()
{
    return std::make_unique<PZLibDecomp>();
}
