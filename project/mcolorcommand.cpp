#include "project/mcolorcommand.h"

#include "foundation/archive/fintidattributelist.h"
#include "foundation/object/cmclassinfo.h"
#include "project/maccessor.h"
#include "project/mdatanode.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MColorCommand, 0)

namespace {

// Everything below the object may be drawn in its colour.
void announceColourBelow(MDataNode* node, int32_t depth)
{
    if (!node || depth > 64)
        return;
    for (int32_t i = 0, n = node->getCount(); i < n; ++i)
        if (MEvent* child = node->getAt(i)) {
            node->includeEvent(child, false);
            announceColourBelow(child->getNode(), depth + 1);
        }
}

} // namespace

MColorCommand::MColorCommand(MEvent* object, MDataNode* container, int64_t index)
    : MElementCommand(object, container), m_index(index)
{
    setFlag(kByIndex, true);
    setFlag(kRemove, index < 0);
}

MColorCommand::MColorCommand(MEvent* object, MDataNode* container, uint32_t rgb)
    : MElementCommand(object, container), m_index(-1), m_rgb(rgb & 0x00FFFFFFu)
{
    setFlag(kByIndex, false);
    setFlag(kRemove, false);
}

bool MColorCommand::colorIndexOf(const MEvent& object, int64_t& index)
{
    index = -1;
    return object.getAttributes() && object.getAttributes()->getInt64(kIndexKey, index);
}

bool MColorCommand::colorOf(const MEvent& object, uint32_t& rgb)
{
    int64_t value = 0;
    const bool found = object.getAttributes() && object.getAttributes()->getInt64(kColorKey, value);
    rgb = found ? static_cast<uint32_t>(value) : 0u;
    return found;
}

void MColorCommand::execute()
{
    if (!m_object) {
        setFlag(kUndoable, false);
        return;
    }
    MDataNode* container = m_container ? m_container : m_object->getParentNode();
    Orvantide::IPtr<MAccessor> accessor;
    if (container) {
        container->includeEvent(m_object, false);
        accessor = container->newAccessor(MLockMode::kWrite);
        if (!accessor && m_container) {
            setFlag(kUndoable, false);
            return;
        }
    }
    announceColourBelow(m_object->getNode(), 0);

    int64_t index = -1;
    uint32_t rgb = 0;
    const bool hadIndex = colorIndexOf(*m_object, index);
    const bool hadColour = colorOf(*m_object, rgb);
    const bool remove = hasFlag(kRemove);
    const bool byIndex = !remove && hasFlag(kByIndex);
    const bool same = remove ? (!hadIndex && !hadColour)
                             : byIndex ? (hadIndex && !hadColour && index == m_index)
                                       : (hadColour && !hadIndex && rgb == m_rgb);
    if (getState() == kNeverExecuted && same) {
        setFlag(kUndoable, false);
        return;
    }
    FIntIDAttributeList& attributes = m_object->attributes();
    if (remove) {
        attributes.remove(kIndexKey);
        attributes.remove(kColorKey);
    } else if (byIndex) {
        attributes.remove(kColorKey);
        attributes.setInt64(kIndexKey, m_index);
    } else {
        attributes.remove(kIndexKey);
        attributes.setInt64(kColorKey, m_rgb);
    }
    m_index = hadIndex ? index : -1;
    m_rgb = rgb;
    setFlag(kByIndex, hadIndex);
    setFlag(kRemove, !hadIndex && !hadColour);
}
