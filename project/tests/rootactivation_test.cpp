// The root's activation: what it hands to the layers above the model and the studio state kept
// with the project between activations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/stream/fmemorystream.h"
#include "project/mmarkertrackevent.h"
#include "project/mprojectlist.h"
#include "project/mroot.h"
#include "studio/studio/pstudio.h"

namespace rootactivation_test {

class RecordingHost : public IRootActivationHost {
public:
    void connectTransportDevice(double lengthSeconds, Orvantide::IMarkerTrack* markers) override
    {
        log.push_back("transport " + std::to_string(static_cast<int>(lengthSeconds)) + (markers ? " markers" : " none"));
        lastMarkers = markers;
    }
    void rootActivated(MRoot& root) override
    {
        log.push_back("activated");
        EXPECT_TRUE(root.isActivating()) << "told while the activation still runs";
    }
    void disconnectTransportDevice() override { log.push_back("transport off"); }
    void rootDeactivated(MRoot&) override { log.push_back("deactivated"); }
    std::vector<std::string> log;
    Orvantide::IMarkerTrack* lastMarkers = nullptr;
};

class RecordingDocument : public IRootDocument {
public:
    std::string getFilePath() const override { return {}; }
    std::string getDocumentName() const override { return "Doc"; }
    void setDocumentName(const char*) override {}
    void filePathChanged(const std::string&) override {}
    void rootActivationChanged(bool active) override { changes.push_back(active); }
    std::vector<bool> changes;
};

class RootActivation : public ::testing::Test {
protected:
    RootActivation() { MRoot::addActivationHost(&host); }
    ~RootActivation() override { MRoot::removeActivationHost(&host); }
    RecordingHost host;
};

TEST_F(RootActivation, TheHostAndTheDocumentHearBothWays)
{
    RecordingDocument document;
    auto root = MRoot::createForProject(&document);
    ASSERT_TRUE(root);
    root->setLength(120.0);
    ASSERT_TRUE(root->activate());
    ASSERT_EQ(host.log.size(), 2u);
    EXPECT_EQ(host.log[0], root->getMarkerTrack() ? "transport 120 markers" : "transport 120 none");
    EXPECT_EQ(host.log[1], "activated");
    if (root->getMarkerTrack()) {
        EXPECT_EQ(host.lastMarkers, static_cast<Orvantide::IMarkerTrack*>(
                                        dynamic_cast<MMarkerTrackEvent*>(root->getMarkerTrack())));
    }
    EXPECT_FALSE(root->isActivating());

    host.log.clear();
    EXPECT_TRUE(root->deactivate());
    EXPECT_EQ(host.log, (std::vector<std::string>{"transport off", "deactivated"}));
    EXPECT_EQ(document.changes, (std::vector<bool>{true, false}));
}

TEST_F(RootActivation, PendingStudioStateIsTakenOnceAtActivation)
{
    auto root = MRoot::createForProject(nullptr);
    auto settings = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    root->setStudioSettings(settings.get());
    EXPECT_TRUE(root->hasPendingStudioState());
    EXPECT_EQ(root->getStudioSettings().get(), settings.get());
    ASSERT_TRUE(root->activate());   // no studio: nothing to restore, and no failure
    EXPECT_FALSE(root->hasPendingStudioState());

    auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
    root->setStudioSnapshot(stream.get());
    EXPECT_TRUE(root->hasPendingStudioState());
    root->setStudioSnapshot(nullptr);
    EXPECT_FALSE(root->hasPendingStudioState());
    EXPECT_TRUE(root->deactivate());
}

TEST_F(RootActivation, DeactivationKeepsTheStudioStateUnlessTheProjectCloses)
{
    FComponentRegistry registry;
    PStudio studio(&registry);
    MProject list;
    MProject::setInstance(&list);
    auto root = MRoot::createForProject(nullptr);
    ASSERT_TRUE(list.addProject(root.get()));
    ASSERT_TRUE(list.setActiveProject(root.get()));
    EXPECT_TRUE(root->getStudioSettings()) << "the active project reads the studio's settings";

    ASSERT_TRUE(root->deactivate());
    EXPECT_TRUE(root->hasPendingStudioState()) << "captured for the next activation";
    ASSERT_TRUE(root->activate());
    EXPECT_FALSE(root->hasPendingStudioState()) << "given back to the studio";

    root->setClosing(true);
    ASSERT_TRUE(root->deactivate());
    EXPECT_FALSE(root->hasPendingStudioState()) << "a closing project keeps nothing";
    root->setClosing(false);
    ASSERT_TRUE(root->activate());
    (void)list.removeProject(root.get());
    MProject::setInstance(nullptr);
}

} // namespace rootactivation_test
