#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmlinkedlist.h"
#include "project/meditcontext.h"
#include "project/tests/listsfixture.h"
#include "transport/time/itempotrack.h"

namespace editcontexts_test {

namespace {

// Counts the change notices of the object it watches; stops watching when it goes.
class EditContextsWitness : public CmObject {
public:
    explicit EditContextsWitness(CmObject* watched) : m_watched(watched) { m_watched->addDependent(this); }
    ~EditContextsWitness() override { m_watched->removeDependent(this); }
    void update(CmObject* sender, int32_t message) override
    {
        if (sender == m_watched && message == 1)
            ++changes;
    }
    int32_t changes = 0;

private:
    CmObject* m_watched;
};

// root -> track A (part at 10 s), track B.
struct EditContextsTree {
    RootPtr root = makeListsRoot();
    MTrackEvent* trackA = addListsTrack(root->getNode(), root.get());
    MTrackEvent* trackB = addListsTrack(root->getNode(), root.get());
    MPartEvent* part = addListsPart(trackA->getNode(), 10.0, 4.0, 2.0);
};

} // namespace

TEST(EditContexts, RegistryListsLiveContextsOnly)
{
    EditContextsTree tree;
    const size_t before = MEditContext::registered().size();
    {
        MEditContext rootContext(tree.root.get());
        MEditContext first(&rootContext, tree.trackA);
        MEditContext second(&rootContext, tree.trackA);
        MEditContext other(&rootContext, tree.trackB);
        EXPECT_EQ(MEditContext::registered().size(), before + 4);
        CmLinkedList found;
        EXPECT_TRUE(collectEditContexts(tree.trackA, found));
        ASSERT_EQ(found.count(), 2);
        EXPECT_EQ(found.at(0), &first);
        EXPECT_EQ(found.at(1), &second);
        EXPECT_EQ(findEditContextForNode(tree.trackB->getNode()), &other);
        EXPECT_EQ(rootContext.getRefCount(), 4); // each sub-context holds its parent
        MEditContext copy(first);
        EXPECT_EQ(copy.getParent(), &rootContext);
        EXPECT_EQ(MEditContext::registered().size(), before + 5);
    }
    EXPECT_EQ(MEditContext::registered().size(), before);
    CmLinkedList none;
    EXPECT_FALSE(collectEditContexts(tree.trackA, none));
    EXPECT_EQ(findEditContextForNode(tree.trackB->getNode()), nullptr);
}

TEST(EditContexts, PartMovedToAnotherTrackTakesItsContextAndAnnouncesOnce)
{
    EditContextsTree tree;
    tree.trackB->setOwnTimeOffset(0.5);
    MEditContext rootContext(tree.root.get());
    MEditContext contextA(&rootContext, tree.trackA);
    MEditContext contextB(&rootContext, tree.trackB);
    auto* partContext = new MEditContext(&contextA, tree.part);
    const int32_t heldA = contextA.getRefCount();
    {
        EditContextsWitness witness(partContext);
        tree.part->addReference();
        ASSERT_TRUE(tree.trackA->getNode()->remove(tree.part));
        tree.part->releaseReference();
        ASSERT_TRUE(tree.trackB->getNode()->insert(tree.part));
        partContext->update(tree.root.get(), 1);
        EXPECT_EQ(witness.changes, 1);
        EXPECT_EQ(partContext->getParent(), &contextB);
        EXPECT_EQ(partContext->getTrack(), tree.trackB);
        EXPECT_EQ(partContext->getTrackOffsetSum(), 0.5);
        EXPECT_EQ(contextA.getRefCount(), heldA - 1);
        // Settled: the same notice again changes nothing.
        tree.trackA->getNode()->clearFlags(MDataNode::kChangeMembership);
        partContext->update(tree.root.get(), 1);
        EXPECT_EQ(witness.changes, 1);
    }
    partContext->releaseReference();
}

TEST(EditContexts, TempoChangesAlwaysCountAsChanges)
{
    EditContextsTree tree;
    MEditContext rootContext(tree.root.get());
    MEditContext trackContext(&rootContext, tree.trackA);
    EditContextsWitness witness(&trackContext);
    CmObject* tempo = cmObjectOf(tree.root->getTempoTrack());
    ASSERT_NE(tempo, nullptr);
    trackContext.update(tempo, 1);
    trackContext.update(tempo, 1);
    EXPECT_EQ(witness.changes, 2);
    trackContext.update(tree.root.get(), 1); // nothing moved, nothing pending
    EXPECT_EQ(witness.changes, 2);
}

TEST(EditContexts, ReferenceMovesCountUnlessTheOptionSaysOtherwise)
{
    struct Case {
        uint32_t options;
        int32_t changes;
    };
    const Case cases[] = {{0, 1}, {MEditContext::kIgnoreReference, 0}};
    for (const auto& c : cases) {
        EditContextsTree tree;
        MEditContext rootContext(tree.root.get());
        MEditContext trackContext(&rootContext, tree.trackA);
        MEditContext partContext(&trackContext, tree.part);
        partContext.setOptions(c.options);
        EditContextsWitness witness(&partContext);
        tree.part->setLength(6.0);
        tree.trackA->getNode()->extendRange(10.0, 16.0, true); // a change pending up the chain
        partContext.update(tree.root.get(), 1);
        EXPECT_EQ(witness.changes, c.changes) << c.options;
        EXPECT_EQ(partContext.getReferencePosition().getValue(), 16.0);
    }
}

TEST(EditContexts, OffsetChangesAreAnnouncedFromAnySender)
{
    EditContextsTree tree;
    MEditContext rootContext(tree.root.get());
    MEditContext trackContext(&rootContext, tree.trackA);
    MEditContext partContext(&trackContext, tree.part);
    EXPECT_EQ(partContext.getLastOffset(), 2.0);
    EditContextsWitness witness(&partContext);
    partContext.update(tree.part, 1);
    EXPECT_EQ(witness.changes, 0);
    tree.part->setOffset(3.0);
    partContext.update(tree.part, 1);
    EXPECT_EQ(witness.changes, 1);
    EXPECT_EQ(partContext.getLastOffset(), 3.0);
}

TEST(EditContexts, PlugInFaceMakesSubContextsOfEventsWithContent)
{
    EditContextsTree tree;
    ListsNote* note = addListsNote(tree.part->getNode(), 1.0);
    MEditContext rootContext(tree.root.get());
    MEditContext trackContext(&rootContext, tree.trackA);
    Orvantide::IProjectContext* face = trackContext.projectContext();
    void* asked = nullptr;
    ASSERT_EQ(trackContext.queryInterface(Orvantide::IProjectContext::iid, &asked), Orvantide::kResultOk);
    EXPECT_EQ(asked, face);
    face->release();

    EXPECT_EQ(face->getObject(), tree.trackA->projectObject());
    EXPECT_EQ(face->getParentContext(), rootContext.projectContext());
    EXPECT_EQ(rootContext.projectContext()->getParentContext(), nullptr);
    EXPECT_EQ(face->createSubContext(nullptr), nullptr);
    EXPECT_EQ(face->createSubContext(note->projectObject()), nullptr);

    const size_t before = MEditContext::registered().size();
    Orvantide::IProjectContext* sub = face->createSubContext(tree.part->projectObject());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getParentContext(), face);
    EXPECT_EQ(sub->getObject(), tree.part->projectObject());
    EXPECT_DOUBLE_EQ(sub->ticksToSeconds(960.0), 1.0);
    EXPECT_EQ(MEditContext::registered().size(), before + 1);
    sub->release();
    EXPECT_EQ(MEditContext::registered().size(), before);
}

TEST(EditContexts, LocalContextKeepsItsOwnOrigin)
{
    EditContextsTree tree;
    MEditContext rootContext(tree.root.get());
    MEditContext trackContext(&rootContext, tree.trackA);
    MLocalEditContext local(tree.root.get(), tree.part->getNode(), TTimeDomain(TTimeDomain::kSamples, 48000.0), 2.0);
    EXPECT_EQ(local.getPosition().getValue(), -96000.0);
    EXPECT_EQ(local.toSeconds(96000.0), 0.0);
    EXPECT_TRUE(local.setEvent(&trackContext, tree.part, nullptr));
    EXPECT_EQ(local.getPosition().getValue(), -96000.0);
    EXPECT_EQ(local.getReferencePosition().getSeconds(), 14.0);
    EXPECT_EQ(local.getOptions() & MEditContext::kIgnoreReference, 0u);
}

}  // namespace editcontexts_test
