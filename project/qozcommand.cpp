#include "project/qozcommand.h"

#include "foundation/component/fhostcontext.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "project/mevent.h"

CM_CLASS_WITHOUT_RECORD(QozCommand)

QozCommand::QozCommand(Orvantide::FUnknown* command)
    : m_command(static_cast<Orvantide::IKernelCommand*>(command))
{
    if (m_command)
        m_command->addRef();
}

QozCommand::QozCommand(const QozCommand& other) : MCommand(other), m_command(other.m_command)
{
    if (m_command)
        m_command->addRef();
}

QozCommand::~QozCommand()
{
    if (m_command)
        m_command->release();
}

void QozCommand::execute()
{
    const bool failed = !m_command || m_command->execute() != Orvantide::kResultOk;
    setFlag(kFailed, failed);
    setFlag(kUndoable, !failed);
}

void QozCommand::undo()
{
    if (m_command)
        (void)m_command->undo();
}

void QozCommand::redo()
{
    if (m_command)
        (void)m_command->redo();
}

void QozCommand::collectTargets(CmContainer* containers, CmContainer* objects) const
{
    (void)containers;
    if (!objects || !m_command)
        return;
    Orvantide::FUnknown* made = createHostClassObject(Orvantide::IHostList::iid);
    if (!made)
        return;
    auto holder = Orvantide::IPtr<Orvantide::FUnknown>::adopt(made);
    Orvantide::IHostList* list = nullptr;
    if (made->queryInterface(Orvantide::IHostList::iid, reinterpret_cast<void**>(&list)) !=
            Orvantide::kResultOk ||
        !list)
        return;
    auto listHolder = Orvantide::IPtr<Orvantide::IHostList>::adopt(list);
    (void)m_command->collectTargets(list);
    for (int32_t i = 0; i < list->count(); ++i)
        if (auto* event = castTo<MEvent>(cmObjectOf(list->at(i))))
            addTarget(objects, event);
}
