#include "studio/engine/zykopdownmixpatcher.h"

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(ZykOpDownmixPatcher, 1)

void ZykOpDownmixPatcher::setPins(const ASpeakerArrangement& input, const ASpeakerArrangement& output)
{
    setInputArrangement(0, input);
    setOutputArrangement(0, output);
    m_inputRoutes.assign(static_cast<size_t>(input.getSpeakerCount()), RouteList());
    m_outputRoutes.assign(static_cast<size_t>(output.getSpeakerCount()), RouteList());
}
