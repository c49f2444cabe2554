#include "project/msplitcommand.h"

#include <algorithm>

#include "foundation/object/cmclassinfo.h"
#include "project/mcontext.h"
#include "project/mdatanode.h"
#include "project/mevent.h"

CM_REGISTER_CLASS(MSplitCommand, 0)

MSplitCommand::MSplitCommand(MEvent* object, MContext* context, double position)
    : MReplaceCommand(context ? context->getNode() : nullptr, object, nullptr),
      m_context(context ? new MContext(*context) : nullptr),
      m_positions{position}
{
    setKeepFlag(0);
}

MSplitCommand::MSplitCommand(MDataNode* container, MEvent* oldObject, MEvent* newObject)
    : MReplaceCommand(container, oldObject, newObject)
{
    setKeepFlag(0);
}

MSplitCommand::MSplitCommand(const MSplitCommand& other)
    : MReplaceCommand(other), m_context(other.m_context), m_positions(other.m_positions)
{
    if (m_context)
        m_context->addReference();
}

MSplitCommand::~MSplitCommand()
{
    if (m_context)
        m_context->releaseReference();
}

void MSplitCommand::addPosition(double position)
{
    const auto at = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    if (at != m_positions.end() && *at == position)
        return;
    m_positions.insert(at, position);
}

bool MSplitCommand::cut(MEvent& object, std::vector<Orvantide::IPtr<MEvent>>& pieces, MEvent*& selectAfter)
{
    const bool selectLast = object.hasFlag(MEvent::kSelected) && m_positions.size() == 1;
    auto current = Orvantide::IPtr<MEvent>::share(&object);
    for (size_t i = 0; i < m_positions.size(); ++i) {
        const double position = m_positions[i];
        Orvantide::IPtr<MEvent> left;
        Orvantide::IPtr<MEvent> right;
        if (current->split(*m_context, position, left, right)) {
            if (left)
                pieces.push_back(left);
        } else if (m_positions.size() == 1 && object.hasFlag(MEvent::kVirtualGroupMember)) {
            // A group member the cut misses is replaced by a copy that can join its side's group.
            const double start = m_context->getEventStartSeconds(&object);
            const double end = m_context->getEventEndSeconds(&object);
            if (position >= start && position <= end)
                return false;
            left = object.clone(2);
            if (!left)
                return false;
            pieces.push_back(left);
        } else {
            return false;
        }
        if (i + 1 == m_positions.size()) {
            if (right) {
                pieces.push_back(right);
                if (selectLast)
                    selectAfter = right.get();
            }
        } else if (right) {
            current = right;
        } else {
            return false;
        }
    }
    return true;
}

void MSplitCommand::execute()
{
    if (getState() == kNeverExecuted && m_context && getNewObjects().empty() && getOldObjects().size() == 1) {
        std::vector<Orvantide::IPtr<MEvent>> pieces;
        MEvent* selectAfter = nullptr;
        if (!cut(*getOldObjects().front(), pieces, selectAfter)) {
            // The pieces made so far go with the local list.
            setFlag(kUndoable, false);
            setFlag(kOwnsObject, false);
            return;
        }
        MDataNode* parent = getOldObjects().front()->getParentNode();
        for (const auto& piece : pieces) {
            // A piece is new and lies in no node yet, whatever its copy took over.
            if (parent && piece->getParentNode() == parent)
                piece->setParentNode(nullptr);
            addNew(piece.get());
        }
        if (selectAfter)
            selectAfter->setSelected(true);
    }
    MReplaceCommand::execute();
}
