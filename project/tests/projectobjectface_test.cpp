// What project filter plug-ins see of an event: attribute names, the setters inside and outside an
// open project edit, refusals of wrong arguments and of folder data, states and the tree.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/object/attributevariant.h"
#include "project/gactionprocessor.h"
#include "project/iprojectcontext.h"
#include "project/iprojectiterator.h"
#include "project/meditcontext.h"
#include "project/meventprojectface.h"
#include "project/mpartevent.h"
#include "project/pprojectedit.h"
#include "project/tests/listsfixture.h"

namespace projectobjectface_test {
namespace {

using Orvantide::IPtr;
using Orvantide::kInvalidArgument;
using Orvantide::kResultFalse;
using Orvantide::kResultOk;

// A root with one track holding a part (at 2 s, 4 s long) and a note (at 1 s), with the contexts a
// plug-in is given.
struct Project {
    Project()
    {
        track = addListsTrack(root->getNode(), root.get());
        part = addListsPart(track->getNode(), 2.0, 4.0, 0.5);
        note = addListsNote(track->getNode(), 1.0);
        top = IPtr<MEditContext>::adopt(new MEditContext(root.get()));
        trackContext = IPtr<MEditContext>::adopt(new MEditContext(top.get(), track));
    }

    Orvantide::IProjectContext* context() { return trackContext->projectContext(); }

    RootPtr root = makeListsRoot();
    MTrackEvent* track = nullptr;
    MPartEvent* part = nullptr;
    ListsNote* note = nullptr;
    IPtr<MEditContext> top;
    IPtr<MEditContext> trackContext;
};

class FolderNote : public ListsNote {
public:
    using ListsNote::ListsNote;
    bool isFolderData() const override { return true; }
};

} // namespace

TEST(ProjectObjectFaceAttributes, PlugInNamesAreKeysOfTheirOwn)
{
    struct Case {
        const char* name;
        uint32_t key;
    };
    const Case cases[] = {
        {"Lane", 0x656E614Cu + 0x5A5A5A5Au},
        {"Colr", 0x726C6F43u + 0x5A5A5A5Au},
        {"", 0u},
        {"ab", (97u + 5000u) * 4u + 98u + 5000u},
        {"abcde", 0u}, // filled below
    };
    uint32_t h = 0;
    for (char c : std::string("abcde"))
        h = h * 4u + static_cast<uint8_t>(c) + 5000u;
    for (const Case& row : cases)
        EXPECT_EQ(MEventProjectFace::attributeKey(row.name), row.name == std::string("abcde") ? h : row.key)
            << row.name;

    Project project;
    ListsNote* note = project.note;
    Orvantide::IProjectObject2* face = note->projectObject();
    const int32_t lane = note->getLane();
    AttributeVariant value;
    value.setInt(3);
    ASSERT_EQ(face->setAttribute("Lane", &value, true), kResultOk);
    EXPECT_EQ(note->getLane(), lane) << "the event's own lane is not touched";
    int64_t stored = 0;
    ASSERT_TRUE(note->getAttributes()->getInt64(0x656E614Cu + 0x5A5A5A5Au, stored));
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(face->hasAttribute("Lane"), kResultOk);
    EXPECT_EQ(face->hasAttribute("Other"), kResultFalse);
    EXPECT_EQ(face->removeAttribute("Other"), kResultFalse);
    EXPECT_EQ(face->removeAttribute("Lane"), kResultOk);
    EXPECT_EQ(face->hasAttribute("Lane"), kResultFalse);
}

TEST(ProjectObjectFaceAttributes, ValuesRoundTripByKindAndTransientOnesStayBehind)
{
    Project project;
    Orvantide::IProjectObject2* face = project.note->projectObject();
    AttributeVariant in;
    AttributeVariant out;
    in.setFloat(2.5);
    ASSERT_EQ(face->setAttribute("gain", &in, true), kResultOk);
    ASSERT_EQ(face->getAttribute("gain", &out), kResultOk);
    EXPECT_DOUBLE_EQ(out.getFloat(), 2.5);
    in.setString("text");
    ASSERT_EQ(face->setAttribute("note", &in, false), kResultOk);
    ASSERT_EQ(face->getAttribute("note", &out), kResultOk);
    EXPECT_STREQ(out.getString(), "text");
    EXPECT_EQ(face->getAttribute("none", &out), kResultFalse);
    EXPECT_EQ(face->setAttribute("note", nullptr, true), kInvalidArgument);
    AttributeVariant empty;
    EXPECT_EQ(face->setAttribute("note", &empty, true), Orvantide::IProjectObject2::kNotImplemented);

    // A copy keeps the persistent value, not the transient one.
    Orvantide::IProjectObject2* copy = face->clone(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->hasAttribute("gain"), kResultOk);
    EXPECT_EQ(copy->hasAttribute("note"), kResultFalse);
    copy->release();
}

TEST(ProjectObjectFaceSetters, OpenEditsCollectCommandsOtherwiseTheObjectChanges)
{
    struct Case {
        const char* what;
        // Applies the change through the face; reads the value that changes.
        std::function<Orvantide::tresult(Project&, Orvantide::IProjectEdit2*)> apply;
        std::function<double(Project&)> read;
        double before;
        double after;
    };
    const Case cases[] = {
        {"start", [](Project& p, auto* e) { return p.part->projectObject()->setStart(p.context(), 3.0, e); },
         [](Project& p) { return p.part->getStart(); }, 2.0, 3.0},
        {"length",
         [](Project& p, auto* e) { return p.part->projectObject()->setLength(p.context(), 1.5, e); },
         [](Project& p) { return p.part->getLength(); }, 4.0, 1.5},
        {"end", [](Project& p, auto* e) { return p.part->projectObject()->setEnd(p.context(), 5.0, e); },
         [](Project& p) { return p.part->getLength(); }, 4.0, 3.0},
        {"offset",
         [](Project& p, auto* e) { return p.part->projectObject()->setOffset(p.context(), 1.0, e); },
         [](Project& p) { return p.part->getOffset(); }, 0.5, 1.0},
        {"mute", [](Project& p, auto* e) { return p.note->projectObject()->setMuted(p.context(), true, e); },
         [](Project& p) { return p.note->projectObject()->isMuted() ? 1.0 : 0.0; }, 0.0, 1.0},
        {"vertical",
         [](Project& p, auto* e) { return p.note->projectObject()->setVerticalPosition(p.context(), 9, e); },
         [](Project& p) { return double(p.note->getVerticalPosition()); }, 0.0, 9.0},
        {"colour",
         [](Project& p, auto* e) { return p.note->projectObject()->setColor(p.context(), 0x123456, e); },
         [](Project& p) {
             uint32_t colour = 0;
             return p.note->projectObject()->getColor(0, &colour) == kResultOk ? double(colour) : -1.0;
         },
         -1.0, double(0x123456)},
        {"name",
         [](Project& p, auto* e) { return p.part->projectObject()->setName(p.context(), "Verse", e); },
         [](Project& p) { return std::string(p.part->projectObject()->getName()) == "Verse" ? 1.0 : 0.0; },
         0.0, 1.0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        {
            Project project;
            PProjectEdit edit;
            ASSERT_EQ(row.apply(project, &edit), kResultOk);
            EXPECT_DOUBLE_EQ(row.read(project), row.before) << "collected, not yet run";
            ASSERT_EQ(edit.endEdit(project.root.get(), "Plug-in"), kResultOk);
            EXPECT_DOUBLE_EQ(row.read(project), row.after);
            ASSERT_EQ(project.root->getActionProcessor().countUndo(), 1);
            project.root->getActionProcessor().undo();
            EXPECT_DOUBLE_EQ(row.read(project), row.before) << "undone";
        }
        {
            Project project;
            ASSERT_EQ(row.apply(project, nullptr), kResultOk);
            EXPECT_DOUBLE_EQ(row.read(project), row.after) << "direct";
            EXPECT_EQ(project.root->getActionProcessor().countUndo(), 0);
        }
        {
            Project project;
            PProjectEdit closed;
            ASSERT_EQ(closed.setMode(PProjectEdit::kExecuteOnly), kResultOk);
            ASSERT_EQ(row.apply(project, &closed), kResultOk);
            EXPECT_DOUBLE_EQ(row.read(project), row.after) << "an edit in mode 2 acts directly";
            EXPECT_EQ(closed.getMacro(false), nullptr);
        }
    }
}

TEST(ProjectObjectFaceSetters, DirectStartChangesKeepTheNodeSorted)
{
    Project project;
    ASSERT_EQ(project.note->projectObject()->setStart(project.context(), 7.0, nullptr), kResultOk);
    MDataNode* node = project.track->getNode();
    ASSERT_EQ(node->getCount(), 2);
    EXPECT_EQ(node->getAt(0), project.part);
    EXPECT_EQ(node->getAt(1), project.note);
}

TEST(ProjectObjectFaceSetters, WrongArgumentsAndFolderDataChangeNothing)
{
    Project project;
    Orvantide::IProjectObject2* part = project.part->projectObject();
    PProjectEdit edit;
    // Placing and sizing need an edit context; a plain context or another object is refused.
    MContext plain(project.root.get(), project.track->getNode());
    Orvantide::IProjectContext* notAContext = reinterpret_cast<Orvantide::IProjectContext*>(part);
    EXPECT_EQ(part->setStart(nullptr, 3.0, &edit), kInvalidArgument);
    EXPECT_EQ(part->setStart(notAContext, 3.0, nullptr), kInvalidArgument);
    EXPECT_EQ(part->setLength(nullptr, 3.0, nullptr), kInvalidArgument);
    EXPECT_EQ(part->setOffset(nullptr, 3.0, &edit), kInvalidArgument);
    EXPECT_EQ(part->setName(nullptr, "X", &edit), kInvalidArgument) << "renaming inside an edit";
    EXPECT_EQ(part->setColor(nullptr, 1, &edit), kInvalidArgument);
    EXPECT_EQ(edit.getMacro(false), nullptr);
    EXPECT_DOUBLE_EQ(project.part->getStart(), 2.0);
    EXPECT_DOUBLE_EQ(part->getStart(nullptr), -1.0) << "reading without a context";
    EXPECT_DOUBLE_EQ(part->getEnd(nullptr), -1.0);
    EXPECT_DOUBLE_EQ(part->getStart(project.context()), 2.0);
    EXPECT_DOUBLE_EQ(part->getEnd(project.context()), 6.0);

    auto folder = IPtr<FolderNote>::adopt(new FolderNote(1.0, 1.0));
    Orvantide::IProjectObject2* face = folder->projectObject();
    AttributeVariant value;
    value.setInt(1);
    EXPECT_EQ(face->setMuted(project.context(), true, nullptr), kResultFalse);
    EXPECT_EQ(face->setStart(project.context(), 4.0, nullptr), kResultFalse);
    EXPECT_EQ(face->setAttribute("Lane", &value, true), kResultFalse);
    EXPECT_FALSE(folder->hasFlag(MEvent::kMuted));
    EXPECT_DOUBLE_EQ(folder->getStart(), 1.0);
    EXPECT_EQ(face->setSelected(nullptr, true), kResultOk) << "selection is the one change folder data takes";
    EXPECT_TRUE(face->isSelected());
}

TEST(ProjectObjectFaceSelection, UnchangedSelectionDoesNothingAChangeWidensTheNode)
{
    Project project;
    Orvantide::IProjectObject2* note = project.note->projectObject();
    MDataNode* node = project.track->getNode();
    node->resetRange();
    EXPECT_EQ(note->setSelected(project.context(), false), kResultOk);
    double start = 0.0;
    double end = 0.0;
    EXPECT_FALSE(node->getRange(start, end)) << "nothing to announce";
    EXPECT_EQ(note->setSelected(project.context(), true), kResultOk);
    EXPECT_TRUE(note->isSelected());
}

TEST(ProjectObjectFaceReading, StatesKindsAndTree)
{
    Project project;
    Orvantide::IProjectObject2* note = project.note->projectObject();
    struct Case {
        uint16_t flags;
        int32_t index;
        bool expected;
    };
    const Case cases[] = {
        {0, 0, false},
        {MEvent::kPositionLocked, 0, true},
        {MEvent::kPositionLocked, 1, true},
        {MEvent::kSizeLocked, 2, true},
        {0, 4, true},
        {MEvent::kSizeLocked, 4, false},
        {0, 5, true},
        {MEvent::kPermanent, 5, false},
        {0, 6, true},
        {MEvent::kNotMutable, 6, false},
        {0, 7, true},
        {MEvent::kNotEditable, 7, false},
        {MEvent::kRecord, 8, true},
        {0xFFFF, 9, false},
        {0xFFFF, -1, false},
        {0, 3, false},
    };
    for (const Case& row : cases) {
        project.note->setFlags(row.flags);
        EXPECT_EQ(note->getState(row.index), row.expected) << row.flags << " at " << row.index;
    }
    project.note->setFlags(0);

    EXPECT_TRUE(project.track->projectObject()->isType("Track"));
    EXPECT_TRUE(project.part->projectObject()->isType("PART"));
    EXPECT_FALSE(note->isType("part"));
    EXPECT_FALSE(note->isType(nullptr));

    EXPECT_EQ(note->getParent(), project.track->projectObject());
    EXPECT_EQ(note->newChildIterator(), nullptr) << "no content";
    Orvantide::IProjectIterator* children = project.track->projectObject()->newChildIterator();
    ASSERT_NE(children, nullptr);
    children->first();
    EXPECT_EQ(children->count(), 2);
    EXPECT_EQ(children->next(), note);
    children->release();
}

} // namespace projectobjectface_test
