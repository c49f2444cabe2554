#include "studio/mixer/ptrackmixerdevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/message/fdependencies.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/settings/fdefaultpool.h"
#include "foundation/settings/fdefaults.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/mixer/zykchannel.h"
#include "studio/mixer/zykmixerdevice.h"
#include "studio/studio/iaction.h"
#include "studio/studio/pstudio.h"
#include "studio/studio/tests/fakeaction.h"

namespace trackmixer_test {

namespace {

class Counter : public CmObject {
public:
    void update(CmObject*, int32_t message) override
    {
        if (message == 1)
            ++m_changes;
    }
    int32_t m_changes = 0;
};

class ResettingMixer : public PMixerDevice {
public:
    explicit ResettingMixer(const char* name) : PMixerDevice(name) {}
    void resetChannels(bool selectedOnly) override { m_resets.push_back(selectedOnly ? "selected" : "all"); }
    std::vector<std::string> m_resets;
};

class Answer : public IAlertHandler {
public:
    explicit Answer(int32_t button) : m_button(button) {}
    void runWarningAlert(const char*) override {}
    void showMessageBox(const char*, const char*, Icon) override {}
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return m_button; }
    int32_t m_button;
};

struct MixerFixture {
    MixerFixture()
    {
        main = new ZYKMixerDevice("Audio");
        EXPECT_TRUE(studio.addDevice(main, 0));
        device = PTrackMixerDevice::install(studio);
    }
    ~MixerFixture()
    {
        // Notices queued for the devices reach them while they still exist.
        FDependencies::instance()->deliverDeferredChanges();
        studio.releaseAll();
        FDefaultPool::global().removeDefaults(PTrackMixerDevice::kDefaultsSet, 0);
    }

    std::vector<std::string> shown() const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < device->getChannelCount(); ++i)
            names.emplace_back(device->getChannel(i)->getName().getText());
        return names;
    }

    FComponentRegistry registry;
    PStudio studio{&registry};
    ZYKMixerDevice* main = nullptr;
    PTrackMixerDevice* device = nullptr;
};

} // namespace

TEST(TrackMixer, CollectsChannelsByOrderKeepingCollectionOrderForTies)
{
    MixerFixture f;
    ASSERT_TRUE(f.main->addChannel(new ZYKChannel("A3", "A3", ZYKChannel::kAudio, 3)));
    ASSERT_TRUE(f.main->addChannel(new ZYKInputChannel("In", "In", 0)));
    ASSERT_TRUE(f.main->addChannel(new ZYKChannel("A1", "A1", ZYKChannel::kAudio, 1)));
    auto* other = new ResettingMixer("Other");
    ASSERT_TRUE(f.studio.addDevice(other, 0));
    ASSERT_TRUE(f.device->activate());
    ASSERT_TRUE(f.device->attachDevice(other));
    EXPECT_FALSE(f.device->attachDevice(other)) << "attached twice";
    ASSERT_TRUE(other->addChannel(new ZYKChannel("B1", "B1", ZYKChannel::kAudio, 1)));
    ASSERT_TRUE(other->addChannel(new ZYKChannel("B0", "B0", ZYKChannel::kAudio, 0)));
    f.device->rebuildChannelList();
    EXPECT_EQ(f.shown(), (std::vector<std::string>{"B0", "A1", "B1", "A3"}));
    EXPECT_EQ(f.main->getInputChannelCount(), 1);
}

TEST(TrackMixer, RebuildReachesDependentsOnceAndNotAtAllWhenNothingChanged)
{
    MixerFixture f;
    ASSERT_TRUE(f.device->activate());
    FDependencies::instance()->deliverDeferredChanges();
    Counter counter;
    f.device->addDependent(&counter);
    f.device->rebuildChannelList();
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(counter.m_changes, 0) << "empty stays empty";

    for (int32_t i = 0; i < 4; ++i) {
        const std::string name = "C" + std::to_string(i);
        ASSERT_TRUE(f.main->addChannel(new ZYKChannel(name.c_str(), name.c_str(), ZYKChannel::kAudio, i)));
    }
    f.device->rebuildChannelList();
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_EQ(counter.m_changes, 1);
    f.device->removeDependent(&counter);
}

TEST(TrackMixer, ProjectSwitchKeepsListEmptyUntilItEnds)
{
    MixerFixture f;
    ASSERT_TRUE(f.main->addChannel(new ZYKChannel("A", "A", ZYKChannel::kAudio, 0)));
    ASSERT_TRUE(f.device->activate());
    ASSERT_EQ(f.device->getChannelCount(), 1);
    f.device->applyEnable();
    EXPECT_TRUE(f.device->isSuspended());
    EXPECT_TRUE(f.device->getAttributeSet(0)->isLocked());
    f.device->rebuildChannelList();
    EXPECT_EQ(f.device->getChannelCount(), 0);
    f.device->applyEnableLater();
    EXPECT_FALSE(f.device->getAttributeSet(0)->isLocked());
    EXPECT_EQ(f.device->getChannelCount(), 1);
}

TEST(TrackMixer, PresetsRoundTripTheAttributeSet)
{
    MixerFixture f;
    ASSERT_TRUE(f.device->activate());
    PTrackMixerAttributesSet* set = f.device->getAttributeSet(0);
    set->lookup(f.device, true)->setInt64(PTrackMixerAttributesSet::kInputsWidth, 240);
    auto preset = Orvantide::IPtr<FMemoryStream>::adopt(f.device->storePreset(set));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(f.device->storePreset(nullptr), nullptr);

    set->lookup(f.device, false)->setInt64(PTrackMixerAttributesSet::kInputsWidth, 10);
    ASSERT_TRUE(f.device->loadPreset(set, preset.get()));
    int64_t width = 0;
    EXPECT_TRUE(set->lookup(f.device, false)->getInt64(PTrackMixerAttributesSet::kInputsWidth, width));
    EXPECT_EQ(width, 240);

    Counter notAStream;
    EXPECT_FALSE(f.device->loadPreset(set, &notAStream));
}

TEST(TrackMixer, InitAllResetsAsAnsweredAndReturnsToZero)
{
    struct Case {
        int32_t button;
        std::vector<std::string> resets;
    };
    const Case cases[] = {{0, {"all"}}, {1, {"selected"}}, {2, {}}};
    for (const Case& c : cases) {
        MixerFixture f;
        auto* other = new ResettingMixer("Other");
        ASSERT_TRUE(f.studio.addDevice(other, 0));
        ASSERT_TRUE(f.device->attachDevice(other));
        Answer answer(c.button);
        setAlertHandler(&answer);
        f.device->getInitAllValue().setValueAndSend(1);
        setAlertHandler(nullptr);
        EXPECT_EQ(other->m_resets, c.resets) << "button " << c.button;
        EXPECT_EQ(f.device->getInitAllValue().getValue(), 0);
    }
}

TEST(TrackMixer, StoredCommandModeWinsAtNextStart)
{
    FDefaultPool::global().removeDefaults(PTrackMixerDevice::kDefaultsSet, 0);
    {
        FComponentRegistry registry;
        PStudio studio(&registry);
        ASSERT_NE(PTrackMixerDevice::install(studio), nullptr);
        EXPECT_EQ(PTrackMixerDevice::getCommandMode(), PTrackMixerDevice::kDefaultCommandMode);
        FDefaults* defaults = FDefaultPool::global().getDefaults(PTrackMixerDevice::kDefaultsSet, 0, false);
        ASSERT_NE(defaults, nullptr);
        EXPECT_EQ(defaults->getInt("CommandMode"), PTrackMixerDevice::kDefaultCommandMode);
        defaults->setInt("CommandMode", 3);
    }
    {
        FComponentRegistry registry;
        PStudio studio(&registry);
        ASSERT_NE(PTrackMixerDevice::install(studio), nullptr);
        EXPECT_EQ(PTrackMixerDevice::getCommandMode(), 3);
    }
    PTrackMixerDevice::setCommandMode(PTrackMixerDevice::kDefaultCommandMode);
    FDefaultPool::global().removeDefaults(PTrackMixerDevice::kDefaultsSet, 0);
}

TEST(TrackMixer, ProjectDataLoadsTheFirstSetLockedAndSkipsTheOthers)
{
    MixerFixture f;
    ASSERT_TRUE(f.device->activate());
    PTrackMixerAttributesSet* set = f.device->getAttributeSet(0);
    set->lookup(f.device, true)->setInt64(PTrackMixerAttributesSet::kOutputsWidth, 300);

    // The device's own form, then a project that stores a second set after the first.
    for (int32_t further : {0, 1}) {
        auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
        {
            FObjectArchive archive(stream.get(), true);
            if (further == 0) {
                ASSERT_TRUE(f.device->writeObject(archive));
            } else {
                ASSERT_TRUE(set->writeObject(archive));
                ASSERT_TRUE(stream->writeInt32(further));
                PTrackMixerAttributesSet other(f.device);
                other.lookup(f.device, true)->setInt64(PTrackMixerAttributesSet::kOutputsWidth, 7);
                ASSERT_TRUE(other.writeObject(archive));
            }
        }
        set->lookup(f.device, false)->setInt64(PTrackMixerAttributesSet::kOutputsWidth, 1);
        stream->rewind();
        {
            FObjectArchive archive(stream.get(), false);
            EXPECT_TRUE(f.device->readObject(archive)) << further;
        }
        EXPECT_TRUE(set->isLocked());
        EXPECT_EQ(set->lookup(f.device, false), nullptr) << "locked until the project is active";
        f.device->projectActivated();
        FIntIDAttributeList* list = set->lookup(f.device, false);
        ASSERT_NE(list, nullptr);
        int64_t width = 0;
        EXPECT_TRUE(list->getInt64(PTrackMixerAttributesSet::kOutputsWidth, width));
        EXPECT_EQ(width, 300) << further;
    }

    // Settings without "ChannelAttributes" leave the set as it was, unlocked.
    FAttributes attributes;
    ASSERT_TRUE(f.device->restoreAttributes(attributes));
    EXPECT_FALSE(set->isLocked());
    EXPECT_NE(set->lookup(f.device, false), nullptr);
}

TEST(TrackMixer, ReadAllAndWriteAllReachEveryAttachedChannel)
{
    MixerFixture f;
    auto* a = new ZYKChannel("A", "A", ZYKChannel::kAudio, 0);
    ASSERT_TRUE(f.main->addChannel(a));
    auto* other = new ResettingMixer("Other");
    ASSERT_TRUE(f.studio.addDevice(other, 0));
    auto* b = new ZYKChannel("B", "B", ZYKChannel::kAudio, 1);
    ASSERT_TRUE(other->addChannel(b));
    ASSERT_TRUE(f.device->activate());
    ASSERT_TRUE(f.device->attachDevice(other));

    f.device->getReadAllValue().setValueAndSend(1);
    EXPECT_TRUE(a->isAutomationReadOn());
    EXPECT_TRUE(b->isAutomationReadOn());
    EXPECT_FALSE(b->isAutomationWriteOn());

    // The shown state follows the channels at the next idle step after a 1025 notice.
    b->setAutomationRead(false, false);
    a->setAutomationRead(false, false);
    b->setAutomationWrite(true, false);
    FMessage idle("Idle");
    f.device->update(b, 1025);
    (void)f.device->notify(idle);
    EXPECT_EQ(f.device->getReadAllValue().getValue(), 0);
    EXPECT_EQ(f.device->getWriteAllValue().getValue(), 1);
}

TEST(TrackMixer, MixerCommandsAreHandledWithoutWindows)
{
    struct Case {
        const char* category;
        const char* name;
        int32_t answer;
    };
    const Case cases[] = {
        {"Mixer", "Windows: Next Mixer", 1},
        {"Mixer", "Windows: Close All", 1},
        {"Mixer", "Something Else", 1},
        {"Transport", "Windows: Next Mixer", 0},
    };
    MixerFixture f;
    for (const Case& c : cases) {
        auto action = Orvantide::IPtr<FakeAction>::adopt(new FakeAction(c.category, c.name));
        FMessage message("Interpret");
        message.setObjectArg("Action", action.get());
        EXPECT_EQ(f.device->notify(message), c.answer) << c.category << " " << c.name;
    }
}

}  // namespace trackmixer_test
