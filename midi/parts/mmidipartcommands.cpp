#include "midi/parts/mmidipartcommands.h"

#include "foundation/object/cmclassinfo.h"
#include "midi/parts/mmidipart.h"
#include "project/mdatanode.h"

#include <algorithm>

CM_REGISTER_CLASS(MMidiPartTransposeCommand, 0)
CM_REGISTER_CLASS(MMidiPartVelocityCommand, 0)

namespace midipartcommands_detail {

int16_t clampToInt16(int32_t value)
{
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

} // namespace midipartcommands_detail

MMidiPartTransposeCommand::MMidiPartTransposeCommand(MMidiPartEvent* part, MRoot* root, int32_t value)
    : MElementCommand(part, part ? part->getParentNode() : nullptr),
      m_value(midipartcommands_detail::clampToInt16(value))
{
    (void)root;
}

void MMidiPartTransposeCommand::execute()
{
    auto* part = castTo<MMidiPartEvent>(m_object);
    if (!part || (getState() == 0 && part->getTranspose() == m_value)) {
        setFlag(kUndoable, false);
        return;
    }
    const int16_t previous = part->getTranspose();
    part->setTransposeValue(m_value);
    if (m_container)
        m_container->includeEvent(part, true);
    m_value = previous;
}

MMidiPartVelocityCommand::MMidiPartVelocityCommand(MMidiPartEvent* part, MDataNode* container, int32_t value)
    : MElementCommand(part, container), m_value(midipartcommands_detail::clampToInt16(value))
{
}

void MMidiPartVelocityCommand::execute()
{
    auto* part = castTo<MMidiPartEvent>(m_object);
    if (!part || (getState() == 0 && part->getVelocityValue() == m_value)) {
        setFlag(kUndoable, false);
        return;
    }
    const int16_t previous = part->getVelocityValue();
    part->setVelocityValue(m_value);
    if (m_container)
        m_container->includeEvent(part, true);
    m_value = previous;
}
