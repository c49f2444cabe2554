// The project root: its identifier table, both archive forms with their versions and refusals, the
// rename of the project file, the refused clone; and the list nodes of parts with their index.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include "commandtestkit.h"
#include "coretestkit.h"
#include "files/path/fnpath.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fattributesxmlarchive.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/stream/fstream.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "project/gactionprocessor.h"
#include "project/iproject2.h"
#include "project/iprojectcontext.h"
#include "project/itrack2.h"
#include "project/marchivemodes.h"
#include "project/mcontext.h"
#include "project/mgroupevent.h"
#include "project/mlistnode.h"
#include "project/mmarkertrackevent.h"
#include "project/audio/mautofadesetting.h"
#include "project/mrootpool.h"
#include "project/meditcontext.h"
#include "project/mtrack.h"
#include "project/parrangement.h"
#include "project/mtrackevent.h"
#include "project/mtracklist.h"
#include "project/mtempotrackevent.h"
#include "transport/time/tfixedsignaturetrack.h"
#include "transport/time/tgtransport.h"
#include "transport/time/ttime.h"

// The pool belongs to a layer above the model; this stands in for it under the class name the root
// makes and reads.
namespace roottest {

class PPool : public MRootPool {
    CM_DECLARE_CLASS(PPool, MRootPool)
public:
    PPool() = default;
    PPool(const PPool&) = default;
    void attachRoot(MRoot* root) override { m_root = root; }
    bool isModified() const override { return modified; }
    void clearModified() override { modified = false; }
    MRoot* root() const { return m_root; }
    void collectDataNodes(std::vector<MDataNode*>& into) const override
    {
        for (const auto& node : dataNodes)
            into.push_back(node.get());
    }
    std::vector<Orvantide::IPtr<MDataNode>> dataNodes;
    int32_t media = 0;
    bool modified = false;

    bool writeObject(FObjectArchiveBase& archive) override { return archive.getStream()->writeInt32(media); }
    bool readObject(FObjectArchiveBase& archive) override { return archive.getStream()->readInt32(media); }
    bool storeAttributes(FAttributes& attributes) override { return attributes.setInt64("Media", media); }
    bool restoreAttributes(FAttributes& attributes) override { return attributes.getInt32("Media", media); }

private:
    MRoot* m_root = nullptr;
};

CM_REGISTER_CLASS(PPool, 0)
CM_REGISTER_PERSISTENT(PPool)

} // namespace roottest

namespace root_test {

namespace {

using Orvantide::IPtr;
using roottest::PPool;

// A root of two tracks, each with two parts of three notes; the notes 0.0.1 and 1.1.2 and the second
// track carry identifiers, and the pool and auto-fade settings have values of their own.
struct Project {
    IPtr<MRoot> root = MRoot::createForProject(nullptr);
    std::vector<MEvent*> notes;

    Project()
    {
        auto path = IPtr<FNPath>::adopt(new FNPath("/projects/demo/", FNPath::kFolder));
        root->setWorkingDirectory(path.get());
        castTo<PPool>(root->getPool())->media = 7;
        castTo<MAutoFadeSetting>(root->getAutoFadeSettings())->setFadeLength(12.0);
        EXPECT_TRUE(static_cast<MTempoTrackEvent*>(root->getTempoTrack())->setTempoAt(960.0, 133.0f, 0));
        for (int32_t t = 0; t < 2; ++t) {
            auto content = IPtr<MListNode>::adopt(new MPartNode(t == 0 ? "Bass" : "Drums"));
            auto link = IPtr<MTrack>::adopt(new MTrack);
            auto* track = new MTrackEvent(content.get(), link.get());
            track->setHeight(60 + t);
            EXPECT_TRUE(root->getNode()->insert(track));
            for (int32_t p = 0; p < 2; ++p) {
                MPartEvent* part = addCorePart(*content, 10.0 * p, 8.0);
                part->setVerticalPosition(p);
                for (int32_t n = 0; n < 3; ++n)
                    notes.push_back(addCoreEvent(*part->getNode(), 1.0 + n));
            }
        }
        root->issueEventId(notes[1]);
        root->issueEventId(notes[11]);
        root->issueEventId(track(1));
    }

    MTrackEvent* track(int32_t index) const
    {
        return static_cast<MTrackEvent*>(root->getNode()->getAt(index));
    }
};

// What a round trip must keep: per track its name and height, per part its start and vertical
// position, per note its start; then each identifier with the path of its event.
std::string describe(MRoot& root)
{
    std::string text;
    auto pathOf = [&root](const MEvent* wanted) -> std::string {
        MDataNode* tracks = root.getNode();
        for (int32_t t = 0; t < tracks->getCount(); ++t) {
            MEvent* track = tracks->getAt(t);
            if (track == wanted)
                return std::to_string(t);
            MDataNode* parts = track->getNode();
            for (int32_t p = 0; parts && p < parts->getCount(); ++p) {
                MDataNode* notes = parts->getAt(p)->getNode();
                for (int32_t n = 0; notes && n < notes->getCount(); ++n)
                    if (notes->getAt(n) == wanted)
                        return std::to_string(t) + "." + std::to_string(p) + "." + std::to_string(n);
            }
        }
        return "?";
    };
    MDataNode* tracks = root.getNode();
    for (int32_t t = 0; t < tracks->getCount(); ++t) {
        auto* track = static_cast<MTrackEvent*>(tracks->getAt(t));
        text += std::string("[") + track->getName() + " h" + std::to_string(track->getHeight());
        MDataNode* parts = track->getNode();
        for (int32_t p = 0; parts && p < parts->getCount(); ++p) {
            MEvent* part = parts->getAt(p);
            text +=
                " (" + std::to_string(part->getStart()) + " v" + std::to_string(part->getVerticalPosition());
            for (double start : startsOf(*part->getNode()))
                text += " " + std::to_string(start);
            text += ")";
        }
        text += "]";
    }
    for (const auto& [key, event] : root.getEventIds().entries())
        text += " id" + std::to_string(key) + "=" + pathOf(event);
    return text;
}

IPtr<MRoot> throughBinary(MRoot& root)
{
    return castTo<MRoot>(readArchived(archiveBytes(&root), MRoot::kClassName));
}

IPtr<MRoot> throughXml(MRoot& root)
{
    auto tree = IPtr<FAttributes>::adopt(new FAttributes);
    (void)tree->setPlainObject("Root", &root);
    FMemoryStream stream;
    {
        FAttributesXmlArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeAttributes("Project", *tree));
    }
    stream.rewind();
    auto back = IPtr<FAttributes>::adopt(new FAttributes);
    FAttributesXmlArchive reader(&stream, false);
    EXPECT_TRUE(reader.readAttributes("Project", *back)) << reader.getErrorText();
    return castTo<MRoot>(back->getObject("Root"));
}

// Writes the stored form of one version of the root, field by field, so that readers of every version
// meet exactly the layout they expect. The class is stored under a name of the root's length that the
// test then changes into "MRoot".
class VRoot : public MGroupEvent {
    CM_DECLARE_CLASS(VRoot, MGroupEvent)
public:
    explicit VRoot(int32_t version = 5) : MGroupEvent("Old"), m_version(version) {}
    VRoot(const VRoot&) = default;

    bool writeObject(FObjectArchiveBase& archive) override
    {
        auto path = IPtr<FNPath>::adopt(new FNPath("/old/", FNPath::kFolder));
        auto pool = IPtr<PPool>::adopt(new PPool);
        auto tempo = IPtr<MTempoTrackEvent>::adopt(new MTempoTrackEvent(90.0f));
        auto signature = IPtr<TFixedSignatureTrack>::adopt(new TFixedSignatureTrack);
        auto fades = IPtr<MAutoFadeSetting>::adopt(new MAutoFadeSetting);
        fades->setFadeLength(40.0);
        bool ok = MGroupEvent::writeObject(archive) && archive.writeObject(path.get()) &&
                  archive.writeObject(pool.get()) && archive.writeObject(nullptr) &&
                  archive.writeObject(tempo.get()) && archive.writeObject(signature.get());
        if (m_version <= 4)
            ok = ok && archive.writeObject(nullptr); // the zoom locations
        if (m_version <= 3)
            ok = ok && archive.writeObject(nullptr); // the track list of old files
        if (m_version > 1)
            ok = ok && archive.writeObject(fades.get());
        if (m_version > 2) {
            MEvent* track = getNode()->getAt(0);
            ok = ok && archive.getStream()->writeInt16(1) && archive.getStream()->writeInt16(9) &&
                 archive.writeObject(track);
        }
        return ok;
    }

private:
    int32_t m_version;
};

CM_REGISTER_CLASS(VRoot, 0)

// The bytes of a VRoot of the version, stored as an MRoot of that version.
std::vector<uint8_t> oldRootBytes(int32_t version)
{
    auto old = IPtr<VRoot>::adopt(new VRoot(version));
    auto content = IPtr<MListNode>::adopt(new MPartNode("Old track"));
    auto link = IPtr<MTrack>::adopt(new MTrack);
    EXPECT_TRUE(old->getNode()->insert(new MTrackEvent(content.get(), link.get())));
    std::vector<uint8_t> bytes = archiveBytes(old.get());
    const char name[] = "VRoot";
    auto at = std::search(bytes.begin(), bytes.end(), name, name + sizeof(name));
    EXPECT_NE(at, bytes.end());
    if (at == bytes.end())
        return {};
    std::memcpy(&*at, "MRoot", sizeof(name));
    // The class version follows the name and its terminator.
    const auto version16 = static_cast<uint16_t>(version);
    std::memcpy(&*(at + sizeof(name)), &version16, sizeof(version16));
    return bytes;
}

// ---- identifiers

TEST(RootIdentifiers, IssuesFromOneAndKeepsAnEventsKey)
{
    Project project;
    MRoot& root = *project.root;
    EXPECT_EQ(root.issueEventId(nullptr), 0);
    EXPECT_EQ(root.getEventIds().keyOf(project.notes[1]), 1);
    EXPECT_EQ(root.issueEventId(project.notes[1]), 1);
    EXPECT_EQ(root.issueEventId(project.notes[4]), 4);
    EXPECT_EQ(root.findEventById(4, false), project.notes[4]);
    EXPECT_EQ(root.findEventById(5, false), nullptr);
}

TEST(RootIdentifiers, VerifiedLookupAndPurgeForgetEventsThatLeftTheTree)
{
    Project project;
    MRoot& root = *project.root;
    MEvent* note = project.notes[11];
    const int32_t key = root.getEventIds().keyOf(note);
    MDataNode* notes = note->getParentNode();
    ASSERT_TRUE(notes->remove(note));
    EXPECT_EQ(root.findEventById(key, false), note);
    EXPECT_EQ(root.findEventById(key, true), nullptr);
    EXPECT_EQ(root.findEventById(1, true), project.notes[1]);
    EXPECT_EQ(root.purgeEventIds(), 1);
    EXPECT_EQ(root.findEventById(key, false), nullptr);
    note->releaseReference();
}

TEST(RootIdentifiers, SixteenBitKeysAreReusedOnlyPastTheLimit)
{
    std::vector<IPtr<CoreEvent>> events;
    for (int32_t i = 0; i < MEventIdTable::kMaxKey + 2; ++i)
        events.push_back(IPtr<CoreEvent>::adopt(new CoreEvent(i, 1.0)));
    MEventIdTable table;
    for (int32_t i = 0; i < MEventIdTable::kMaxKey; ++i)
        ASSERT_EQ(table.issue(events[i].get()), i + 1);
    EXPECT_TRUE(table.fitsSixteenBits());
    std::unordered_set<const MEvent*> alive;
    for (int32_t i = 0; i < MEventIdTable::kMaxKey; ++i)
        if (i != 99 && i != 4999)
            alive.insert(events[i].get());
    EXPECT_EQ(table.purge(alive), 2);
    // Below the limit the next key is the last plus one, as before; past it the lowest released.
    EXPECT_EQ(table.issue(events[MEventIdTable::kMaxKey].get()), 100);
    EXPECT_EQ(table.find(100), events[MEventIdTable::kMaxKey].get());
    EXPECT_EQ(table.issue(events[99].get()), 5000);
    // More than 65,535 alive: the key is never cut short, and the table says it no longer fits.
    EXPECT_EQ(table.issue(events.back().get()), MEventIdTable::kMaxKey + 1);
    EXPECT_FALSE(table.fitsSixteenBits());
}

TEST(RootIdentifiers, BinarySaveRefusesMoreThan65535LiveIdentifiers)
{
    Project project;
    MRoot& root = *project.root;
    // Appended to one list, so that filling the table stays quick.
    MDataNode* notes = project.track(1)->getNode();
    MEvent* last = nullptr;
    while (root.getEventIds().count() <= MEventIdTable::kMaxKey) {
        last = addCoreEvent(*notes, 100.0 + root.getEventIds().count());
        root.issueEventId(last);
    }
    EXPECT_EQ(root.getEventIds().keyOf(last), MEventIdTable::kMaxKey + 1);
    FMemoryStream stream;
    {
        FObjectArchive archive(&stream, true);
        EXPECT_FALSE(archive.writeObject(&root));
        EXPECT_NE(archive.getError(), FObjectArchiveBase::kNoError);
    }
    EXPECT_NE(root.getLastError().find("65,535"), std::string::npos) << root.getLastError();
    // Once that event is gone the keys fit again (the save's purge drops it).
    ASSERT_TRUE(notes->remove(last));
    last->releaseReference();
    EXPECT_EQ(root.purgeEventIds(), 1);
    EXPECT_TRUE(root.getEventIds().fitsSixteenBits());
}

// ---- archives

TEST(RootArchives, BothFormsKeepTracksPartsIdentifiersAndGlobalObjects)
{
    Project project;
    const std::string before = describe(*project.root);
    for (auto* form : {&throughBinary, &throughXml}) {
        IPtr<MRoot> back = form(*project.root);
        ASSERT_TRUE(back);
        EXPECT_EQ(describe(*back), before);
        auto* pool = castTo<PPool>(back->getPool());
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->media, 7);
        EXPECT_EQ(pool->root(), back.get());
        ASSERT_NE(castTo<MAutoFadeSetting>(back->getAutoFadeSettings()), nullptr);
        EXPECT_EQ(castTo<MAutoFadeSetting>(back->getAutoFadeSettings())->getFadeLength(), 12.0);
        ASSERT_NE(back->getWorkingDirectory(), nullptr);
        EXPECT_TRUE(back->getWorkingDirectory()->isA(FNPath::kClassName));
        ASSERT_NE(back->getTempoTrack(), nullptr);
        EXPECT_NE(back->getTempoTrack(), project.root->getTempoTrack());
        EXPECT_FLOAT_EQ(back->getTempoTrack()->getTempoAtTicks(960.0), 133.0f);
        EXPECT_DOUBLE_EQ(back->getTempoTrack()->ticksToSeconds(960.0),
                         project.root->getTempoTrack()->ticksToSeconds(960.0));
        ASSERT_NE(back->getSignatureTrack(), nullptr);
        // Everything read belongs to the new root.
        EXPECT_EQ(back->getNode()->getRoot(), back.get());
        EXPECT_EQ(back->getNode()->getAt(0)->getNode()->getRoot(), back.get());
    }
}

TEST(RootArchives, BinaryFormIsStoredAsRootOfEngineAndEitherNameMakesARoot)
{
    Project project;
    const std::vector<uint8_t> bytes = archiveBytes(project.root.get());
    const char stored[] = "Root of Engine";
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), stored, stored + sizeof(stored)), bytes.end());
    for (const char* name : {MRoot::kStoredClassName, MRoot::kClassName}) {
        auto made = CmClassDictionary::instance()->createObject(name);
        EXPECT_NE(castTo<MRoot>(made.get()), nullptr) << name;
        EXPECT_TRUE(FPersistentClasses::contains(name)) << name;
    }
}

TEST(RootArchives, ReadsEveryStoredVersion)
{
    struct Case {
        int32_t version;
        double fadeLength; // 0.01: a new settings object
        int32_t ids;
    };
    const Case cases[] = {{1, 0.01, 0}, {2, 40, 0}, {3, 40, 1}, {4, 40, 1}, {5, 40, 1}};
    for (const Case& c : cases) {
        auto root = castTo<MRoot>(readArchived(oldRootBytes(c.version), MRoot::kClassName));
        ASSERT_TRUE(root) << "version " << c.version;
        EXPECT_EQ(root->getNode()->getCount(), 1);
        EXPECT_FLOAT_EQ(root->getTempoTrack()->getTempoAtTicks(0.0), 90.0f) << c.version;
        ASSERT_NE(castTo<MAutoFadeSetting>(root->getAutoFadeSettings()), nullptr);
        EXPECT_EQ(castTo<MAutoFadeSetting>(root->getAutoFadeSettings())->getFadeLength(), c.fadeLength)
            << c.version;
        EXPECT_EQ(root->getEventIds().count(), c.ids) << c.version;
        if (c.ids) {
            EXPECT_EQ(root->findEventById(9, true), root->getNode()->getAt(0));
        }
    }
}

TEST(RootArchives, BinaryFormWithoutPoolIsRefused)
{
    Project project;
    auto poolless = IPtr<MRoot>::adopt(new MRoot);
    poolless->setWorkingDirectory(project.root->getWorkingDirectory());
    ASSERT_EQ(poolless->getPool(), nullptr);
    EXPECT_FALSE(readArchived(archiveBytes(poolless.get()), MRoot::kClassName));
    // And without the working directory.
    auto pathless = MRoot::createForProject(nullptr);
    EXPECT_FALSE(readArchived(archiveBytes(pathless.get()), MRoot::kClassName));
}

TEST(RootArchives, SavingDropsIdentifiersOfDeletedEvents)
{
    Project project;
    MEvent* note = project.notes[11];
    ASSERT_TRUE(note->getParentNode()->remove(note));
    note->releaseReference();
    EXPECT_EQ(project.root->getEventIds().count(), 3);
    const std::vector<uint8_t> bytes = archiveBytes(project.root.get());
    EXPECT_EQ(project.root->getEventIds().count(), 2);
    EXPECT_EQ(project.root->getEventIds().keyOf(note), 0);
    auto back = castTo<MRoot>(readArchived(bytes, MRoot::kClassName));
    ASSERT_TRUE(back);
    EXPECT_EQ(describe(*back), describe(*project.root));
}

TEST(RootArchives, AttributeFormLeavesOutWhatTheArchiveModeSays)
{
    Project project;
    MArchiveFlagsScope mode(MArchiveModes::kWithoutMedia | MArchiveModes::kWithoutEventIds);
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(project.root->storeAttributes(*attributes));
    for (const char* name : {"Working Directory", "Pool", "Event IDs"})
        EXPECT_FALSE(attributes->contains(name)) << name;
    for (const char* name : {"Tempo Track", "Signature Track", "Auto Fade Settings"})
        EXPECT_TRUE(attributes->contains(name)) << name;
}

TEST(RootArchives, BadIdentifierCountsAreRefusedWithoutChangingTheRoot)
{
    // The stored form of version 5 ends with the identifier count and its entries: a count beyond
    // the bytes left and every truncation are refused.
    Project project;
    std::vector<uint8_t> bytes = archiveBytes(project.root.get());
    ASSERT_FALSE(bytes.empty());
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(readArchived(part, MRoot::kClassName)) << "cut at " << cut;
    }
    // The count of three entries lies before the entries of keys 1, 2 and 3; forge it to 0xFFFF.
    const uint8_t three[] = {3, 0, 1, 0};
    auto at = std::search(bytes.begin(), bytes.end(), three, three + sizeof(three));
    ASSERT_NE(at, bytes.end());
    at[0] = 0xFF;
    at[1] = 0xFF;
    EXPECT_FALSE(readArchived(bytes, MRoot::kClassName));
    at[0] = 0;
    at[1] = 0;
    IPtr<MRoot> none = castTo<MRoot>(readArchived(bytes, MRoot::kClassName));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->getEventIds().count(), 0);
}

// ---- the project as such

TEST(RootProject, LengthIsLimitedToThirtyDays)
{
    auto root = IPtr<MRoot>::adopt(new MRoot);
    root->setLength(3000000.0);
    EXPECT_EQ(root->getLength(), MRoot::kMaxLength);
    root->setLength(120.0);
    EXPECT_EQ(root->getEnd(), 120.0);
}

TEST(RootProject, ARootIsNeverCloned)
{
    Project project;
    EXPECT_EQ(static_cast<CmObject&>(*project.root).clone(), nullptr);
    for (int32_t mode : {0, 1, 2})
        EXPECT_FALSE(static_cast<MEvent&>(*project.root).clone(mode)) << mode;
}

TEST(RootProject, GlobalTracksAreTheTempoAndSignatureTracks)
{
    Project project;
    std::vector<CmObject*> globals;
    project.root->collectGlobalTracks(globals);
    ASSERT_EQ(globals.size(), 3u); // tempo, signature and the marker track, which has no parent node
    EXPECT_EQ(project.root->getTempoTrack()->getTempoAtTicks(0.0), 120.0f);
    MTrackEvent* marker = project.root->getMarkerTrack();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(globals[2], marker);
    EXPECT_STREQ(marker->getName(), "Marker");
    EXPECT_EQ(project.root->projectFace()->getMarkerTrack(),
              static_cast<Orvantide::IMarkerTrack*>(static_cast<MMarkerTrackEvent*>(marker)));
    // Placed into the tree by the marker layer, it is a track like the others.
    marker->addReference();
    ASSERT_TRUE(project.root->getNode()->insert(marker));
    globals.clear();
    project.root->collectGlobalTracks(globals);
    EXPECT_EQ(globals.size(), 2u);
}

TEST(RootProject, TheActiveRootLendsItsTempoTrackToTheTransport)
{
    auto transport = IPtr<TGTransport>::adopt(new TGTransport);
    Project project;
    ASSERT_TRUE(static_cast<MTempoTrackEvent*>(project.root->getTempoTrack())->setTempoAt(0.0, 60.0f, 0));
    EXPECT_DOUBLE_EQ(transport->ticksToSeconds(480.0), 0.5);
    ASSERT_TRUE(project.root->activate());
    EXPECT_EQ(transport->getTempoTrack().get(), project.root->getTempoTrack());
    EXPECT_DOUBLE_EQ(transport->ticksToSeconds(480.0), 1.0);
    ASSERT_TRUE(project.root->deactivate());
    EXPECT_DOUBLE_EQ(transport->ticksToSeconds(480.0), 0.5);
}

// A device link counting whole refreshes.
class RefreshCountingLink : public MTrack {
public:
    void refresh() override { ++refreshes; }
    int32_t refreshes = 0;
};

TEST(RootProject, ATempoChangeRefreshesTracksUsingLinearPoolMediaOnce)
{
    auto transport = IPtr<TGTransport>::adopt(new TGTransport);
    IPtr<MRoot> root = MRoot::createForProject(nullptr);
    auto* pool = castTo<roottest::PPool>(root->getPool());
    ASSERT_NE(pool, nullptr);
    struct Lane {
        IPtr<RefreshCountingLink> link = IPtr<RefreshCountingLink>::adopt(new RefreshCountingLink);
        MTrackEvent* track = nullptr;
    };
    auto addTrack = [&root](Lane& lane, bool musical) {
        auto content = IPtr<MListNode>::adopt(new MPartNode("Track"));
        if (musical)
            content->setDomain(root->makeMusicalDomain());
        lane.track = new MTrackEvent(content.get(), lane.link.get());
        EXPECT_TRUE(root->getNode()->insert(lane.track));
    };
    // Media in a part, with their own time domain, listed by the pool.
    auto addMedia = [&root, pool](Lane& lane, bool musical, bool pooled) {
        MPartEvent* part = addCorePart(*lane.track->getNode(), 0.0, 4.0);
        ASSERT_NE(part, nullptr);
        if (musical)
            part->getNode()->setDomain(root->makeMusicalDomain());
        if (pooled)
            pool->dataNodes.push_back(IPtr<MDataNode>::share(part->getNode()));
    };
    Lane twoClips, musicalClip, unpooled, musicalTrack;
    addTrack(twoClips, false);
    addMedia(twoClips, false, true);
    addMedia(twoClips, false, true);
    addTrack(musicalClip, false);
    addMedia(musicalClip, true, true);
    addTrack(unpooled, false);
    addMedia(unpooled, false, false);
    addTrack(musicalTrack, true);
    ASSERT_TRUE(root->activate());
    FDependencies::instance()->deliverDeferredChanges();
    ASSERT_GT(pool->dataNodes[0]->getUseCount(), 0);
    std::vector<int32_t> before;
    for (Lane* lane : {&twoClips, &musicalClip, &unpooled, &musicalTrack})
        before.push_back(lane->link->refreshes);

    ASSERT_TRUE(static_cast<MTempoTrackEvent*>(root->getTempoTrack())->setTempoAt(0.0, 90.0f, 0));
    FDependencies::instance()->deliverDeferredChanges();
    const int32_t tempoUpdates = musicalTrack.link->refreshes - before[3];
    EXPECT_GE(tempoUpdates, 1) << "tracks in musical time follow the tempo";
    EXPECT_EQ(twoClips.link->refreshes - before[0], tempoUpdates) << "once per tempo change, for both clips";
    EXPECT_EQ(musicalClip.link->refreshes, before[1]) << "musical media follow the tempo by themselves";
    EXPECT_EQ(unpooled.link->refreshes, before[2]);
    EXPECT_TRUE(root->deactivate());
    pool->dataNodes.clear();
}

// The modified state follows the undo history: a table of steps, each with the state it leaves.
TEST(RootModified, FollowsTheHistoryTheMarkAndThePool)
{
    Project project;
    MRoot& root = *project.root;
    GActionProcessor& history = root.getActionProcessor();
    Orvantide::IProject2* face = root.projectFace();
    std::vector<std::string> log;
    int32_t id = 0;
    auto perform = [&] {
        auto executor = IPtr<LogExecutor>::adopt(new LogExecutor(&log, ++id));
        ASSERT_TRUE(executor->perform(nullptr, history));
    };
    auto pool = [&](bool modified) { castTo<PPool>(root.getPool())->modified = modified; };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool modified;
    };
    const std::vector<Step> steps = {
        {"saved", [&] { face->clearModified(); }, false},
        {"an edit", [&] { perform(); }, true},
        {"saved after it", [&] { face->clearModified(); }, false},
        {"undone", [&] { history.undo(); }, true},
        {"redone to the saved state", [&] { history.redo(); }, false},
        {"undone, then another edit", [&] { history.undo(); perform(); }, true},
        {"undone back below the save", [&] { history.undo(); }, true},
        {"saved", [&] { face->clearModified(); }, false},
        {"history cleared", [&] { history.clearHistory(); }, false},
        {"marked", [&] { face->setModified(); }, true},
        {"an undo does not unmark", [&] { perform(); history.undo(); }, true},
        {"saved", [&] { face->clearModified(); }, false},
        {"the pool changed", [&] { pool(true); }, true},
        {"saved: the pool forgets", [&] { face->clearModified(); }, false},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(face->isModified(), step.modified) << step.what;
        EXPECT_EQ(root.isModified(), step.modified) << step.what;
    }
}

TEST(RootModified, MergedEditsAndTrimmedHistoryNeverLookSaved)
{
    IPtr<MRoot> fresh = MRoot::createForProject(nullptr);
    MRoot& root = *fresh;
    GActionProcessor& history = root.getActionProcessor();
    platform::ManualClock clock{1'000'000'000};
    history.setClock(&clock);
    std::vector<std::string> log;
    auto perform = [&](int32_t id, bool unites) {
        auto executor = IPtr<LogExecutor>::adopt(new LogExecutor(&log, id));
        executor->unites = unites;
        ASSERT_TRUE(executor->perform(nullptr, history));
    };
    perform(1, true);
    root.clearModified();
    perform(2, true); // merged into the first within the window
    ASSERT_EQ(history.countUndo(), 1);
    EXPECT_TRUE(root.isModified());

    history.clearHistory();
    root.clearModified(); // saved with nothing to undo
    GActionProcessorBase::setHistoryLimit(2);
    for (int32_t id = 3; id <= 5; ++id) {
        clock.advance(2'000'000'000);
        perform(id, false);
    }
    ASSERT_EQ(history.countUndo(), 2); // the first of the three fell off the bottom
    history.undo();
    history.undo();
    EXPECT_TRUE(root.isModified()); // that first edit stays in
    root.clearModified();
    history.redo();
    history.undo();
    EXPECT_FALSE(root.isModified()); // back at the save, below what is left of the history
    GActionProcessorBase::setHistoryLimit(-1);
    history.setClock(nullptr);
}

TEST(RootModified, ReadingARootLeavesItUnmodified)
{
    Project project;
    project.root->setModified();
    IPtr<MRoot> read = throughBinary(*project.root);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->isModified());
}

// ---- glue of parts

// A track with two parts: the first over 0-8 s with children at 1, 5, 7 (running to 10) and 9; the
// second over 10-16 s with children at 7 (ending at 8), 9 (ending at 11), 10 and 13.
struct GlueTrack {
    IPtr<MRoot> root = MRoot::createForProject(nullptr);
    MTrackEvent* track = nullptr;
    MPartEvent* first = nullptr;
    MPartEvent* second = nullptr;

    GlueTrack()
    {
        auto content = IPtr<MListNode>::adopt(new MPartNode("Takes"));
        auto link = IPtr<MTrack>::adopt(new MTrack);
        track = new MTrackEvent(content.get(), link.get());
        EXPECT_TRUE(root->getNode()->insert(track));
        first = addCorePart(*content, 0.0, 8.0);
        second = addCorePart(*content, 10.0, 6.0);
        MContext rootContext(root.get());
        MContext trackContext(rootContext, track);
        const double firstChildren[][2] = {{1.0, 2.0}, {5.0, 2.0}, {7.0, 3.0}, {9.0, 1.0}};
        const double secondChildren[][2] = {{7.0, 1.0}, {9.0, 2.0}, {10.0, 2.0}, {13.0, 1.0}};
        place(trackContext, first, firstChildren);
        place(trackContext, second, secondChildren);
    }

    template <size_t N> void place(const MContext& trackContext, MPartEvent* part, const double (&spans)[N][2])
    {
        const MContext inner(trackContext, part);
        for (const auto& span : spans) {
            auto* child = new CoreEvent;
            inner.setEventStartSeconds(child, span[0], false);
            inner.setEventLengthSeconds(child, span[1]);
            EXPECT_TRUE(part->getNode()->insert(child));
        }
    }

    // "start-end+offset" of each child of the glued part, in seconds.
    std::vector<std::string> glue(MEvent* onto, MEvent* other, IPtr<MEvent>* result = nullptr)
    {
        MContext rootContext(root.get());
        MContext trackContext(rootContext, track);
        IPtr<MEvent> glued = onto->glue(trackContext, other);
        if (result)
            *result = glued;
        if (!glued)
            return {"null"};
        const MContext inner(trackContext, glued.get());
        std::vector<std::string> spans{std::to_string(trackContext.getEventStartSeconds(glued.get())) + "-" +
                                       std::to_string(trackContext.getEventEndSeconds(glued.get()))};
        for (int32_t i = 0; i < glued->getNode()->getCount(); ++i) {
            MEvent* child = glued->getNode()->getAt(i);
            spans.push_back(std::to_string(inner.getEventStartSeconds(child)) + "-" +
                            std::to_string(inner.getEventEndSeconds(child)) + "+" +
                            std::to_string(inner.getEventOffsetSeconds(child)));
        }
        return spans;
    }
};

std::vector<std::string> spansOf(std::initializer_list<std::array<double, 3>> spans)
{
    std::vector<std::string> text;
    for (const auto& span : spans)
        text.push_back(std::to_string(span[0]) + "-" + std::to_string(span[1]) +
                       (span[2] < 0 ? std::string() : "+" + std::to_string(span[2])));
    return text;
}

TEST(PartGlue, JoinsTheEarlierPartUpToItsEndAndTheLaterFromItsStart)
{
    GlueTrack take;
    const std::vector<std::string> cut = spansOf({{0.0, 16.0, -1.0},
                                                  {1.0, 3.0, 0.0},
                                                  {5.0, 7.0, 0.0},
                                                  {7.0, 8.0, 0.0},
                                                  {10.0, 11.0, 1.0},
                                                  {10.0, 12.0, 0.0},
                                                  {13.0, 14.0, 0.0}});
    // Either part may be asked; the earlier one leads.
    EXPECT_EQ(take.glue(take.first, take.second), cut);
    IPtr<MEvent> glued;
    EXPECT_EQ(take.glue(take.second, take.first, &glued), cut);
    EXPECT_EQ(glued->getNode()->getRoot(), nullptr);
    // The sources stay as they were.
    EXPECT_EQ(take.first->getNode()->getCount(), 4);
    EXPECT_EQ(take.second->getNode()->getCount(), 4);

    take.track->changeFlags(0x1, true); // strict: nothing is cut, nothing across the seam taken
    EXPECT_EQ(take.glue(take.first, take.second), spansOf({{0.0, 16.0, -1.0},
                                                           {1.0, 3.0, 0.0},
                                                           {5.0, 7.0, 0.0},
                                                           {7.0, 10.0, 0.0},
                                                           {10.0, 12.0, 0.0},
                                                           {13.0, 14.0, 0.0}}));
}

TEST(PartGlue, OnlyPartsOfOneClassWithContentGlue)
{
    GlueTrack take;
    auto bare = IPtr<MPartEvent>::adopt(new MPartEvent);
    bare->setStart(20.0);
    bare->setLength(2.0);
    auto group = IPtr<MGroupEvent>::adopt(new MGroupEvent("Group"));
    const std::vector<std::string> none{"null"};
    EXPECT_EQ(take.glue(take.first, bare.get()), none);
    EXPECT_EQ(take.glue(bare.get(), take.first), none);
    EXPECT_EQ(take.glue(take.first, group.get()), none);
    EXPECT_EQ(take.glue(take.first, nullptr), none);
    EXPECT_EQ(take.glue(take.first, take.first), none);
}

// ---- the plug-in faces

class StorageListener : public Orvantide::IProjectStorageNotification {
public:
    Orvantide::tresult queryInterface(const Orvantide::TUID, void**) override { return Orvantide::kNoInterface; }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    void projectWillBeStored(Orvantide::IProject2* project) override { told.push_back(project); }
    std::vector<Orvantide::IProject2*> told;
};

TEST(RootFaces, BothProjectIdentifiersAnswerOneFaceAndThePrivateOneIsApart)
{
    Project project;
    void* older = nullptr;
    void* newer = nullptr;
    void* hidden = nullptr;
    ASSERT_EQ(project.root->queryInterface(Orvantide::IProject::iid, &older), Orvantide::kResultOk);
    ASSERT_EQ(project.root->queryInterface(Orvantide::IProject2::iid, &newer), Orvantide::kResultOk);
    ASSERT_EQ(project.root->queryInterface(Orvantide::IProjectPrivate::iid, &hidden), Orvantide::kResultOk);
    EXPECT_EQ(older, newer);
    EXPECT_EQ(newer, project.root->projectFace());
    auto* face = static_cast<Orvantide::IProject2*>(newer);
    auto* privateFace = static_cast<Orvantide::IProjectPrivate*>(hidden);
    // The faces are the root's: a query through them finds the root's other interfaces.
    void* again = nullptr;
    ASSERT_EQ(face->queryInterface(Orvantide::IProjectPrivate::iid, &again), Orvantide::kResultOk);
    EXPECT_EQ(again, hidden);
    for (int32_t i = 0; i < 3; ++i)
        face->release();
    privateFace->release();

    face->setLength(3000000.0);
    EXPECT_EQ(face->getLength(), MRoot::kMaxLength);
    EXPECT_EQ(face->getTempoTrack(), project.root->getTempoTrack());
    EXPECT_EQ(face->getSignatureTrack(), project.root->getSignatureTrack());
    EXPECT_EQ(face->getPool(), static_cast<Orvantide::FUnknown*>(project.root->getPool()));
    EXPECT_EQ(face->getWorkingDirectory(), static_cast<Orvantide::FUnknown*>(project.root->getWorkingDirectory()));
    EXPECT_EQ(face->getSampleRate(), 44100.0f);
    EXPECT_EQ(face->getSampleSize(), 16);
    EXPECT_EQ(face->getProjectPath(), nullptr);
    EXPECT_FALSE(face->isClosing());
    project.root->setClosing(true);
    EXPECT_TRUE(face->isClosing());
    EXPECT_FALSE(privateFace->isActivating());
    char text[8] = "x";
    EXPECT_FALSE(privateFace->getDocumentText(text, sizeof text));
}

TEST(RootFaces, ContextsAndTracksComeThroughTheFace)
{
    Project project;
    Orvantide::IProject2* face = project.root->projectFace();
    Orvantide::IProjectContext* own = face->createContext(nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getParentContext(), nullptr);
    own->release();
    MEvent* part = project.track(0)->getNode()->getAt(1);
    Orvantide::IProjectContext* context = face->createContext(part->projectObject());
    ASSERT_NE(context, nullptr);
    context->release();
    // An event of another project is not this project's.
    Project other;
    EXPECT_EQ(face->createContext(other.track(0)->projectObject()), nullptr);
    EXPECT_EQ(face->createTrack("No Such Track"), nullptr);
}

TEST(RootFaces, StorageListenersHearOfEverySaveUntilTheyLeave)
{
    Project project;
    StorageListener first;
    StorageListener second;
    Orvantide::IProject2* face = project.root->projectFace();
    face->addStorageNotification(&first);
    face->addStorageNotification(&second);
    ASSERT_TRUE(throughBinary(*project.root));
    face->removeStorageNotification(&second);
    ASSERT_TRUE(throughXml(*project.root));
    EXPECT_EQ(first.told, (std::vector<Orvantide::IProject2*>{face, face}));
    EXPECT_EQ(second.told, (std::vector<Orvantide::IProject2*>{face}));
    face->removeStorageNotification(&first);
}

TEST(RootFaces, FittingTheLengthLeavesTenSecondsBehindTheLastEvent)
{
    Project project; // the last part ends at 18 s
    Orvantide::IProject2* face = project.root->projectFace();
    face->setLength(5.0);
    face->fitLengthToContent();
    EXPECT_DOUBLE_EQ(face->getLength(), 28.0);
    face->setLength(100.0);
    face->fitLengthToContent();
    EXPECT_DOUBLE_EQ(face->getLength(), 100.0);
    auto empty = MRoot::createForProject(nullptr);
    empty->setLength(0.0);
    empty->projectFace()->fitLengthToContent();
    EXPECT_EQ(empty->getLength(), 0.0);
}

// While recording, idle steps keep the project at least 30 s longer than the position.
TEST(RootProject, IdleStepsGrowARecordingProject)
{
    auto transport = IPtr<TGTransport>::adopt(new TGTransport);
    transport->setTransportMode(ITransport::Mode::kOffline);
    ASSERT_TRUE(transport->positionSet(TTime(gSecondsDomain, 100.0)));
    transport->setTransportMode(ITransport::Mode::kNormal);
    ASSERT_DOUBLE_EQ(transport->getPositionSeconds(), 100.0);
    Project project;
    FMessage idle("Idle");
    struct Case {
        bool recording;
        double length;
        double expected;
    };
    const Case cases[] = {
        {false, 50.0, 50.0},   // not recording
        {true, 50.0, 430.0},   // shorter than the position
        {true, 129.0, 430.0},  // within 30 s of it
        {true, 130.0, 130.0},  // 30 s ahead already
        {true, 1000.0, 1000.0},
    };
    for (const Case& c : cases) {
        if (c.recording) {
            ASSERT_TRUE(transport->startRecording(100.0));
        }
        project.root->setLength(c.length);
        EXPECT_EQ(project.root->notify(idle), 1);
        EXPECT_DOUBLE_EQ(project.root->getLength(), c.expected) << c.length;
        if (c.recording)
            transport->stopRecording(100.0);
    }
}

// A document whose file lives in a temporary folder.
class RenameDocument : public IRootDocument {
public:
    std::string path;
    std::string name;
    int32_t changes = 0;
    std::string getFilePath() const override { return path; }
    std::string getDocumentName() const override { return name; }
    void setDocumentName(const char* text) override { name = text; }
    void filePathChanged(const std::string& moved) override
    {
        path = moved;
        ++changes;
    }
};

class RootRename : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/roottestXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        document.path = m_folder + "/song.kpr";
        write(document.path, "song");
        root->setDocument(&document);
    }
    void TearDown() override
    {
        for (const char* name : {"song.kpr", "demo.kpr", "demo", "taken.kpr", "a.b.kpr"})
            (void)std::remove((m_folder + "/" + name).c_str());
        (void)platform::removeFolder(m_folder);
    }
    static void write(const std::string& path, const char* text)
    {
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        ASSERT_EQ(std::fclose(file), 0);
    }
    static std::string read(const std::string& path)
    {
        FILE* file = std::fopen(path.c_str(), "r");
        if (!file)
            return "";
        char buffer[32] = {};
        (void)std::fgets(buffer, sizeof(buffer), file);
        std::fclose(file);
        return buffer;
    }

    std::string m_folder;
    RenameDocument document;
    IPtr<MRoot> root = IPtr<MRoot>::adopt(new MRoot);
};

TEST_F(RootRename, KeepsTheFilesExtension)
{
    struct Case {
        const char* name;
        const char* file;
    };
    const Case cases[] = {{"demo.txt", "demo.kpr"}, {"a.b.kpr", "a.b.kpr"}, {"demo", "demo"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(root->renameProject(c.name)) << c.name << ": " << root->getLastError();
        EXPECT_EQ(document.path, m_folder + "/" + c.file);
        EXPECT_STREQ(root->getName(), c.file);
        EXPECT_EQ(read(document.path), "song");
    }
    EXPECT_EQ(document.changes, 3);
}

TEST_F(RootRename, RefusesSeparatorsAndNeverReplacesAFile)
{
    write(m_folder + "/taken.kpr", "other");
    for (const char* name : {"taken.kpr", "../escape", "sub/name", "back\\slash", "", ".", ".."}) {
        EXPECT_FALSE(root->renameProject(name)) << name;
        EXPECT_FALSE(root->getLastError().empty()) << name;
    }
    EXPECT_EQ(read(m_folder + "/taken.kpr"), "other");
    EXPECT_EQ(read(m_folder + "/song.kpr"), "song");
    EXPECT_EQ(document.path, m_folder + "/song.kpr");
    EXPECT_EQ(document.changes, 0);
}

TEST_F(RootRename, WithoutAFileTheDocumentTakesTheName)
{
    document.path.clear();
    EXPECT_STREQ(root->getName(), "Untitled");
    EXPECT_TRUE(root->renameProject("Live Set"));
    EXPECT_EQ(document.name, "Live Set");
    EXPECT_STREQ(root->getName(), "Live Set");
}

// ---- list nodes

TEST(ListNodeIndex, IndexesEvery200thChildOfLongIndexedLists)
{
    struct Case {
        int32_t children;
        bool indexed;
        std::vector<int32_t> positions;
    };
    const Case cases[] = {
        {200, true, {}}, {201, true, {0, 200}}, {401, true, {0, 200, 400}}, {1000, false, {}}};
    for (const Case& c : cases) {
        auto node = IPtr<MListNode>::adopt(new MListNode("List", c.indexed));
        for (int32_t i = 0; i < c.children; ++i)
            addCoreEvent(*node, i);
        std::vector<int32_t> positions;
        for (MEvent* child : node->index())
            positions.push_back(node->indexOf(child));
        EXPECT_EQ(positions, c.positions) << c.children;
    }
}

TEST(ListNodeIndex, ChildrenGoInStartOrderAfterEqualStarts)
{
    auto node = IPtr<MListNode>::adopt(new MPartNode("Part"));
    CoreEvent* first = addCoreEvent(*node, 5.0);
    addCoreEvent(*node, 1.0);
    CoreEvent* second = addCoreEvent(*node, 5.0);
    addCoreEvent(*node, 9.0);
    EXPECT_EQ(startsOf(*node), (std::vector<double>{1.0, 5.0, 5.0, 9.0}));
    EXPECT_EQ(node->indexOf(first) + 1, node->indexOf(second));
}

TEST(ListNodeIndex, IndexedSeekEqualsTheLinearSeek)
{
    std::mt19937 random(23);
    for (int32_t run = 0; run < 6; ++run) {
        auto node = IPtr<MListNode>::adopt(new MPartNode("Part"));
        // Runs of equal starts, so that a run can straddle an indexed child.
        std::uniform_int_distribution<int32_t> starts(0, 300 + run * 200);
        const int32_t children = 400 + run * 250;
        for (int32_t i = 0; i < children; ++i)
            addCoreEvent(*node, starts(random) * 0.5);
        // The index is rebuilt after changes: remove some children on the way.
        if (run % 2)
            for (int32_t i = 0; i < 30; ++i)
                if (MEvent* child = node->getAt(i * 3); child && node->remove(child))
                    child->releaseReference();
        auto indexed = node->newAccessor(MLockMode::kNone);
        auto linear = node->newAccessor(MLockMode::kNone);
        // Above 0: seek (0) and nodes without index take the linear walk from where they stand.
        std::uniform_real_distribution<double> times(0.01, 400.0 + run * 100.0);
        for (int32_t probe = 0; probe < 200; ++probe) {
            const double t = probe % 5 == 0 ? std::max(0.5, starts(random) * 0.5) : times(random);
            indexed->seekTime(t);
            linear->first();
            linear->MAccessor::seekTime(t);
            ASSERT_EQ(indexed->current(), linear->current()) << "run " << run << " time " << t;
        }
    }
}

TEST(ListNodeIndex, ReadersOnSeveralThreadsSeekWhileTheIndexIsRebuilt)
{
    // Readers rebuild a stale index themselves; they hold the root's lock shared, so several may
    // meet there at once.
    auto root = IPtr<MRoot>::adopt(new MRoot);
    auto node = IPtr<MListNode>::adopt(new MPartNode("Part"));
    node->setRoot(root.get());
    for (int32_t i = 0; i < 2000; ++i)
        addCoreEvent(*node, i * 0.5);
    for (int32_t round = 0; round < 20; ++round) {
        // A change under the write lock leaves the index stale for the readers.
        MEvent* extra = addCoreEvent(*node, 1000.25);
        std::atomic<int32_t> wrong{0};
        std::vector<std::thread> readers;
        for (int32_t t = 0; t < 3; ++t)
            readers.emplace_back([&node, &wrong, t] {
                auto reading = node->newAccessor(MLockMode::kRead);
                for (int32_t probe = 0; probe < 50; ++probe) {
                    const double time = 1.0 + ((probe * 37 + t * 11) % 990);
                    reading->seekTime(time);
                    MEvent* found = reading->current();
                    if (!found || found->getStart() != time)
                        wrong.fetch_add(1);
                }
            });
        for (std::thread& reader : readers)
            reader.join();
        EXPECT_EQ(wrong.load(), 0) << "round " << round;
        ASSERT_TRUE(node->remove(extra));
        extra->releaseReference();
    }
}

TEST(ListNodeIndex, ARecordingOwnerKeepsTheIndexEmpty)
{
    auto node = IPtr<MListNode>::adopt(new MPartNode("Part"));
    auto part = IPtr<MPartEvent>::adopt(new MPartEvent(node.get()));
    for (int32_t i = 0; i < 450; ++i)
        addCoreEvent(*node, i);
    part->addFlags(MEvent::kRecord);
    EXPECT_TRUE(node->index().empty());
    part->clearFlags(MEvent::kRecord);
    EXPECT_EQ(node->index().size(), 3u);
}

// Counts the messages a track receives by name.
class RecordWatchTrack : public MTrackEvent {
public:
    using MTrackEvent::MTrackEvent;
    int32_t notify(FMessage& message) override
    {
        if (message.getName() == "WriteAccessInRecord")
            ++writesInRecord;
        return 1;
    }
    int32_t writesInRecord = 0;
};

TEST(ListNodeIndex, WritingIntoARecordedPartTellsItsTrackOncePerPart)
{
    auto parts = IPtr<MListNode>::adopt(new MPartNode("Track"));
    auto track = IPtr<RecordWatchTrack>::adopt(new RecordWatchTrack(parts.get()));
    // Three parts share one content node; two of them record.
    auto shared = IPtr<MListNode>::adopt(new MPartNode("Shared"));
    for (bool recording : {true, false, true}) {
        auto* part = new MPartEvent(shared.get());
        if (recording)
            part->addFlags(MEvent::kRecord);
        ASSERT_TRUE(parts->insert(part));
    }
    (void)shared->newAccessor(MLockMode::kRead);
    EXPECT_EQ(track->writesInRecord, 0);
    (void)shared->newAccessor(MLockMode::kWrite);
    EXPECT_EQ(track->writesInRecord, 2);
}

TEST(ListNodeIndex, PartsStoreTheirVerticalPositionOnlyWhenSet)
{
    for (int32_t vertical : {0, 3}) {
        auto node = IPtr<MListNode>::adopt(new MPartNode("Part"));
        auto part = IPtr<MPartEvent>::adopt(new MPartEvent(node.get()));
        part->setVerticalPosition(vertical);
        auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
        ASSERT_TRUE(part->storeAttributes(*attributes));
        EXPECT_EQ(attributes->contains("Vertical"), vertical != 0);
        auto back = castTo<MPartEvent>(readArchived(archiveBytes(part.get()), MPartEvent::kClassName));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->getVerticalPosition(), vertical);
        EXPECT_TRUE(!back->getAttributes() || !back->getAttributes()->hasKey(MPartEvent::kVerticalKey));
    }
}

TEST(RootProject, UniqueNamesNumberPastTheEventsOfTheClass)
{
    Project project;
    project.track(1)->setName("Bass 03"); // two tracks: numbering starts at 3, which is taken
    project.root->makeUniqueName(project.track(0));
    EXPECT_STREQ(project.track(0)->getName(), "Bass 04");
    project.root->makeUniqueName(project.track(0));
    EXPECT_STREQ(project.track(0)->getName(), "Bass 04 03");
    MTrackEvent* marker = project.root->getMarkerTrack();
    if (marker) {
        const std::string before = marker->getName() ? marker->getName() : "";
        project.root->makeUniqueName(marker);
        EXPECT_EQ(before, marker->getName() ? marker->getName() : "") << "the marker track keeps its name";
    }
    project.root->makeUniqueName(nullptr);
}

TEST(RootProject, ContextsForANodeAreSharedWhileTheyLive)
{
    Project project;
    MDataNode* content = project.track(0)->getNode();
    IPtr<MEditContext> first = project.root->getContextFor(content);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getNode(), content);
    EXPECT_EQ(project.root->getContextFor(content).get(), first.get()) << "the live one is handed out again";
    auto stranger = NodePtr::adopt(new MArrayNode);
    EXPECT_FALSE(project.root->getContextFor(stranger.get())) << "a node of no project";
    EXPECT_FALSE(project.root->getContextFor(nullptr));
}

// A document that is also the project's audio setup.
class SetupDocument : public IRootDocument, public IAudioSetup {
public:
    std::string getFilePath() const override { return {}; }
    std::string getDocumentName() const override { return "Setup"; }
    void setDocumentName(const char* name) override { (void)name; }
    void filePathChanged(const std::string& path) override { (void)path; }
    double getEffectiveSampleRate() const override { return 48000.0 * 1.001; }
    double getSampleRate() const override { return 48000.0; }
    int32_t getSampleSize() const override { return 24; }
    bool applySetup() override { return true; }
};

TEST(RootProject, SampleFormatComesFromTheAudioSetup)
{
    SetupDocument document;
    struct Case {
        IRootDocument* document;
        double effective;
        float nominal;
        int32_t size;
    };
    for (const Case& c : {Case{nullptr, 44100.0, 44100.0f, 16}, Case{&document, 48048.0, 48000.0f, 24}}) {
        IPtr<MRoot> root = MRoot::createForProject(c.document);
        EXPECT_DOUBLE_EQ(root->getSampleRate(), c.effective);
        EXPECT_EQ(root->projectFace()->getSampleRate(), c.nominal);
        EXPECT_EQ(root->projectFace()->getSampleSize(), c.size);
        root->setDocument(nullptr);
    }
}

} // namespace

} // namespace root_test
