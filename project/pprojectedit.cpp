#include "project/pprojectedit.h"

#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "project/gaction.h"
#include "project/mcommand.h"
#include "project/mcommandpreparer.h"
#include "project/meditcontext.h"
#include "project/meditmethods.h"
#include "project/melementcommands.h"
#include "project/mevent.h"
#include "project/minsertcommand.h"
#include "project/mmacrocommand.h"
#include "project/mprojectrange.h"
#include "project/mroot.h"
#include "project/mtrackaction.h"
#include "project/mtrackevent.h"
#include "project/mtracklist.h"
#include "project/mtransfermatrix.h"
#include "project/qozcommand.h"

CM_REGISTER_ABSTRACT_CLASS(PProjectEdit, 0)

namespace {

Orvantide::IPtr<CmObject> copyWholeProjectRange(MRoot& root, double from, double to, int32_t flags,
                                                int32_t option)
{
    return MProjectRange::copyProjectRange(&root, from, to, flags, option);
}

bool pasteWholeProjectRange(MRoot& root, MMacroCommand& macro, CmObject* matrix, double position,
                            int32_t flags, int32_t option)
{
    return MProjectRange::pasteProjectRange(&root, &macro, castTo<MTransferMatrix>(matrix), position, flags,
                                            option);
}

PProjectEdit::CopyProjectRange s_copyProjectRange = &copyWholeProjectRange;
PProjectEdit::PasteProjectRange s_pasteProjectRange = &pasteWholeProjectRange;

Orvantide::FUnknown* createProjectEdit()
{
    return static_cast<Orvantide::IProjectEdit2*>(new PProjectEdit);
}

void registerProjectEditClasses()
{
    (void)registerHostClass(FUID(Orvantide::IProjectEdit::iid), &createProjectEdit);
    (void)registerHostClass(FUID(Orvantide::IProjectEdit2::iid), &createProjectEdit);
}

const int32_t s_projectEditClasses = registerStartupFunction(0, &registerProjectEditClasses);

// A preparer whose macro, sub-macro closed, is handed over as one command.
class ProjectEditPreparer : public MCommandPreparer {
public:
    using MCommandPreparer::MCommandPreparer;
    MMacroCommand* take() { return takeMacro(); }
};

MTrackList* projectEditTrackList(MEditContext* context)
{
    return dynamic_cast<MTrackList*>(context->getNode());
}

} // namespace

void PProjectEdit::setProjectRangeFunctions(CopyProjectRange copy, PasteProjectRange paste)
{
    s_copyProjectRange = copy ? copy : &copyWholeProjectRange;
    s_pasteProjectRange = paste ? paste : &pasteWholeProjectRange;
}

PProjectEdit::PProjectEdit(const PProjectEdit& other)
    : Orvantide::IProjectEdit2(), CmObject(other), m_mode(other.m_mode), m_macroMode(other.m_macroMode),
      m_macro(other.m_macro)
{
    if (m_macro)
        m_macro->addReference();
}

PProjectEdit::~PProjectEdit()
{
    if (m_macro)
        m_macro->releaseReference();
}

Orvantide::tresult PProjectEdit::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* face = static_cast<Orvantide::IProjectEdit2*>(this);
    if (Orvantide::offerInterface(
            iid, obj, static_cast<CmObject*>(this),
            {{Orvantide::IProjectEdit::iid, face}, {Orvantide::IProjectEdit2::iid, face}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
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

Orvantide::tresult PProjectEdit::endEdit(MRoot* project, const char* description)
{
    if (!m_macro)
        return Orvantide::kResultOk;
    MMacroCommand* macro = m_macro;
    m_macro = nullptr;
    bool done = true;
    if (m_mode == kCollect) {
        // A child that failed rolled the others back; a step that changed nothing is no failure.
        (void)macro->performUnlessEmpty(description, project);
        done = !macro->hasFlag(MCommand::kFailed);
    } else if (m_mode == kExecuteAndCollect && macro->count() > 0) {
        done = macro->submitPerformed(description, project, true);
    }
    macro->releaseReference();
    return done ? Orvantide::kResultOk : Orvantide::kResultFailed;
}

Orvantide::tresult PProjectEdit::endEdit(Orvantide::FUnknown* project, const char* description)
{
    return endEdit(static_cast<MRoot*>(objectOf(project, MRoot::kClassName)), description);
}

PProjectEdit* PProjectEdit::openEditOf(Orvantide::FUnknown* edit)
{
    auto* found = static_cast<PProjectEdit*>(objectOf(edit, kClassName));
    return found && found->isOpen() ? found : nullptr;
}

CmObject* PProjectEdit::objectOf(Orvantide::FUnknown* unknown, const char* className)
{
    CmObject* object = cmObjectOf(unknown);
    return object && object->isA(className) ? object : nullptr;
}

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

Orvantide::tresult PProjectEdit::moveObject(Orvantide::FUnknown* fromContext, Orvantide::FUnknown* toContext,
                                            Orvantide::FUnknown* object)
{
    auto* from = static_cast<MEditContext*>(objectOf(fromContext, MEditContext::kClassName));
    auto* to = static_cast<MEditContext*>(objectOf(toContext, MEditContext::kClassName));
    auto* event = static_cast<MEvent*>(objectOf(object, MEvent::kClassName));
    if (!from || !to || !event || !from->getNode() || !to->getNode())
        return Orvantide::kInvalidArgument;
    ProjectEditPreparer preparer(from->getRoot());
    preparer.moveEvent(event, from, to, event->getStart(), 0);
    MMacroCommand* macro = preparer.take();
    return macro ? submit(macro) : Orvantide::kResultOk;
}

Orvantide::tresult PProjectEdit::moveTrack(Orvantide::FUnknown* context, Orvantide::FUnknown* track,
                                           int32_t index)
{
    auto* editContext = static_cast<MEditContext*>(objectOf(context, MEditContext::kClassName));
    auto* moved = static_cast<MEvent*>(objectOf(track, MTrackEvent::kClassName));
    MTrackList* list = editContext ? projectEditTrackList(editContext) : nullptr;
    if (!moved || !list)
        return Orvantide::kInvalidArgument;
    return submit(new MMoveTrackCommand(moved, list, index));
}

Orvantide::tresult PProjectEdit::createTransfer(Orvantide::FUnknown* project, double start, double end,
                                                Orvantide::FUnknown** transfer)
{
    auto* root = static_cast<MRoot*>(objectOf(project, MRoot::kClassName));
    if (!root || !transfer)
        return Orvantide::kInvalidArgument;
    *transfer = nullptr;
    Orvantide::IPtr<CmObject> matrix =
        s_copyProjectRange ? s_copyProjectRange(*root, start, end, 0, 2) : nullptr;
    if (!matrix)
        return Orvantide::kResultFailed;
    *transfer = matrix.take();
    return Orvantide::kResultOk;
}

Orvantide::tresult PProjectEdit::insertTransfer(Orvantide::FUnknown* project, Orvantide::FUnknown* transfer,
                                                double position, uint8_t options)
{
    auto* root = static_cast<MRoot*>(objectOf(project, MRoot::kClassName));
    CmObject* matrix = objectOf(transfer, "MTransferMatrix");
    if (!root || !matrix)
        return Orvantide::kInvalidArgument;
    if (!s_pasteProjectRange)
        return Orvantide::kResultFailed;
    // The plug-in's option bits, lowest first, and the paste flags they stand for.
    static constexpr int32_t kFlags[kTransferOptionCount] = {0x1, 0x10, 0x80, 0x100, 0x800, 0x1000};
    int32_t flags = 0;
    for (int32_t bit = 0; bit < kTransferOptionCount; ++bit)
        if (options & (1u << bit))
            flags |= kFlags[bit];
    auto macro = Orvantide::IPtr<MMacroCommand>::adopt(new MMacroCommand);
    (void)s_pasteProjectRange(*root, *macro, matrix, position, flags, 2);
    return macro->count() > 0 ? submit(macro.take()) : Orvantide::kResultOk;
}

namespace {

// Runs the time action over the whole project; its commands come back as one macro, or null.
template <class Action> MMacroCommand* prepareProjectTime(MRoot& root, double start, double length)
{
    ProjectEditPreparer preparer(&root);
    Action action(&preparer, start, length, false, 1);
    (void)root.walkTree(action, true, true);
    return preparer.take();
}

} // namespace

Orvantide::tresult PProjectEdit::insertProjectTime(Orvantide::FUnknown* project, double start, double length)
{
    auto* root = static_cast<MRoot*>(objectOf(project, MRoot::kClassName));
    if (!root)
        return Orvantide::kInvalidArgument;
    MMacroCommand* macro = prepareProjectTime<MInsertTimeAction>(*root, start, length);
    return macro ? submit(macro) : Orvantide::kResultOk;
}

Orvantide::tresult PProjectEdit::deleteProjectTime(Orvantide::FUnknown* project, double start, double end,
                                                   bool removeTime)
{
    auto* root = static_cast<MRoot*>(objectOf(project, MRoot::kClassName));
    if (!root)
        return Orvantide::kInvalidArgument;
    MMacroCommand* macro = removeTime ? prepareProjectTime<MDeleteTimeAction>(*root, start, end - start)
                                      : prepareProjectTime<MDeleteRangeAction>(*root, start, end - start);
    return macro ? submit(macro) : Orvantide::kResultOk;
}

Orvantide::tresult PProjectEdit::addKernelCommand(Orvantide::FUnknown* command)
{
    return submit(new QozCommand(command));
}

void PProjectEdit::offerToEditListeners(const std::vector<Orvantide::IProjectStorageNotification*>& listeners,
                                        Orvantide::IProject2* project, MCommand* done, GAction* action)
{
    // A listener may leave while it is told.
    const std::vector<Orvantide::IProjectStorageNotification*> copy = listeners;
    auto keepAction = Orvantide::IPtr<GAction>::share(action);
    for (Orvantide::IProjectStorageNotification* listener : copy) {
        Orvantide::IProjectEditListener* face = nullptr;
        if (!listener ||
            listener->queryInterface(Orvantide::IProjectEditListener::iid, reinterpret_cast<void**>(&face)) !=
                Orvantide::kResultOk ||
            !face)
            continue;
        auto held = Orvantide::IPtr<Orvantide::IProjectEditListener>::adopt(face);
        auto edit = Orvantide::IPtr<PProjectEdit>::adopt(new PProjectEdit);
        held->projectEdited(project, edit.get());
        if (!edit->m_macro)
            continue;
        auto added = Orvantide::IPtr<MMacroCommand>::adopt(edit->m_macro);
        edit->m_macro = nullptr;
        if (edit->m_mode == kExecuteOnly || added->count() == 0)
            continue;

        // The step the listener's commands join: the done command when it is a macro, else a macro
        // that takes its place in the action (a wrapped command stays the macro's first child).
        auto* joined = castTo<MMacroCommand>(done);
        if (!joined && action) {
            auto* current = castTo<MCommand>(action->getObjectAttribute("Command"));
            joined = castTo<MMacroCommand>(current);
            if (!joined && current) {
                auto* wrapper = new MMacroCommand(*action);
                if (wrapper->count() == 0) {
                    wrapper->releaseReference();
                } else {
                    joined = wrapper; // the action holds its reference
                    done = wrapper;
                }
            }
        }
        if (!joined)
            continue;
        if (edit->m_mode == kCollect)
            joined->executeAndAdd(added.take());
        else
            (void)joined->addCommand(added.take());
    }
}
