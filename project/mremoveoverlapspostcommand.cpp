#include "project/mremoveoverlapspostcommand.h"

#include <algorithm>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmlinkedlist.h"
#include "project/maccessor.h"
#include "project/mcommandpreparer.h"
#include "project/mdatanode.h"
#include "project/meditcontext.h"
#include "project/meditmethods.h"
#include "project/melementcommands.h"
#include "project/mevent.h"
#include "project/mreplacecommand.h"

CM_REGISTER_ABSTRACT_CLASS(MRemoveOverlapsPostCommand, 0)
CM_REGISTER_ABSTRACT_CLASS(MRemoveRangePostCommand, 0)

namespace {

constexpr double kPostEditEarliest = -432000.0;
constexpr double kPostEditLatest = 432000.0;

// A piece replaced by its own pieces leaves the kept list.
void dropPiece(std::vector<Orvantide::IPtr<MEvent>>& kept, const MEvent* piece)
{
    kept.erase(std::remove_if(kept.begin(), kept.end(), [piece](const auto& held) { return held.get() == piece; }),
               kept.end());
}

// Splits at an absolute position; the pieces are new and lie in no node yet, whatever the copy took
// over from the original.
bool splitPiece(MEvent* object, MContext& context, double position, Orvantide::IPtr<MEvent>& left,
                Orvantide::IPtr<MEvent>& right)
{
    if (!object->split(context, position, left, right))
        return false;
    for (MEvent* piece : {left.get(), right.get()})
        if (piece && piece->getParentNode() == object->getParentNode())
            piece->setParentNode(nullptr);
    return true;
}

} // namespace

MRemoveOverlapsPostCommand::MRemoveOverlapsPostCommand(MEditContext* context, MEvent* object) : m_context(context)
{
    if (m_context)
        m_context->addReference();
    addObject(object);
}

MRemoveOverlapsPostCommand::~MRemoveOverlapsPostCommand()
{
    releaseInputs();
}

void MRemoveOverlapsPostCommand::releaseInputs()
{
    for (MEvent* object : m_objects)
        object->releaseReference();
    m_objects.clear();
    if (m_context)
        m_context->releaseReference();
    m_context = nullptr;
}

void MRemoveOverlapsPostCommand::addObject(MEvent* object)
{
    if (!object)
        return;
    object->addReference();
    m_objects.push_back(object);
}

void MRemoveOverlapsPostCommand::execute()
{
    if (getState() == kNeverExecuted && m_context && m_context->getNode() && !m_objects.empty()) {
        if (m_amongEdited)
            cutAmongEdited();
        cutOthers();
    }
    releaseInputs();
    MMacroCommand::execute();
}

void MRemoveOverlapsPostCommand::cutAmongEdited()
{
    MEditContext& context = *m_context;
    MDataNode* container = context.getNode();
    std::vector<MEvent*> sorted = m_objects;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MEvent* a, const MEvent* b) { return a->compare(b) < 0; });
    double reached = kPostEditEarliest;
    for (MEvent* object : sorted) {
        if (object->hasFlag(MEvent::kSizeLocked))
            continue;
        const double start = context.getEventStartSeconds(object);
        const double end = context.getEventEndSeconds(object);
        if (reached > start) {
            Orvantide::IPtr<MEvent> left;
            Orvantide::IPtr<MEvent> right;
            if (end < reached || !splitPiece(object, context, reached, left, right) || !right) {
                addCommand(new MRemoveCommand(object, container));
            } else {
                if (object->hasFlag(MEvent::kSelected))
                    right->setSelected(true);
                addCommand(new MReplaceCommand(container, object, right.get()));
            }
        }
        reached = std::max(reached, end);
    }
}

void MRemoveOverlapsPostCommand::cutOthers()
{
    MEditContext& context = *m_context;
    MDataNode* container = context.getNode();
    double earliest = kPostEditLatest;
    double latest = 0.0;
    MRangeList covered;
    for (MEvent* object : m_objects) {
        const double start = context.getEventStartSeconds(object);
        const double end = context.getEventEndSeconds(object);
        earliest = std::min(earliest, start);
        latest = std::max(latest, end);
        covered.addRange(start, end);
    }
    if (!(latest > earliest))
        return;

    std::vector<Orvantide::IPtr<MEvent>> others;
    if (auto accessor = container->newAccessor(MLockMode::kRead)) {
        accessor->first();
        while (!accessor->isDone())
            if (MEvent* object = accessor->next())
                others.push_back(Orvantide::IPtr<MEvent>::share(object));
    }
    CmLinkedList edited;
    for (MEvent* object : m_objects)
        edited.add(object);
    FMessage ask(kKeepOverlapsMessage);
    ask.setObjectArg(kOthersArg, &edited);

    for (const auto& held : others) {
        MEvent* object = held.get();
        if (std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end())
            continue;
        const double a = context.getEventStartSeconds(object);
        if (a > latest)
            break;
        const double c = context.getEventEndSeconds(object);
        if (c < earliest || object->hasFlag(MEvent::kSizeLocked) || object->notify(ask) == 1)
            continue;

        std::vector<Orvantide::IPtr<MEvent>> kept;
        auto current = Orvantide::IPtr<MEvent>::share(object);
        bool removed = false;
        double b = 0.0;
        double d = 0.0;
        for (int32_t i = 0; covered.getRange(i, b, d); ++i) {
            if (b > a && b < c) {
                Orvantide::IPtr<MEvent> left;
                Orvantide::IPtr<MEvent> right;
                if (!splitPiece(current.get(), context, b, left, right) || !left)
                    continue;
                dropPiece(kept, current.get());
                kept.push_back(left);
                if (d < c) {
                    Orvantide::IPtr<MEvent> before;
                    Orvantide::IPtr<MEvent> after;
                    if (splitPiece(current.get(), context, d, before, after) && after)
                        kept.push_back(after);
                }
                current = kept.back();
            } else if (b <= a && d >= c) {
                if (kept.empty()) {
                    addCommand(new MRemoveCommand(object, container));
                    removed = true;
                }
            } else if (d > a && d < c) {
                Orvantide::IPtr<MEvent> left;
                Orvantide::IPtr<MEvent> right;
                if (!splitPiece(current.get(), context, d, left, right) || !right)
                    continue;
                dropPiece(kept, current.get());
                kept.push_back(right);
                current = right;
            }
        }
        if (removed || kept.empty())
            continue;
        auto* replace = new MReplaceCommand(container, object, nullptr);
        for (const auto& piece : kept)
            replace->addNew(piece.get());
        addCommand(replace);
    }
}

MRemoveRangePostCommand::MRemoveRangePostCommand(MEditContext* context, double start, double length)
    : m_context(context), m_start(start), m_length(length)
{
    if (m_context)
        m_context->addReference();
}

MRemoveRangePostCommand::~MRemoveRangePostCommand()
{
    if (m_context)
        m_context->releaseReference();
}

void MRemoveRangePostCommand::execute()
{
    if (getState() == kNeverExecuted && m_context) {
        MEditMethods* methods = m_context->getEditMethods();
        if (methods) {
            MCommandPreparer preparer(m_context->getRoot(), this);
            methods->deleteRange(preparer, *m_context, m_start, m_length, false, {}, false);
        }
        m_context->releaseReference();
        m_context = nullptr;
    }
    MMacroCommand::execute();
}
