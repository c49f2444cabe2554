// The project edit object's modes: what a submitted command does at once, what endEdit makes of the
// collected macro, and which mode switches are refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/component/fhostcontext.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmarray.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fuid.h"
#include "foundation/object/fhostclasses.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/meditcontext.h"
#include "project/mmarkerevent.h"
#include "project/mmarkertrackevent.h"
#include "project/mtracklist.h"
#include "project/mmacrocommand.h"
#include "project/mrootupdater.h"
#include "project/pprojectedit.h"
#include "project/qozcommand.h"
#include "project/tests/commandtestkit.h"
#include "project/tests/listsfixture.h"

namespace projectedit_test {
namespace {

using Log = std::vector<std::string>;

// What a plug-in holds: the object's own interface.
Orvantide::FUnknown* face(CmObject* object)
{
    return object;
}

Orvantide::FUnknown* face(MEvent* event)
{
    return event->projectObject();
}

Orvantide::FUnknown* face(MRoot* root)
{
    void* project = nullptr;
    EXPECT_EQ(root->queryInterface(Orvantide::IProject2::iid, &project), Orvantide::kResultOk);
    auto* answer = static_cast<Orvantide::IProject2*>(project);
    answer->release(); // the root lives on
    return answer;
}

// A command of the kernel family: logs "k<step>", fails its execute when asked.
class KernelCommand : public Orvantide::IKernelCommand {
public:
    explicit KernelCommand(Log* log, bool fails = false) : m_log(log), m_fails(fails) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID, void** obj) override
    {
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return ++references; }
    uint32_t release() override { return --references; }
    Orvantide::tresult execute() override
    {
        m_log->push_back("kx");
        return m_fails ? Orvantide::kResultFailed : Orvantide::kResultOk;
    }
    Orvantide::tresult undo() override
    {
        m_log->push_back("ku");
        return Orvantide::kResultOk;
    }
    Orvantide::tresult redo() override
    {
        m_log->push_back("kr");
        return Orvantide::kResultOk;
    }
    Orvantide::tresult collectTargets(Orvantide::IHostList* list) override
    {
        for (Orvantide::FUnknown* target : targets)
            list->add(target);
        return Orvantide::kResultOk;
    }

    uint32_t references = 1;
    std::vector<Orvantide::FUnknown*> targets;

private:
    Log* m_log;
    bool m_fails;
};

// A storage listener with the edit-listener face: adds a kernel command to every edit in its mode.
class EditingListener : public Orvantide::IProjectStorageNotification,
                        public Orvantide::IProjectEditListener {
public:
    EditingListener(Log* log, int32_t mode) : command(log), m_mode(mode) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::sameIid(iid, Orvantide::IProjectEditListener::iid)) {
            *obj = static_cast<Orvantide::IProjectEditListener*>(this);
            return Orvantide::kResultOk;
        }
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    void projectWillBeStored(Orvantide::IProject2*) override {}
    void projectEdited(Orvantide::IProject2* project, Orvantide::IProjectEdit2* edit) override
    {
        heardProject = project;
        ++edits;
        EXPECT_EQ(edit->setMode(m_mode), Orvantide::kResultOk);
        EXPECT_EQ(edit->addKernelCommand(&command), Orvantide::kResultOk);
    }

    KernelCommand command;
    Orvantide::IProject2* heardProject = nullptr;
    int32_t edits = 0;

private:
    int32_t m_mode;
};

} // namespace

TEST(ProjectEditModes, SubmitAndEndEditFollowTheMode)
{
    struct Case {
        int32_t mode;
        Log afterSubmit;
        Log afterEnd;
        int32_t steps;
    };
    const Case cases[] = {
        {PProjectEdit::kCollect, {}, {"x1", "x2"}, 1},
        {PProjectEdit::kExecuteAndCollect, {"x1", "x2"}, {"x1", "x2"}, 1},
        {PProjectEdit::kExecuteOnly, {"x1", "x2"}, {"x1", "x2"}, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.mode);
        RootPtr root = makeListsRoot();
        Log log;
        PProjectEdit edit;
        ASSERT_EQ(edit.setMode(row.mode), Orvantide::kResultOk);
        EXPECT_EQ(edit.submit(new LogCommand(&log, 1)), Orvantide::kResultOk);
        EXPECT_EQ(edit.submit(new LogCommand(&log, 2)), Orvantide::kResultOk);
        EXPECT_EQ(log, row.afterSubmit);
        edit.endEdit(root.get(), "Edit");
        EXPECT_EQ(log, row.afterEnd) << "nothing runs twice";
        EXPECT_EQ(edit.getMacro(false), nullptr) << "the macro is gone after endEdit";
        GActionProcessor& history = root->getActionProcessor();
        ASSERT_EQ(history.countUndo(), row.steps);
        if (row.steps > 0) {
            history.undo();
            EXPECT_EQ(log.back(), "u1") << "one step, undone last first";
        }
    }
}

TEST(ProjectEditModes, SwitchesAndBadArguments)
{
    struct Case {
        int32_t firstMode;
        int32_t nextMode;
        Orvantide::tresult expected;
    };
    const Case cases[] = {
        {PProjectEdit::kCollect, PProjectEdit::kExecuteAndCollect, Orvantide::kInvalidArgument},
        {PProjectEdit::kExecuteAndCollect, PProjectEdit::kCollect, Orvantide::kInvalidArgument},
        {PProjectEdit::kCollect, PProjectEdit::kExecuteOnly, Orvantide::kResultOk},
        {PProjectEdit::kCollect, PProjectEdit::kCollect, Orvantide::kResultOk},
        {PProjectEdit::kCollect, 3, Orvantide::kInvalidArgument},
        {PProjectEdit::kCollect, -1, Orvantide::kInvalidArgument},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.nextMode);
        Log log;
        PProjectEdit edit;
        ASSERT_EQ(edit.setMode(row.firstMode), Orvantide::kResultOk);
        ASSERT_EQ(edit.submit(new LogCommand(&log, 1)), Orvantide::kResultOk);
        EXPECT_EQ(edit.setMode(row.nextMode), row.expected);
    }
    PProjectEdit edit;
    EXPECT_EQ(edit.setMode(PProjectEdit::kExecuteAndCollect), Orvantide::kResultOk) << "free without a macro";
    EXPECT_EQ(edit.submit(nullptr), Orvantide::kInvalidArgument);
    RootPtr root = makeListsRoot();
    edit.endEdit(root.get(), "Nothing");
    EXPECT_EQ(root->getActionProcessor().countUndo(), 0) << "endEdit without an operation does nothing";

    // A macro left from the collecting mode is dropped, never run, once the mode is 2.
    Log log;
    PProjectEdit dropping;
    ASSERT_EQ(dropping.submit(new LogCommand(&log, 1)), Orvantide::kResultOk);
    ASSERT_EQ(dropping.setMode(PProjectEdit::kExecuteOnly), Orvantide::kResultOk);
    dropping.endEdit(root.get(), "Dropped");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(root->getActionProcessor().countUndo(), 0);
}

TEST(ProjectEditObjects, RemoveAndMoveThroughContextsAndRefuseWrongArguments)
{
    RootPtr root = makeListsRoot();
    MTrackEvent* first = addListsTrack(root->getNode(), root.get());
    MTrackEvent* second = addListsTrack(root->getNode(), root.get());
    MEvent* note = addListsNote(first->getNode(), 2.0);
    auto rootContext = Orvantide::IPtr<MEditContext>::adopt(new MEditContext(root.get()));
    auto trackContext = Orvantide::IPtr<MEditContext>::adopt(new MEditContext(rootContext.get(), first));
    ASSERT_NE(dynamic_cast<MTrackList*>(rootContext->getNode()), nullptr);
    MDataNode* tracks = root->getNode();

    PProjectEdit edit;
    EXPECT_EQ(edit.removeObject(trackContext.get(), face(note)), Orvantide::kResultOk);
    EXPECT_EQ(edit.moveTrack(rootContext.get(), face(second), 0), Orvantide::kResultOk);
    // Wrong or missing arguments add nothing.
    EXPECT_EQ(edit.insertObject(trackContext.get(), face(second)), Orvantide::kInvalidArgument)
        << "not a track list";
    EXPECT_EQ(edit.removeObject(face(note), face(note)), Orvantide::kInvalidArgument)
        << "an event is no context";
    EXPECT_EQ(edit.removeObject(trackContext.get(), nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(edit.moveTrack(rootContext.get(), face(note), 0), Orvantide::kInvalidArgument)
        << "a note is no track";
    EXPECT_EQ(edit.moveTrack(trackContext.get(), face(second), 0), Orvantide::kInvalidArgument);
    EXPECT_EQ(edit.getMacro(false)->count(), 2);
    edit.endEdit(root.get(), "Edit");

    EXPECT_EQ(first->getNode()->getCount(), 0);
    EXPECT_EQ(tracks->getAt(0), second);
    root->getActionProcessor().undo();
    EXPECT_EQ(first->getNode()->getCount(), 1);
    EXPECT_EQ(tracks->getAt(0), first);

    PProjectEdit removal;
    EXPECT_EQ(removal.removeObject(rootContext.get(), face(second)), Orvantide::kResultOk);
    removal.endEdit(root.get(), "Remove Track");
    EXPECT_EQ(tracks->getCount(), 1);
    root->getActionProcessor().undo();
    EXPECT_EQ(tracks->getCount(), 2);
}

TEST(ProjectEditInterface, BothIdentifiersAnswerOneObjectMadeByTheHostClasses)
{
    runStartupFunctions();
    for (const uint8_t* iid : {Orvantide::IProjectEdit::iid, Orvantide::IProjectEdit2::iid}) {
        Orvantide::FUnknown* made = createHostClassObject(iid);
        ASSERT_NE(made, nullptr);
        auto* edit = static_cast<PProjectEdit*>(PProjectEdit::objectOf(made, PProjectEdit::kClassName));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->getMode(), PProjectEdit::kCollect);
        void* first = nullptr;
        void* second = nullptr;
        ASSERT_EQ(made->queryInterface(Orvantide::IProjectEdit::iid, &first), Orvantide::kResultOk);
        ASSERT_EQ(made->queryInterface(Orvantide::IProjectEdit2::iid, &second), Orvantide::kResultOk);
        EXPECT_EQ(first, second);
        EXPECT_EQ(first, static_cast<Orvantide::IProjectEdit2*>(edit));
        static_cast<Orvantide::FUnknown*>(first)->release();
        static_cast<Orvantide::FUnknown*>(second)->release();
        EXPECT_EQ(made->release(), 0u);
    }
    // The interface refuses modes outside 0 to 2 (the number of an invalid argument).
    auto edit = Orvantide::IPtr<PProjectEdit>::adopt(new PProjectEdit);
    Orvantide::IProjectEdit2* plugIn = edit.get();
    EXPECT_EQ(plugIn->setMode(7), static_cast<Orvantide::tresult>(0x80070057u));
    EXPECT_EQ(plugIn->setMode(2), Orvantide::kResultOk);

    // A clone shares the macro.
    Log log;
    auto collecting = Orvantide::IPtr<PProjectEdit>::adopt(new PProjectEdit);
    ASSERT_EQ(collecting->submit(new LogCommand(&log, 1)), Orvantide::kResultOk);
    auto copy = Orvantide::IPtr<CmObject>::adopt(collecting->clone());
    auto* copied = castTo<PProjectEdit>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getMacro(false), collecting->getMacro(false));
}

TEST(ProjectEditKernelCommands, AFailingKernelCommandRollsTheStepBack)
{
    struct Case {
        bool fails;
        Log afterEnd;
        Orvantide::tresult answer;
        int32_t steps;
    };
    const Case cases[] = {
        {false, {"x1", "kx"}, Orvantide::kResultOk, 1},
        {true, {"x1", "kx", "u1"}, Orvantide::kResultFailed, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.fails);
        RootPtr root = makeListsRoot();
        Log log;
        KernelCommand kernel(&log, row.fails);
        {
            PProjectEdit edit;
            ASSERT_EQ(edit.submit(new LogCommand(&log, 1)), Orvantide::kResultOk);
            ASSERT_EQ(edit.addKernelCommand(&kernel), Orvantide::kResultOk);
            EXPECT_EQ(kernel.references, 2u) << "the wrapping command holds a reference";
            EXPECT_EQ(edit.endEdit(face(root.get()), "Kernel"), row.answer);
        }
        EXPECT_EQ(log, row.afterEnd);
        GActionProcessor& history = root->getActionProcessor();
        ASSERT_EQ(history.countUndo(), row.steps);
        if (row.steps > 0) {
            history.undo();
            EXPECT_EQ(log.back(), "u1");
            EXPECT_EQ(log[log.size() - 2], "ku") << "undone last first";
            history.redo();
            EXPECT_EQ(log[log.size() - 2], "r1");
            EXPECT_EQ(log.back(), "kr");
        }
        root = nullptr;
        EXPECT_EQ(kernel.references, 1u) << "released with the history";
    }
}

namespace {

// The host list a plug-in host provides; counted.
class TestHostList : public CmObject, public Orvantide::IHostList {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (Orvantide::offerInterface(
                iid, obj, static_cast<CmObject*>(this),
                {{Orvantide::IHostList::iid, static_cast<Orvantide::IHostList*>(this)}}))
            return Orvantide::kResultOk;
        return CmObject::queryInterface(iid, obj);
    }
    uint32_t addRef() override { return CmObject::addRef(); }
    uint32_t release() override { return CmObject::release(); }
    int32_t count() override { return static_cast<int32_t>(m_elements.size()); }
    Orvantide::FUnknown* at(int32_t index) override { return m_elements.at(static_cast<size_t>(index)); }
    void add(Orvantide::FUnknown* element) override { m_elements.push_back(element); }
    void remove(Orvantide::FUnknown*) override {}

private:
    std::vector<Orvantide::FUnknown*> m_elements; // borrowed: the test keeps them alive
};

Orvantide::FUnknown* createTestHostList()
{
    return static_cast<Orvantide::IHostList*>(new TestHostList);
}

} // namespace

TEST(ProjectEditKernelCommands, OnlyProjectEventsAmongTheTargetsAreCollected)
{
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    MEvent* note = addListsNote(track->getNode(), 1.0);
    auto context = Orvantide::IPtr<MEditContext>::adopt(new MEditContext(root.get()));
    Log log;
    KernelCommand kernel(&log);
    kernel.targets = {face(note), face(context.get())};
    auto command = Orvantide::IPtr<QozCommand>::adopt(new QozCommand(&kernel));
    // The program's own list lives in ui/, which these tests do not link.
    (void)registerHostClass(FUID(Orvantide::IHostList::iid), &createTestHostList);
    CmArray containers;
    CmArray objects;
    command->collectTargets(&containers, &objects);
    ASSERT_EQ(objects.count(), 1);
    EXPECT_EQ(objects.at(0), note);
    EXPECT_EQ(containers.count(), 0);
    command->collectTargets(nullptr, nullptr); // nothing asked, nothing done
}

TEST(ProjectEditObjects, MoveObjectKeepsTheStartAndChangesTheContainer)
{
    RootPtr root = makeListsRoot();
    MTrackEvent* first = addListsTrack(root->getNode(), root.get());
    MTrackEvent* second = addListsTrack(root->getNode(), root.get());
    MEvent* note = addListsNote(first->getNode(), 2.5);
    auto rootContext = Orvantide::IPtr<MEditContext>::adopt(new MEditContext(root.get()));
    auto from = Orvantide::IPtr<MEditContext>::adopt(new MEditContext(rootContext.get(), first));
    auto to = Orvantide::IPtr<MEditContext>::adopt(new MEditContext(rootContext.get(), second));

    PProjectEdit edit;
    EXPECT_EQ(edit.moveObject(from.get(), to.get(), face(to.get())), Orvantide::kInvalidArgument)
        << "no event";
    EXPECT_EQ(edit.moveObject(face(note), to.get(), face(note)), Orvantide::kInvalidArgument) << "no context";
    EXPECT_EQ(edit.getMacro(false), nullptr) << "refusals add nothing";
    ASSERT_EQ(edit.moveObject(from.get(), to.get(), face(note)), Orvantide::kResultOk);
    EXPECT_EQ(first->getNode()->getCount(), 1) << "collected, not yet run";
    ASSERT_EQ(edit.endEdit(root.get(), "Move"), Orvantide::kResultOk);
    EXPECT_EQ(first->getNode()->getCount(), 0);
    ASSERT_EQ(second->getNode()->getCount(), 1);
    EXPECT_EQ(second->getNode()->getAt(0), note);
    EXPECT_DOUBLE_EQ(note->getStart(), 2.5);
    root->getActionProcessor().undo();
    EXPECT_EQ(first->getNode()->getAt(0), note);
    EXPECT_EQ(second->getNode()->getCount(), 0);
}

TEST(ProjectEditTime, InsertAndDeleteProjectTimeReachEveryTrack)
{
    struct Case {
        const char* what;
        int32_t kind; // 0 insert, 1 delete time, 2 delete range
        std::vector<double> after;
    };
    // Notes at 1 and 5 s on two tracks; the edit covers 2..4 s (inserting 2 s at 2 s).
    const Case cases[] = {
        {"insert", 0, {1.0, 7.0}},
        {"delete time", 1, {1.0, 3.0}},
        {"delete range", 2, {1.0, 5.0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        RootPtr root = makeListsRoot();
        std::vector<MEvent*> notes;
        for (int32_t i = 0; i < 2; ++i) {
            MTrackEvent* track = addListsTrack(root->getNode(), root.get());
            notes.push_back(addListsNote(track->getNode(), 1.0));
            notes.push_back(addListsNote(track->getNode(), 5.0));
        }
        PProjectEdit edit;
        const Orvantide::tresult answer =
            row.kind == 0 ? edit.insertProjectTime(face(root.get()), 2.0, 2.0)
                          : edit.deleteProjectTime(face(root.get()), 2.0, 4.0, row.kind == 1);
        ASSERT_EQ(answer, Orvantide::kResultOk);
        ASSERT_EQ(edit.endEdit(root.get(), row.what), Orvantide::kResultOk);
        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_DOUBLE_EQ(notes[i]->getStart(), row.after[i % 2]) << "note " << i;
        root->getActionProcessor().undo();
        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_DOUBLE_EQ(notes[i]->getStart(), i % 2 ? 5.0 : 1.0) << "undone, note " << i;
    }
    PProjectEdit edit;
    EXPECT_EQ(edit.insertProjectTime(nullptr, 0.0, 1.0), Orvantide::kInvalidArgument);
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    EXPECT_EQ(edit.deleteProjectTime(face(track), 0.0, 1.0, true), Orvantide::kInvalidArgument)
        << "not a project";
}

namespace {

int32_t s_pastedFlags = -1;
CmObject* s_pastedMatrix = nullptr;

bool pasteRecording(MRoot&, MMacroCommand&, CmObject* matrix, double, int32_t flags, int32_t option)
{
    EXPECT_EQ(option, 2);
    s_pastedFlags = flags;
    s_pastedMatrix = matrix;
    return true;
}

Orvantide::IPtr<CmObject> copyNothing(MRoot&, double, double, int32_t, int32_t)
{
    return nullptr;
}

// Stands in for a transfer matrix: only its class name is asked.
class FakeTransferMatrix : public CmObject {
public:
    bool isA(const char* name) const override
    {
        return cmClassNameEquals(name, "MTransferMatrix") || CmObject::isA(name);
    }
};

} // namespace

TEST(ProjectEditTransfers, OptionsBecomePasteFlagsAndWrongArgumentsAreRefused)
{
    PProjectEdit::setProjectRangeFunctions(&copyNothing, &pasteRecording);
    RootPtr root = makeListsRoot();
    auto matrix = Orvantide::IPtr<FakeTransferMatrix>::adopt(new FakeTransferMatrix);
    struct Case {
        uint8_t options;
        int32_t flags;
    };
    const Case cases[] = {{0x00, 0x0},   {0x01, 0x1},    {0x02, 0x10},   {0x04, 0x80}, {0x08, 0x100},
                          {0x10, 0x800}, {0x20, 0x1000}, {0x3F, 0x1991}, {0xC0, 0x0}};
    for (const Case& row : cases) {
        s_pastedFlags = -1;
        PProjectEdit edit;
        ASSERT_EQ(edit.insertTransfer(face(root.get()), face(matrix.get()), 4.0, row.options),
                  Orvantide::kResultOk);
        EXPECT_EQ(s_pastedFlags, row.flags) << int(row.options);
        EXPECT_EQ(s_pastedMatrix, matrix.get());
    }
    PProjectEdit edit;
    EXPECT_EQ(edit.insertTransfer(face(root.get()), face(root.get()), 0.0, 0), Orvantide::kInvalidArgument);
    EXPECT_EQ(edit.insertTransfer(face(matrix.get()), face(matrix.get()), 0.0, 0),
              Orvantide::kInvalidArgument);
    Orvantide::FUnknown* transfer = face(root.get());
    EXPECT_EQ(edit.createTransfer(face(root.get()), 0.0, 1.0, nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(edit.createTransfer(face(root.get()), 0.0, 1.0, &transfer), Orvantide::kResultFailed);
    EXPECT_EQ(transfer, nullptr);
    EXPECT_EQ(edit.getMacro(false), nullptr);
    PProjectEdit::setProjectRangeFunctions(nullptr, nullptr);
}

// The project's own range copy and paste are the ones used by default.
TEST(ProjectEditTransfers, ARangeCopiedFromTheProjectIsAMatrixToPaste)
{
    RootPtr root = makeListsRoot();
    MTrackEvent* track = addListsTrack(root->getNode(), root.get());
    (void)addListsNote(track->getNode(), 1.0);
    PProjectEdit edit;
    Orvantide::FUnknown* transfer = nullptr;
    ASSERT_EQ(edit.createTransfer(face(root.get()), 0.0, 2.0, &transfer), Orvantide::kResultOk);
    ASSERT_NE(transfer, nullptr);
    auto held = Orvantide::IPtr<Orvantide::FUnknown>::adopt(transfer);
    EXPECT_NE(PProjectEdit::objectOf(transfer, "MTransferMatrix"), nullptr);
    ASSERT_EQ(edit.insertTransfer(face(root.get()), transfer, 4.0, 0), Orvantide::kResultOk);
    EXPECT_EQ(edit.endEdit(root.get(), "Paste"), Orvantide::kResultOk);
}

TEST(ProjectEditListeners, TheirEditsJoinTheExecutedCommandAndTheRecordedTake)
{
    struct Case {
        int32_t mode;
        Log afterCommand; // the listener's kernel command runs once either way
    };
    const Case cases[] = {{PProjectEdit::kCollect, {"x1", "kx"}},
                          {PProjectEdit::kExecuteAndCollect, {"x1", "kx"}}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.mode);
        RootPtr root = makeListsRoot();
        Log log;
        EditingListener listener(&log, row.mode);
        root->addStorageListener(&listener);
        auto* command = new LogCommand(&log, 1);
        ASSERT_TRUE(command->perform("Edit", root.get()));
        command->releaseReference();
        EXPECT_EQ(listener.edits, 1);
        EXPECT_EQ(listener.heardProject, face(root.get()));
        EXPECT_EQ(log, row.afterCommand);
        GActionProcessor& history = root->getActionProcessor();
        ASSERT_EQ(history.countUndo(), 1) << "one step";
        history.undo();
        EXPECT_EQ(log, (Log{"x1", "kx", "ku", "u1"}));
        history.redo();
        EXPECT_EQ(log.back(), "kr");

        // A take recorded meanwhile: the listener's edit joins the "Record" step at the next idle.
        log.clear();
        MMacroCommand* take = root->getRecordCommand(true);
        auto* recorded = new LogCommand(&log, 2);
        recorded->executeWithoutHistory();
        ASSERT_TRUE(take->addCommand(recorded));
        root->releaseRecordCommand(take);
        FMessage idle("Idle");
        (void)root->notify(idle);
        EXPECT_EQ(listener.edits, 2);
        EXPECT_EQ(log, (Log{"x2", "kx"}));
        ASSERT_EQ(history.countUndo(), 2);
        history.undo();
        EXPECT_EQ(log, (Log{"x2", "kx", "ku", "u2"})) << "the take and the listener's edit are one step";
        root->removeStorageListener(&listener);
        history.clearHistory();
    }
}

TEST(ProjectEditListeners, AListenerThatActsWithoutUndoAddsNoStep)
{
    RootPtr root = makeListsRoot();
    Log log;
    EditingListener listener(&log, PProjectEdit::kExecuteOnly);
    root->addStorageListener(&listener);
    auto* command = new LogCommand(&log, 1);
    ASSERT_TRUE(command->perform("Edit", root.get()));
    command->releaseReference();
    EXPECT_EQ(log, (Log{"x1", "kx"}));
    root->getActionProcessor().undo();
    EXPECT_EQ(log, (Log{"x1", "kx", "u1"})) << "its change is not undone with the step";
    root->removeStorageListener(&listener);
}

TEST(ProjectEditMarkers, SetIdThroughAnOpenEditBecomesItsCommand)
{
    RootPtr root = makeListsRoot();
    auto track = Orvantide::IPtr<MMarkerTrackEvent>::adopt(new MMarkerTrackEvent);
    auto* one = new MMarkerEvent(1.0, 1);
    ASSERT_TRUE(track->getNode()->insert(one));
    auto top = Orvantide::IPtr<MEditContext>::adopt(new MEditContext(root.get()));
    auto context = Orvantide::IPtr<MEditContext>::adopt(new MEditContext(top.get(), track.get()));
    Orvantide::IMarkerObject& marker = *one;

    PProjectEdit edit;
    ASSERT_EQ(marker.setId(face(context.get()), 7, static_cast<Orvantide::IProjectEdit2*>(&edit)),
              Orvantide::kResultOk);
    EXPECT_EQ(one->getMarkerId(), 1) << "collected";
    ASSERT_EQ(edit.endEdit(root.get(), "Marker"), Orvantide::kResultOk);
    EXPECT_EQ(one->getMarkerId(), 7);
    root->getActionProcessor().undo();
    EXPECT_EQ(one->getMarkerId(), 1);

    // An edit that acts without undo changes it at once.
    ASSERT_EQ(edit.setMode(PProjectEdit::kExecuteOnly), Orvantide::kResultOk);
    ASSERT_EQ(marker.setId(face(context.get()), 5, static_cast<Orvantide::IProjectEdit2*>(&edit)),
              Orvantide::kResultOk);
    EXPECT_EQ(one->getMarkerId(), 5);
    EXPECT_EQ(edit.getMacro(false), nullptr);
}

} // namespace projectedit_test
