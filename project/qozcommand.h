#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "project/mcommand.h"

namespace Orvantide {

class IHostList;

// A command of the kernel interface family, reached by slot: no identifier is asked for. Results:
// kResultOk when the step succeeded. User-interface thread.
class IKernelCommand : public FUnknown {
public:
    virtual tresult execute() = 0;
    virtual tresult undo() = 0;
    virtual tresult redo() = 0;
    // Adds the objects the command touches to the list.
    virtual tresult collectTargets(IHostList* list) = 0;
};

} // namespace Orvantide

// Takes a kernel command into the undo history. A kernel command that fails marks this one failed,
// so that an enclosing macro rolls back. Holds one reference to the wrapped command.
class QozCommand : public MCommand {
    CM_DECLARE_CLASS(QozCommand, MCommand)
public:
    // Any object whose first operations after the three of FUnknown are those of IKernelCommand.
    explicit QozCommand(Orvantide::FUnknown* command);
    QozCommand(const QozCommand& other);
    QozCommand& operator=(const QozCommand&) = delete;
    ~QozCommand() override;

    // Only objects are collected: the project events among the kernel command's targets.
    void collectTargets(CmContainer* containers, CmContainer* objects) const override;
    void execute() override;
    void undo() override;
    void redo() override;

private:
    Orvantide::IKernelCommand* m_command; // one reference; may be null
};
