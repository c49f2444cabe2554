#include "project/pprojectedit.h"

#include "foundation/object/cmclassinfo.h"
#include "project/mcommand.h"
#include "project/meditcontext.h"
#include "project/meditmethods.h"
#include "project/melementcommands.h"
#include "project/mevent.h"
#include "project/minsertcommand.h"
#include "project/mmacrocommand.h"
#include "project/mroot.h"
#include "project/mtrackevent.h"
#include "project/mtracklist.h"

CM_REGISTER_ABSTRACT_CLASS(PProjectEdit, 0)

PProjectEdit::PProjectEdit(const PProjectEdit& other)
    : CmObject(other), m_mode(other.m_mode), m_macroMode(other.m_macroMode), m_macro(other.m_macro)
{
    if (m_macro)
        m_macro->addReference();
}

PProjectEdit::~PProjectEdit()
{
    if (m_macro)
        m_macro->releaseReference();
}

Orvantide::tresult PProjectEdit::setMode(int32_t mode)
{
    // Only three modes are defined; anything else would leave submit without a rule.
    if (mode < kCollect || mode > kExecuteOnly)
        return Orvantide::kInvalidArgument;
    if (m_macro && mode != kExecuteOnly && mode != m_macroMode)
        return Orvantide::kInvalidArgument;
    m_mode = mode;
    return Orvantide::kResultOk;
}

MMacroCommand* PProjectEdit::getMacro(bool create)
{
    if (!m_macro && create) {
        m_macro = new MMacroCommand;
        m_macroMode = m_mode;
    }
    return m_macro;
}

Orvantide::tresult PProjectEdit::submit(MCommand* command)
{
    if (!command)
        return Orvantide::kInvalidArgument;
    if (m_mode != kCollect)
        command->executeWithoutHistory();
    if (m_mode == kExecuteOnly)
        command->releaseReference();
    else
        getMacro(true)->addCommand(command);
    return Orvantide::kResultOk;
}

void PProjectEdit::endEdit(MRoot* project, const char* description)
{
    if (!m_macro)
        return;
    MMacroCommand* macro = m_macro;
    m_macro = nullptr;
    if (m_mode == kCollect)
        (void)macro->performUnlessEmpty(description, project);
    else if (m_mode == kExecuteAndCollect && macro->count() > 0)
        (void)macro->submitPerformed(description, project, true);
    macro->releaseReference();
}

CmObject* PProjectEdit::objectOf(Orvantide::FUnknown* unknown, const char* className)
{
    if (!unknown)
        return nullptr;
    void* found = nullptr;
    if (unknown->queryInterface(CmObject::cmObjectIid, &found) != Orvantide::kResultOk || !found)
        return nullptr;
    auto* object = static_cast<CmObject*>(found);
    return object->isA(className) ? object : nullptr;
}

namespace {

MTrackList* projectEditTrackList(MEditContext* context)
{
    return dynamic_cast<MTrackList*>(context->getNode());
}

} // namespace

Orvantide::tresult PProjectEdit::insertObject(Orvantide::FUnknown* context, Orvantide::FUnknown* object)
{
    auto* editContext = static_cast<MEditContext*>(objectOf(context, MEditContext::kClassName));
    auto* event = static_cast<MEvent*>(objectOf(object, MEvent::kClassName));
    if (!editContext || !event)
        return Orvantide::kInvalidArgument;
    if (event->isA(MTrackEvent::kClassName)) {
        MTrackList* list = projectEditTrackList(editContext);
        if (!list)
            return Orvantide::kInvalidArgument;
        MRoot* root = editContext->getRoot();
        if (root && root->getMarkerTrack() == event)
            event->addReference();
        return submit(new MInsertTrackCommand(event, list, -1));
    }
    MEditMethods* methods = editContext->getEditMethods();
    if (!editContext->getNode() || !methods || !methods->acceptsEvent(event, *editContext))
        return Orvantide::kInvalidArgument;
    return submit(new MInsertCommand(event, editContext->getNode()));
}

Orvantide::tresult PProjectEdit::removeObject(Orvantide::FUnknown* context, Orvantide::FUnknown* object)
{
    auto* editContext = static_cast<MEditContext*>(objectOf(context, MEditContext::kClassName));
    auto* event = static_cast<MEvent*>(objectOf(object, MEvent::kClassName));
    if (!editContext || !event || !editContext->getNode())
        return Orvantide::kInvalidArgument;
    if (MTrackList* list = projectEditTrackList(editContext); list && event->isA(MTrackEvent::kClassName))
        return submit(new MRemoveTrackCommand(event, list));
    return submit(new MRemoveCommand(event, editContext->getNode()));
}

Orvantide::tresult PProjectEdit::moveTrack(Orvantide::FUnknown* context, Orvantide::FUnknown* track, int32_t index)
{
    auto* editContext = static_cast<MEditContext*>(objectOf(context, MEditContext::kClassName));
    auto* moved = static_cast<MEvent*>(objectOf(track, MTrackEvent::kClassName));
    MTrackList* list = editContext ? projectEditTrackList(editContext) : nullptr;
    if (!moved || !list)
        return Orvantide::kInvalidArgument;
    return submit(new MMoveTrackCommand(moved, list, index));
}
