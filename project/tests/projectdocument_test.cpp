// The program's project list, the project document with its two stored forms, the project setup and
// the version record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "coretestkit.h"
#include "files/path/fnpath.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/message/fmessage.h"
#include "foundation/message/fmessenger.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/ulanguageinfo.h"
#include "foundation/value/gdocument.h"
#include "project/gactionprocessor.h"
#include "project/mlistnode.h"
#include "project/mmarkertrackevent.h"
#include "project/mprojectlist.h"
#include "project/mprojectsetup.h"
#include "project/mroot.h"
#include "project/mrootpool.h"
#include "project/msignaturetrackevent.h"
#include "project/mtempotrackevent.h"
#include "project/mtrack.h"
#include "project/mtrackevent.h"
#include "project/mversionrecord.h"
#include "project/mvirtualgroup.h"
#include "project/mvirtualgroupevent.h"
#include "project/parrangesetupcontroller.h"
#include "project/parrangement.h"
#include "transport/time/ttimedomainvalue.h"
#include "transport/time/ttimevalue.h"

namespace projectdocument_test {

namespace {

using Orvantide::IPtr;

// Every notice in arrival order, as "<what> <index of the root>".
class RecordingListener : public IProjectNotification {
public:
    explicit RecordingListener(std::vector<MRoot*> roots) : m_roots(std::move(roots)) {}
    void projectActivated(MRoot* root) override { note("activated", root); }
    void projectDeactivated(MRoot* root) override { note("deactivated", root); }
    void projectOpened(MRoot* root) override { note("opened", root); }
    void projectClosed(MRoot* root) override { note("closed", root); }
    int32_t canCloseProject(MRoot* root) override { return root == vetoed ? 1 : 0; }
    void projectWillActivate(MRoot* root) override { note("will", root); }

    std::vector<std::string> notes;
    MRoot* vetoed = nullptr;

private:
    void note(const char* what, MRoot* root)
    {
        int32_t index = -1;
        for (size_t i = 0; i < m_roots.size(); ++i)
            if (m_roots[i] == root)
                index = static_cast<int32_t>(i);
        notes.push_back(std::string(what) + " " + std::to_string(index));
    }
    std::vector<MRoot*> m_roots;
};

class RecordingShell : public IProjectShell {
public:
    void setProjectOpen(bool open) override { projectOpen = open; }
    void beginProjectSwitch() override { ++switches; }
    void endProjectSwitch() override { --switches; }
    GActionProcessor* getActionProcessor() override { return processor; }
    void setActionProcessor(GActionProcessor* target) override { processor = target; }

    bool projectOpen = false;
    int32_t switches = 0;
    GActionProcessor* processor = nullptr;
};

// Three roots in a list of the test's own, with the listener and the shell installed.
struct ThreeProjects {
    MProject list;
    std::vector<IPtr<MRoot>> roots{MRoot::createForProject(nullptr), MRoot::createForProject(nullptr),
                                   MRoot::createForProject(nullptr)};
    RecordingListener listener{{roots[0].get(), roots[1].get(), roots[2].get()}};
    RecordingShell shell;

    ThreeProjects()
    {
        list.setShell(&shell);
        list.addNotification(&listener);
        for (auto& root : roots)
            EXPECT_TRUE(list.addProject(root.get()));
    }
    ~ThreeProjects()
    {
        for (auto& root : roots)
            list.removeProject(root.get());
    }
    MRoot* root(int32_t index) const { return roots[static_cast<size_t>(index)].get(); }
};

TEST(ProjectList, OpeningAddsAtTheHeadAndTellsListeners)
{
    ThreeProjects projects;
    EXPECT_EQ(projects.listener.notes, (std::vector<std::string>{"opened 0", "opened 1", "opened 2"}));
    EXPECT_TRUE(projects.shell.projectOpen);
    EXPECT_EQ(projects.list.getProjectCount(), 3);
    EXPECT_EQ(projects.list.getProject(0), projects.root(2));
    EXPECT_EQ(projects.list.getProject(3), nullptr);
    EXPECT_EQ(projects.list.getProject(-1), nullptr);
    EXPECT_FALSE(projects.list.addProject(projects.root(1)));
    EXPECT_EQ(projects.list.getActiveRoot(), nullptr);
}

TEST(ProjectList, SwitchingTellsInOrderAndReactivationSendsNothing)
{
    ThreeProjects projects;
    ASSERT_TRUE(projects.list.setActiveProject(projects.root(0)));
    EXPECT_EQ(projects.list.getProject(0), projects.root(0));
    EXPECT_EQ(projects.list.getRootContextRoot(), projects.root(0));
    EXPECT_EQ(projects.list.getRootContextEvent(), projects.root(0));
    EXPECT_EQ(projects.shell.processor, &projects.root(0)->getActionProcessor());
    projects.listener.notes.clear();

    ASSERT_TRUE(projects.list.setActiveProject(projects.root(1)));
    EXPECT_EQ(projects.listener.notes, (std::vector<std::string>{"deactivated 0", "will 1", "activated 1"}));
    EXPECT_TRUE(projects.list.isActiveRoot(projects.root(1)));
    EXPECT_EQ(projects.list.getProject(0), projects.root(1));
    EXPECT_EQ(projects.list.getRootContextRoot(), projects.root(1));
    EXPECT_EQ(projects.shell.switches, 0);
    EXPECT_FALSE(projects.list.isSwitching());

    projects.listener.notes.clear();
    EXPECT_TRUE(projects.list.setActiveProject(projects.root(1)));
    EXPECT_TRUE(projects.listener.notes.empty());
    EXPECT_FALSE(projects.list.setActiveProject(nullptr));
}

TEST(ProjectList, ClosingTheActiveProjectLeavesNoneActiveAndClearsTheUndoTarget)
{
    ThreeProjects projects;
    ASSERT_TRUE(projects.list.setActiveProject(projects.root(2)));
    projects.listener.notes.clear();
    ASSERT_TRUE(projects.list.removeProject(projects.root(2)));
    EXPECT_EQ(projects.listener.notes, (std::vector<std::string>{"closed 2"}));
    EXPECT_EQ(projects.list.getActiveRoot(), nullptr);
    EXPECT_EQ(projects.shell.processor, nullptr);
    EXPECT_EQ(projects.list.getRootContext(), nullptr);
    EXPECT_NE(projects.root(2)->getFlags() & MEvent::kOtherLocked, 0);
    EXPECT_FALSE(projects.list.removeProject(projects.root(2)));
    EXPECT_TRUE(projects.shell.projectOpen);

    // Closing an inactive project leaves the undo target of the active one.
    ASSERT_TRUE(projects.list.setActiveProject(projects.root(1)));
    ASSERT_TRUE(projects.list.removeProject(projects.root(0)));
    EXPECT_EQ(projects.shell.processor, &projects.root(1)->getActionProcessor());
    ASSERT_TRUE(projects.list.removeProject(projects.root(1)));
    EXPECT_FALSE(projects.shell.projectOpen);
}

TEST(ProjectList, AListenerCanKeepAProjectOpen)
{
    ThreeProjects projects;
    projects.listener.vetoed = projects.root(1);
    EXPECT_FALSE(projects.list.canCloseProject(projects.root(1)));
    EXPECT_TRUE(projects.list.canCloseProject(projects.root(0)));
}

// A plug-in's listener: notices as "<what> <project face>", answering the early notice only when asked to.
class PluginRecorder : public Orvantide::IProjectNotification, public Orvantide::IProjectNotification2 {
public:
    explicit PluginRecorder(bool early) : m_early(early) {}
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
    {
        if (m_early && std::memcmp(iid, Orvantide::IProjectNotification2::iid, sizeof(Orvantide::TUID)) == 0) {
            *obj = static_cast<Orvantide::IProjectNotification2*>(this);
            return Orvantide::kResultOk;
        }
        *obj = nullptr;
        return Orvantide::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    void projectActivated(Orvantide::IProject2* project) override { notes.emplace_back("activated", project); }
    void projectDeactivated(Orvantide::IProject2* project) override { notes.emplace_back("deactivated", project); }
    void projectOpened(Orvantide::IProject2* project) override { notes.emplace_back("opened", project); }
    void projectClosed(Orvantide::IProject2* project) override { notes.emplace_back("closed", project); }
    int32_t canCloseProject(Orvantide::IProject2* project) override { return project == vetoed ? 1 : 0; }
    void projectWillActivate(Orvantide::IProject2* project) override { notes.emplace_back("will", project); }

    std::vector<std::pair<std::string, Orvantide::IProject2*>> notes;
    Orvantide::IProject2* vetoed = nullptr;

private:
    bool m_early;
};

TEST(ProjectList, PluginsSeeTheListThroughItsFace)
{
    ThreeProjects projects;
    Orvantide::IProjectInformation* face = projects.list.getInformation();
    PluginRecorder early(true);
    PluginRecorder plain(false);
    face->addNotification(&early);
    face->addNotification(&plain);
    Orvantide::IProject2* first = projects.root(0)->projectFace();
    ASSERT_TRUE(projects.list.setActiveProject(projects.root(0)));
    using Notes = std::vector<std::pair<std::string, Orvantide::IProject2*>>;
    EXPECT_EQ(early.notes, (Notes{{"will", first}, {"activated", first}}));
    EXPECT_EQ(plain.notes, (Notes{{"activated", first}})) << "the early notice only to who answers it";
    EXPECT_EQ(face->getActiveProject(), first);
    EXPECT_EQ(face->getProject(0), first);
    EXPECT_EQ(face->getProjectCount(), 3);

    plain.vetoed = projects.root(2)->projectFace();
    EXPECT_FALSE(projects.list.canCloseProject(projects.root(2)));
    face->removeNotification(&plain);
    EXPECT_TRUE(projects.list.canCloseProject(projects.root(2))) << "a removed listener is not asked";
    face->removeNotification(&early);
    EXPECT_TRUE(projects.list.removeProject(projects.root(0)));
    EXPECT_EQ(early.notes.size(), 2u);
}

TEST(ProjectList, PoolsComeExtraFirstThenByProject)
{
    ThreeProjects projects;
    MRootPool* extra = projects.root(0)->getPool();
    ASSERT_NE(extra, nullptr);
    projects.list.addPool(extra);
    std::vector<MRootPool*> pools;
    projects.list.collectPools(pools);
    EXPECT_EQ(pools, (std::vector<MRootPool*>{extra, projects.root(2)->getPool(), projects.root(1)->getPool(),
                                              projects.root(0)->getPool()}));
}

// ---- document

// Installs a project list of the test's own as the program's and takes it away again.
class ProjectDocument : public ::testing::Test {
protected:
    void SetUp() override { MProject::setInstance(&m_list); }
    void TearDown() override
    {
        MProject::setInstance(nullptr);
        if (FMessenger* messenger = FMessenger::instance())
            messenger->dispatchPosted();
    }
    MProject m_list;
};

std::vector<uint8_t> throughXmlBytes(CmObject* object)
{
    auto tree = IPtr<FAttributes>::adopt(new FAttributes);
    (void)tree->setPlainObject("Project", object);
    FMemoryStream stream;
    FAttributesXmlArchive writer(&stream, true);
    EXPECT_TRUE(writer.writeAttributes("Document", *tree));
    return std::vector<uint8_t>(stream.getData(), stream.getData() + stream.getSize());
}

// The XML text with its object identifiers (taken from addresses) numbered in order of appearance,
// wherever they appear: as identifiers and as references.
std::string withNumberedIds(const std::vector<uint8_t>& xml)
{
    const std::string text(xml.begin(), xml.end());
    std::map<std::string, std::string> numbers;
    for (size_t at = 0; (at = text.find("ID=\"", at)) != std::string::npos;) {
        const size_t begin = at + 4;
        const size_t end = text.find('"', begin);
        if (end == std::string::npos)
            break;
        numbers.emplace(text.substr(begin, end - begin), "#" + std::to_string(numbers.size()));
        at = end;
    }
    std::string out;
    size_t at = 0;
    for (size_t open; (open = text.find('"', at)) != std::string::npos;) {
        const size_t close = text.find('"', open + 1);
        if (close == std::string::npos)
            break;
        const auto found = numbers.find(text.substr(open + 1, close - open - 1));
        out += text.substr(at, open + 1 - at) + (found != numbers.end() ? found->second : text.substr(open + 1, close - open - 1)) + '"';
        at = close + 1;
    }
    return out + text.substr(at);
}

IPtr<PArrangement> fromXmlBytes(const std::vector<uint8_t>& bytes)
{
    FMemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), static_cast<int64_t>(bytes.size())), static_cast<int64_t>(bytes.size()));
    stream.rewind();
    auto tree = IPtr<FAttributes>::adopt(new FAttributes);
    FAttributesXmlArchive reader(&stream, false);
    EXPECT_TRUE(reader.readAttributes("Document", *tree)) << reader.getErrorText();
    return castTo<PArrangement>(tree->getObject("Project", PArrangement::kClassName));
}

// A small project: two tracks with parts and notes, an identifier, a tempo ramp, a signature change,
// a marker, a virtual group, texts and a setup of its own.
// Binary roots are stored with their working directory.
void giveFolder(PArrangement& document)
{
    auto path = IPtr<FNPath>::adopt(new FNPath("/projects/demo/", FNPath::kFolder));
    document.getRoot()->setWorkingDirectory(path.get());
}

void fill(PArrangement& document)
{
    giveFolder(document);
    MRoot* root = document.getRoot();
    // A new track's height is 0, which is stored and reads back as the default height.
    if (MTrackEvent* marker = root->getMarkerTrack())
        marker->setHeight(MTrackEvent::kDefaultHeight);
    for (int32_t t = 0; t < 2; ++t) {
        auto content = IPtr<MListNode>::adopt(new MPartNode(t == 0 ? "Bass" : "Keys"));
        auto link = IPtr<MTrack>::adopt(new MTrack);
        auto* track = new MTrackEvent(content.get(), link.get());
        // A height that reads back as itself (0 reads as the default).
        track->setHeight(60 + t);
        ASSERT_TRUE(root->getNode()->insert(track));
        for (int32_t p = 0; p < 2; ++p) {
            MPartEvent* part = addCorePart(*content, 8.0 * p, 8.0);
            for (int32_t n = 0; n < 3; ++n)
                root->issueEventId(addCoreEvent(*part->getNode(), 1.0 + n));
        }
    }
    auto* tempo = castTo<MTempoTrackEvent>(cmObjectOf(root->getTempoTrack()));
    ASSERT_NE(tempo, nullptr);
    ASSERT_TRUE(tempo->setTempoAt(3840.0, 90.0f, 1));
    auto* signature = castTo<MSignatureTrackEvent>(cmObjectOf(root->getSignatureTrack()));
    ASSERT_NE(signature, nullptr);
    signature->setSignatureAt(7680, 3, 4);
    auto* markers = castTo<MMarkerTrackEvent>(root->getMarkerTrack());
    ASSERT_NE(markers, nullptr);
    markers->setMarker(4.0, 1);
    ASSERT_EQ(markers->getMarkerCount(), 1);
    MVirtualGroupEvent* group = root->createVirtualGroup("Pair");
    ASSERT_NE(group, nullptr);
    for (int32_t t = 0; t < 2; ++t) {
        MEvent* track = root->getNode()->getAt(root->getNode()->getCount() - 1 - t);
        MEvent* part = track->getNode()->getAt(0);
        ASSERT_TRUE(group->getGroup()->insert(part));
        part->addFlags(MEvent::kVirtualGroupMember);
    }
    document.setAuthor("Ann");
    document.setCompany("Studio B");
    document.setDefaultTitle("Demo");
    document.getSetup()->setSampleRate(48000.0);
    document.getSetup()->setPanLaw(2);
    document.getSetup()->setDisplayOffset(1.5);
}

TEST_F(ProjectDocument, NewProjectsTakeTheFirstFreeUntitledName)
{
    PArrangement first(nullptr);
    PArrangement second(nullptr);
    EXPECT_EQ(std::string(first.getName().getText()), "Untitled1");
    EXPECT_EQ(std::string(second.getName().getText()), "Untitled2");
    EXPECT_EQ(m_list.getProjectCount(), 2);
    {
        PArrangement song(nullptr);
        song.setName("Song");
        PArrangement third(nullptr);
        EXPECT_EQ(std::string(third.getName().getText()), "Untitled3");
    }
    EXPECT_EQ(m_list.getProjectCount(), 2);
    // A saved project does not block its name.
    auto path = IPtr<CmObject>::adopt(new FNPath("/tmp/Untitled1.kpr", FNPath::kFile));
    first.setPath(path.get());
    PArrangement again(nullptr);
    EXPECT_EQ(std::string(again.getName().getText()), "Untitled1");
}

TEST_F(ProjectDocument, NameTakesTheFirstGap)
{
    auto first = std::make_unique<PArrangement>(nullptr);
    PArrangement second(nullptr);
    first.reset();
    PArrangement next(nullptr);
    EXPECT_EQ(std::string(next.getName().getText()), "Untitled1");
}

TEST_F(ProjectDocument, ClosingTheDocumentLeavesTheList)
{
    auto document = IPtr<PArrangement>::adopt(new PArrangement(nullptr));
    MRoot* root = document->getRoot();
    ASSERT_TRUE(m_list.setActiveProject(root));
    document = {};
    EXPECT_EQ(m_list.getProjectCount(), 0);
    EXPECT_EQ(m_list.getActiveRoot(), nullptr);
}

TEST_F(ProjectDocument, BothFormsSaveLoadAndSaveAgainByteForByte)
{
    PArrangement document(nullptr);
    fill(document);
    const std::vector<uint8_t> binary = archiveBytes(&document);
    ASSERT_FALSE(binary.empty());
    auto fromBinary = castTo<PArrangement>(readArchived(binary, PArrangement::kClassName));
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(archiveBytes(fromBinary.get()), binary);
    EXPECT_EQ(fromBinary->getAuthor(), "Ann");
    EXPECT_EQ(fromBinary->getDefaultTitle(), "Demo");
    EXPECT_EQ(fromBinary->getSampleRate(), 48000.0);
    EXPECT_EQ(fromBinary->getRoot()->getDocument(), fromBinary.get());
    EXPECT_TRUE(m_list.isOpen(fromBinary->getRoot()));
    EXPECT_FALSE(fromBinary->hasUnsavedChanges(false));

    const std::vector<uint8_t> xml = throughXmlBytes(&document);
    auto fromXml = fromXmlBytes(xml);
    ASSERT_TRUE(fromXml);
    EXPECT_EQ(withNumberedIds(throughXmlBytes(fromXml.get())), withNumberedIds(xml));
    EXPECT_EQ(fromXml->getCompany(), "Studio B");
    EXPECT_EQ(fromXml->getSetup()->getPanLaw(), 2);
    EXPECT_EQ(fromXml->getRoot()->getNode()->getCount(), 2);
}

TEST_F(ProjectDocument, EmptyTextsLeaveOnlyRootAndSetupInAttributes)
{
    PArrangement document(nullptr);
    FAttributes attributes;
    ASSERT_TRUE(document.storeAttributes(attributes));
    EXPECT_TRUE(attributes.contains("Data Root"));
    EXPECT_TRUE(attributes.contains("Setup"));
    for (const char* key : {"Author", "Company", "Def-Title"})
        EXPECT_FALSE(attributes.contains(key)) << key;
    // Without the root nothing is read.
    attributes.remove("Data Root");
    PArrangement empty;
    EXPECT_FALSE(empty.restoreAttributes(attributes));
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(m_list.getProjectCount(), 1);
}

TEST_F(ProjectDocument, TruncatedBinaryDocumentsAreRefused)
{
    PArrangement document(nullptr);
    fill(document);
    const std::vector<uint8_t> binary = archiveBytes(&document);
    for (size_t size = 0; size < binary.size(); size += 7) {
        std::vector<uint8_t> cut(binary.begin(), binary.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(readArchived(cut, PArrangement::kClassName)) << size;
    }
    EXPECT_EQ(m_list.getProjectCount(), 1);
}

TEST_F(ProjectDocument, AutomaticSavesRememberWhatTheUserHasNotSaved)
{
    PArrangement document(nullptr);
    giveFolder(document);
    document.setModified(true);
    PArrangement::setAutoSaving(true);
    const bool wrote = !archiveBytes(&document).empty();
    PArrangement::setAutoSaving(false);
    ASSERT_TRUE(wrote);
    EXPECT_TRUE(document.hasUnsavedChanges(false));
    EXPECT_FALSE(document.hasUnsavedChanges(true));

    ASSERT_FALSE(archiveBytes(&document).empty());
    EXPECT_FALSE(document.hasUnsavedChanges(false));
    EXPECT_FALSE(document.hasUnsavedChanges(true));

    document.setModified(true);
    PArrangement::setWritingCopy(true);
    const bool copied = !archiveBytes(&document).empty();
    PArrangement::setWritingCopy(false);
    ASSERT_TRUE(copied);
    EXPECT_TRUE(document.isModified());
}

TEST_F(ProjectDocument, AudioSetupFallsBackWithoutASetup)
{
    PArrangement empty;
    EXPECT_EQ(empty.getEffectiveSampleRate(), 44100.0);
    EXPECT_EQ(empty.getSampleSize(), 16);
    PArrangement document(nullptr);
    document.getSetup()->setSampleRate(48000.0);
    ASSERT_TRUE(document.getSetup()->setPullFactor(1.001));
    EXPECT_DOUBLE_EQ(document.getEffectiveSampleRate(), 48048.0);
    document.getSetup()->setLength(1200.0);
    EXPECT_TRUE(document.applySetup(true, false));
    EXPECT_EQ(document.getRoot()->getLength(), 1200.0);
}

TEST(ProjectDocumentBase, PathIsHeldOnceAndCopiesShareIt)
{
    auto path = IPtr<FNPath>::adopt(new FNPath("/tmp/a.kpr", FNPath::kFile));
    const int32_t alone = path->addReference() - 1;
    path->releaseReference();
    GDocument document;
    EXPECT_FALSE(document.isModified());
    Orvantide::String name;
    EXPECT_FALSE(document.getDisplayName(name));
    document.setPath(path.get());
    document.setPath(path.get());
    EXPECT_EQ(path->addReference() - 1, alone + 1);
    path->releaseReference();
    document.setModified(true);
    {
        GDocument copy(document);
        EXPECT_TRUE(copy.isModified());
        EXPECT_EQ(copy.getPath(), path.get());
    }
    document.setPath(nullptr);
    EXPECT_EQ(document.getPath(), nullptr);
    EXPECT_EQ(path->addReference() - 1, alone);
    path->releaseReference();
}

// ---- setup

std::vector<uint8_t> withFloatReplaced(std::vector<uint8_t> bytes, float from, float to)
{
    uint8_t a[4];
    uint8_t b[4];
    std::memcpy(a, &from, 4);
    std::memcpy(b, &to, 4);
    for (bool reversed : {false, true}) {
        uint8_t pattern[4];
        uint8_t replacement[4];
        for (int i = 0; i < 4; ++i) {
            pattern[i] = reversed ? a[3 - i] : a[i];
            replacement[i] = reversed ? b[3 - i] : b[i];
        }
        auto found = std::search(bytes.begin(), bytes.end(), pattern, pattern + 4);
        if (found != bytes.end()) {
            std::copy(replacement, replacement + 4, found);
            return bytes;
        }
    }
    ADD_FAILURE() << "float not found";
    return bytes;
}

TEST(ProjectSetup, BinaryFormKeepsEveryFieldButTheBarOffset)
{
    PArrangeSetup setup;
    setup.setStart(3.0);
    setup.setLength(900.0);
    setup.setFrameType(3);
    setup.setTimeType(0);
    setup.setDisplayOffset(-2.0);
    setup.setBarOffset(4);
    setup.setSampleRate(96000.0);
    ASSERT_TRUE(setup.setPullFactor(0.999));
    setup.setSampleSize(24);
    setup.setPanLaw(5);
    setup.setRecordFileType(2);
    auto back = castTo<PArrangeSetup>(readArchived(archiveBytes(&setup), PArrangeSetup::kClassName));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getStart().getSeconds(), 3.0);
    EXPECT_EQ(back->getLength().getSeconds(), 900.0);
    EXPECT_EQ(back->getFrameType(), 3);
    EXPECT_EQ(back->getTimeType(), 0);
    EXPECT_EQ(back->getDisplayOffset().getSeconds(), -2.0);
    EXPECT_EQ(back->getBarOffset(), 0);
    EXPECT_EQ(back->getSampleRate(), 96000.0f);
    EXPECT_EQ(back->getPullFactor(), 0.999);
    EXPECT_EQ(back->getSampleSize(), 24);
    EXPECT_EQ(back->getPanLaw(), 5);
    EXPECT_EQ(back->getRecordFileType(), 2);
    EXPECT_EQ(back->getTimecodeOffset(), 5.0);
}

TEST(ProjectSetup, BinaryRatesAndSizesOutsideTheRulesAreCorrected)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float stored;
        float read;
    };
    for (const Case& row : {Case{8000.0f, 44100.0f}, Case{2000000.0f, 44100.0f}, Case{0.0f, 44100.0f},
                            Case{nan, 44100.0f}, Case{-48000.0f, 44100.0f}, Case{10000.0f, 10000.0f},
                            Case{1024000.0f, 1024000.0f}}) {
        PArrangeSetup setup;
        setup.setSampleRate(44100.0);
        setup.setSampleSize(32);
        auto bytes = withFloatReplaced(archiveBytes(&setup), 44100.0f, row.stored);
        auto back = castTo<PArrangeSetup>(readArchived(bytes, PArrangeSetup::kClassName));
        ASSERT_TRUE(back) << row.stored;
        EXPECT_EQ(back->getSampleRate(), row.read) << row.stored;
        EXPECT_EQ(back->getSampleSize(), 24);
    }
}

TEST(ProjectSetup, TruncatedBinarySetupsAreRefused)
{
    PArrangeSetup setup;
    const auto bytes = archiveBytes(&setup);
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(readArchived(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)),
                                  PArrangeSetup::kClassName))
            << size;
}

TEST(ProjectSetup, AttributeFormWritesOnlyWhatDiffersFromItsDefaults)
{
    PArrangeSetup plain;
    FAttributes attributes;
    ASSERT_TRUE(plain.storeAttributes(attributes));
    for (const char* key : {"Start", "DisplayOffset", "PullFactor", "RecordFile"})
        EXPECT_FALSE(attributes.contains(key)) << key;
    for (const char* key : {"Length", "FrameType", "TimeType", "SampleRate", "SampleSize", "PanLaw"})
        EXPECT_TRUE(attributes.contains(key)) << key;

    PArrangeSetup setup;
    setup.setStart(2.0);
    setup.setDisplayOffset(1.0);
    ASSERT_TRUE(setup.setPullFactor(1.001));
    setup.setRecordFileType(1);
    setup.setSampleSize(32);
    FAttributes full;
    ASSERT_TRUE(setup.storeAttributes(full));
    PArrangeSetup back;
    ASSERT_TRUE(back.restoreAttributes(full));
    EXPECT_EQ(back.getStart().getSeconds(), 2.0);
    EXPECT_EQ(back.getDisplayOffset().getSeconds(), 1.0);
    EXPECT_EQ(back.getPullFactor(), 1.001);
    EXPECT_EQ(back.getRecordFileType(), 1);
    // The attribute form takes the size as it is.
    EXPECT_EQ(back.getSampleSize(), 32);
}

TEST(ProjectSetup, AttributeRatesAndPullFactorsAreChecked)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double rate;
        double pull;
        float rateRead;
        double pullRead;
    };
    for (const Case& row : {Case{0.0, 0.0, 44100.0f, 1.0}, Case{nan, nan, 44100.0f, 1.0},
                            Case{-44100.0, -1.0, 44100.0f, 1.0}, Case{8000.0, inf, 44100.0f, 1.0},
                            Case{48000.0, 1.001, 48000.0f, 1.001}, Case{1024000.0, 0.25, 1024000.0f, 0.25}}) {
        FAttributes attributes;
        attributes.setDouble("SampleRate", row.rate);
        attributes.setDouble("PullFactor", row.pull);
        PArrangeSetup setup;
        ASSERT_TRUE(setup.restoreAttributes(attributes));
        EXPECT_EQ(setup.getSampleRate(), row.rateRead) << row.rate;
        EXPECT_EQ(setup.getPullFactor(), row.pullRead) << row.pull;
    }
}

TEST(ProjectSetup, DefaultsAreTakenOnlyWithARate)
{
    struct Case {
        double rate; // 0: not stored
        double pull;
        int32_t size;
        float rateRead;
        double pullRead;
        int32_t sizeRead;
    };
    for (const Case& row : {Case{0.0, 1.2, 24, 44100.0f, 1.0, 16}, Case{48000.0, 1.2, 24, 48000.0f, 1.2, 24},
                            Case{8000.0, 0.5, 32, 44100.0f, 1.0, 24}, Case{96000.0, 1.5, 16, 96000.0f, 1.0, 16}}) {
        FDefaults* defaults = FDefaultPool::global().getDefaults(PArrangeSetup::kDefaultsName, 0, true);
        ASSERT_NE(defaults, nullptr);
        if (row.rate != 0.0)
            defaults->setFloat("Sample Rate", row.rate);
        defaults->setFloat("Pull Factor", row.pull);
        defaults->setInt("Sample Size", row.size);
        defaults->setInt("Panlaw", 1);
        PArrangeSetup setup(true);
        FDefaultPool::global().removeDefaults(PArrangeSetup::kDefaultsName, 0);
        EXPECT_EQ(setup.getSampleRate(), row.rateRead) << row.rate;
        EXPECT_EQ(setup.getPullFactor(), row.pullRead) << row.rate;
        EXPECT_EQ(setup.getSampleSize(), row.sizeRead) << row.rate;
        EXPECT_EQ(setup.getPanLaw(), row.rate != 0.0 ? 1 : 6);
    }
    // What a setup stores as defaults, a new one reads.
    PArrangeSetup chosen;
    chosen.setSampleRate(88200.0);
    chosen.setLength(1800.0);
    chosen.setFrameType(2);
    chosen.storeAsDefaults();
    PArrangeSetup next(true);
    FDefaultPool::global().removeDefaults(PArrangeSetup::kDefaultsName, 0);
    EXPECT_EQ(next.getSampleRate(), 88200.0f);
    EXPECT_EQ(next.getLength().getSeconds(), 1800.0);
    EXPECT_EQ(next.getFrameType(), 2);
}

TEST(ProjectSetup, PanLawTexts)
{
    const char* texts[] = {"0dB", "-6dB", "-3dB", "-3dB", "0dB", "-4.5dB", "Equal Power"};
    for (int32_t code = 0; code < 7; ++code) {
        PArrangeSetup setup;
        setup.setPanLaw(code);
        std::string text;
        setup.getPanLawText(text);
        EXPECT_EQ(text, texts[code]) << code;
    }
}

TEST(ProjectSetup, FrameRateChoicesMapToTheirCodes)
{
    TFrameRateValue value(5);
    EXPECT_EQ(value.getValue(), 4);
    struct Case {
        int32_t index;
        int32_t code;
    };
    for (const Case& row : {Case{0, 2}, Case{1, 3}, Case{2, 4}, Case{3, 6}, Case{4, 5}, Case{5, 7}, Case{-1, 2},
                            Case{9, 7}}) {
        value.setValue(row.index);
        EXPECT_EQ(value.getCode(), row.code) << row.index;
    }
    TFrameRateValue unlisted(10);
    EXPECT_EQ(unlisted.getValue(), 2) << "a code without an entry";
}

TEST_F(ProjectDocument, SetupControllerShowsAndAppliesTheSetup)
{
    PArrangement document(nullptr);
    PArrangeSetup& setup = *document.getSetup();
    setup.setBarOffset(3);
    setup.setPanLaw(5);
    setup.setSampleSize(24);
    setup.setFrameType(5);
    document.clearModified();
    PArrangeSetupController controller(document);
    EXPECT_EQ(controller.findValue("baroffset")->getValue(), -3);
    EXPECT_EQ(controller.findValue("panlaw")->getValue(), 1) << "-4.5dB";
    EXPECT_EQ(controller.findValue("samplesize")->getValue(), 1);
    EXPECT_EQ(controller.findValue("framerate")->getValue(), 4) << "30 fps";
    EXPECT_EQ(controller.findValue("usermodified")->getValue(), 0);
    EXPECT_FALSE(controller.checkCondition("PROJECT_BAR_OFFSET"));

    auto* length = castTo<TTimeValue>(controller.findValue("length"));
    ASSERT_NE(length, nullptr);
    length->setTime(TTime(gSecondsDomain, 10.0));
    controller.findValue("baroffset")->setValue(-7);
    controller.findValue("panlaw")->setValue(3);
    controller.findValue("timeformat")->setValue(TTimeDomainValue::indexOfFormat(TTimeDomain::kFrames25));
    FMessage apply("apply");
    EXPECT_EQ(controller.handleMessage(apply), 1);
    FDefaultPool::global().removeDefaults(PArrangeSetup::kDefaultsName, 0);
    EXPECT_EQ(setup.getLength().getSeconds(), PArrangeSetupController::kMinLength) << "10 s becomes 15 s";
    EXPECT_EQ(setup.getBarOffset(), 7);
    EXPECT_EQ(setup.getPanLaw(), 4) << "0dB";
    EXPECT_EQ(setup.getTimeType(), 5) << "a frame format follows the frame rate";
    EXPECT_TRUE(document.isModified());

    // A value sent by a control marks the values modified and offers to apply them.
    controller.findValue("framerate")->setValue(1);
    controller.findValue("framerate")->sendChange();
    EXPECT_EQ(controller.findValue("usermodified")->getValue(), 1);
    EXPECT_TRUE(controller.findValue("applychanges")->isEnabled());
}

// ---- version record

TEST(VersionRecord, BothFormsKeepEveryField)
{
    PAppVersion record("Kordin Solvenary", "1.0.2", PAppVersion::kInternalNumber);
    record.setFlavour("Studio");
    EXPECT_EQ(record.getPlatform(), "WIN32");
    EXPECT_FALSE(record.getBuildDate().empty());
    auto binary = castTo<PAppVersion>(readArchived(archiveBytes(&record), PAppVersion::kClassName));
    ASSERT_TRUE(binary);
    FAttributes attributes;
    ASSERT_TRUE(record.storeAttributes(attributes));
    PAppVersion fromAttributes;
    ASSERT_TRUE(fromAttributes.restoreAttributes(attributes));
    for (const PAppVersion* back : {binary.get(), &fromAttributes}) {
        EXPECT_EQ(back->getApplication(), "Kordin Solvenary");
        EXPECT_EQ(back->getVersion(), "1.0.2");
        EXPECT_EQ(back->getBuildDate(), record.getBuildDate());
        EXPECT_EQ(back->getInternalNumber(), 310);
        EXPECT_EQ(back->getPlatform(), "WIN32");
        EXPECT_EQ(back->getFlavour(), "Studio");
        EXPECT_EQ(back->getLanguage(), record.getLanguage());
        EXPECT_EQ(back->getEncoding(), record.getEncoding());
        EXPECT_FALSE(back->needsUpgrade());
    }
    EXPECT_TRUE(PAppVersion().needsUpgrade());
}

TEST(VersionRecord, EmptyFlavourIsLeftOutAndMissingNamesAreRefused)
{
    PAppVersion record("App", "2", 150);
    FAttributes attributes;
    ASSERT_TRUE(record.storeAttributes(attributes));
    EXPECT_FALSE(attributes.contains("Flavour"));
    EXPECT_TRUE(attributes.contains("Encoding"));
    for (const char* missing : {"Application", "Version"}) {
        FAttributes cut;
        ASSERT_TRUE(record.storeAttributes(cut));
        cut.remove(missing);
        PAppVersion back("Kept", "9", 1);
        EXPECT_FALSE(back.restoreAttributes(cut)) << missing;
        EXPECT_EQ(back.getApplication(), "Kept");
    }
    PAppVersion back;
    ASSERT_TRUE(back.restoreAttributes(attributes));
    EXPECT_TRUE(back.getFlavour().empty());
    EXPECT_TRUE(back.needsUpgrade());
}

TEST(VersionRecord, JapaneseInterfaceWritesShiftJis)
{
    const int32_t before = ULanguageInfo::getLanguage();
    ULanguageInfo::setLanguage(3);
    PAppVersion japanese("App", "1", 310);
    ULanguageInfo::setLanguage(1);
    PAppVersion german("App", "1", 310);
    ULanguageInfo::setLanguage(before);
    EXPECT_EQ(japanese.getEncoding(), "Shift-JIS");
    EXPECT_EQ(japanese.getLanguage(), "jp");
    EXPECT_EQ(german.getEncoding(), "ASCII");
    EXPECT_EQ(german.getLanguage(), ULanguageInfo::getCode(1));
}

TEST(VersionRecord, BuildDateDropsThePaddingOfTheDay)
{
    EXPECT_EQ(PAppVersion::buildDateText("Sep 23 2008"), "Sep 23 2008");
    EXPECT_EQ(PAppVersion::buildDateText("Dec  7 2026"), "Dec 7 2026");
}

TEST(VersionRecord, TruncatedRecordsAreRefused)
{
    PAppVersion record("App", "1.2", 310);
    const auto bytes = archiveBytes(&record);
    for (size_t size = 0; size < bytes.size(); size += 3)
        EXPECT_FALSE(readArchived(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)),
                                  PAppVersion::kClassName))
            << size;
}

} // namespace

} // namespace projectdocument_test
