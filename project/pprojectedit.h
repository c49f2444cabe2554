#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "project/iproject2.h"
#include "project/iprojectedit2.h"

class GAction;
class MCommand;
class MMacroCommand;
class MRoot;

// Changes a project with undo on behalf of code outside the model: project filter plug-ins (made by
// either identifier of the interface pair through the host classes) and the root's edit listeners
// (one on the stack per notification). By its mode the commands it is given are collected into one
// undo step (0), run at once and collected (1), or run at once without undo (2); endEdit then
// performs, records or drops the collected macro. One macro never mixes run and unrun commands:
// switching between 0 and 1 is refused while a macro made in the other exists.
// Reference counted; user-interface thread.
class PProjectEdit : public Orvantide::IProjectEdit2, public CmObject {
    CM_DECLARE_CLASS(PProjectEdit, CmObject)
public:
    enum Mode : int32_t { kCollect = 0, kExecuteAndCollect = 1, kExecuteOnly = 2 };

    // Option bits of insertTransfer and the paste flags they stand for.
    static constexpr uint8_t kTransferOptionCount = 6;

    // The project-wide range copy and paste the transfers go through: the project's own unless a test
    // puts others in their place (null restores the project's). copy answers a new transfer matrix
    // (the caller's reference) or null; paste adds its edits to the macro.
    using CopyProjectRange = Orvantide::IPtr<CmObject> (*)(MRoot& root, double from, double to, int32_t flags,
                                                           int32_t option);
    using PasteProjectRange = bool (*)(MRoot& root, MMacroCommand& macro, CmObject* matrix, double position,
                                       int32_t flags, int32_t option);
    static void setProjectRangeFunctions(CopyProjectRange copy, PasteProjectRange paste);

    PProjectEdit() = default;
    // Shares the macro.
    PProjectEdit(const PProjectEdit& other);
    PProjectEdit& operator=(const PProjectEdit&) = delete;
    ~PProjectEdit() override;

    // ---- Orvantide::FUnknown: both identifiers of the pair answer this object
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }

    // ---- Orvantide::IProjectEdit2
    // kInvalidArgument for a mode outside 0 to 2, and for a switch refused while a macro exists.
    Orvantide::tresult setMode(int32_t mode) override;
    // kResultFailed when the collected macro was refused or rolled back.
    Orvantide::tresult endEdit(Orvantide::FUnknown* project, const char* description) override;
    // Arguments arrive as interfaces of project objects: contexts MEditContexts, objects MEvents,
    // tracks MTrackEvents, projects MRoots. A missing argument or one of another class answers
    // kInvalidArgument and adds nothing. A track needs a context whose container is a track list.
    Orvantide::tresult insertObject(Orvantide::FUnknown* context, Orvantide::FUnknown* object) override;
    Orvantide::tresult removeObject(Orvantide::FUnknown* context, Orvantide::FUnknown* object) override;
    // The object keeps its start; only its container changes.
    Orvantide::tresult moveObject(Orvantide::FUnknown* fromContext, Orvantide::FUnknown* toContext,
                                  Orvantide::FUnknown* object) override;
    Orvantide::tresult moveTrack(Orvantide::FUnknown* context, Orvantide::FUnknown* track,
                                 int32_t index) override;
    // kResultFailed when no transfer could be made.
    Orvantide::tresult createTransfer(Orvantide::FUnknown* project, double start, double end,
                                      Orvantide::FUnknown** transfer) override;
    Orvantide::tresult insertTransfer(Orvantide::FUnknown* project, Orvantide::FUnknown* transfer,
                                      double position, uint8_t options) override;
    Orvantide::tresult insertProjectTime(Orvantide::FUnknown* project, double start, double length) override;
    // removeTime false empties the range and leaves the time after it where it was.
    Orvantide::tresult deleteProjectTime(Orvantide::FUnknown* project, double start, double end,
                                         bool removeTime) override;
    Orvantide::tresult addKernelCommand(Orvantide::FUnknown* command) override;

    // ---- what the project objects and the root use
    int32_t getMode() const { return m_mode; }
    // True when a setter given this edit hands its command over rather than acting directly.
    bool isOpen() const { return m_mode != kExecuteOnly; }
    // Made on first use when create is set, remembering the mode in force; no reference added.
    MMacroCommand* getMacro(bool create);
    // Adopts the caller's reference; kInvalidArgument for null.
    Orvantide::tresult submit(MCommand* command);
    // The project may be null (the command's own history is used then). Nothing without a macro.
    Orvantide::tresult endEdit(MRoot* project, const char* description);
    // The open edit behind an edit argument of a project object's setter, or null.
    static PProjectEdit* openEditOf(Orvantide::FUnknown* edit);

    // The project object behind an interface when it is of the class named; no reference added.
    static CmObject* objectOf(Orvantide::FUnknown* unknown, const char* className);

    // Offers each storage listener that answers the edit-listener face an edit of its own; what it
    // adds joins the step of the command done: run and appended when the listener collected (mode 0),
    // appended when it ran its commands (mode 1), dropped in mode 2. A command that is no macro is
    // wrapped by a macro made from the action, which takes its place there; without an action (or
    // when the command is not done) the listener's commands are dropped.
    static void offerToEditListeners(const std::vector<Orvantide::IProjectStorageNotification*>& listeners,
                                     Orvantide::IProject2* project, MCommand* done, GAction* action);

private:
    int32_t m_mode = kCollect;
    int32_t m_macroMode = kCollect;
    MMacroCommand* m_macro = nullptr; // one reference
};
