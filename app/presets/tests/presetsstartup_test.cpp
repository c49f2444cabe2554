// The start-up and shutdown steps of track templates: the registries they make and delete, the
// multi-track file handler and media attribute, the extract hooks components get, and the order.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/presets/mmultitracktemplatefilehandler.h"
#include "app/presets/mtracktemplateextracthook.h"
#include "app/presets/mtracktemplateregistries.h"
#include "app/presets/presetsstartup.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fstartuplist.h"
#include "foundation/startup/fterminator.h"
#include "media/database/attributeregistry.h"
#include "studio/hardware/itracktemplateextracthook.h"

namespace presetsstartup_test {
namespace {

struct RegistryCase {
    const char* name;
    bool (*made)();
    void (*make)();
    bool (*terminator)();
};

template <class Registry> bool registryMade() { return Registry::peek() != nullptr; }
template <class Registry> void makeRegistry() { (void)Registry::get(); }

const RegistryCase kRegistries[] = {
    {"file handlers", &registryMade<MTrackTemplateFileHandlerRegistry>, &makeRegistry<MTrackTemplateFileHandlerRegistry>,
     &presetsstartup::deleteFileHandlerRegistry},
    {"hooks", &registryMade<MTrackTemplateHookRegistry>, &makeRegistry<MTrackTemplateHookRegistry>,
     &presetsstartup::deleteHookRegistry},
    {"track configurators", &registryMade<MTrackTemplateTrackConfiguratorRegistry>,
     &makeRegistry<MTrackTemplateTrackConfiguratorRegistry>, &presetsstartup::deleteTrackConfiguratorRegistry},
};

std::vector<std::string> terminatorNames()
{
    std::vector<std::string> names;
    if (const auto& list = FStartupList<FTerminator>::list())
        for (const FTerminator* record : *list)
            names.emplace_back(record->getName() ? record->getName() : "");
    return names;
}

void resetTrackTemplates()
{
    presetsstartup::deleteMultiTrackTemplates();
    for (const RegistryCase& c : kRegistries)
        c.terminator();
}

} // namespace

TEST(TrackTemplateStartup, RegistriesAreMadeOnFirstUseAndDeletedOnlyWhenMade)
{
    resetTrackTemplates();
    for (const RegistryCase& c : kRegistries) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.made());
        EXPECT_TRUE(c.terminator());
        EXPECT_FALSE(c.made()) << "the terminator makes no registry to delete it";
        c.make();
        EXPECT_TRUE(c.made());
        EXPECT_TRUE(c.terminator());
        EXPECT_FALSE(c.made());
    }
}

TEST(TrackTemplateStartup, TheMultiTrackHandlerJoinsTheFileHandlersOnce)
{
    resetTrackTemplates();
    EXPECT_TRUE(presetsstartup::registerMultiTrackTemplates());
    EXPECT_TRUE(presetsstartup::registerMultiTrackTemplates());
    MTrackTemplateFileHandlerRegistry* registry = MTrackTemplateFileHandlerRegistry::peek();
    ASSERT_NE(registry, nullptr);
    ASSERT_NE(MMultiTrackTemplateFileHandler::peek(), nullptr);
    ASSERT_EQ(registry->count(), 1u);
    EXPECT_EQ(registry->entries().front(), MMultiTrackTemplateFileHandler::peek());

    // Deleting the handler first takes it out of a registry that is still there.
    EXPECT_TRUE(presetsstartup::deleteMultiTrackTemplates());
    EXPECT_EQ(MMultiTrackTemplateFileHandler::peek(), nullptr);
    EXPECT_EQ(registry->count(), 0u);
    // In shutdown order the registry goes first, then the handler.
    EXPECT_TRUE(presetsstartup::registerMultiTrackTemplates());
    EXPECT_TRUE(presetsstartup::deleteFileHandlerRegistry());
    EXPECT_TRUE(presetsstartup::deleteMultiTrackTemplates());
    EXPECT_EQ(MMultiTrackTemplateFileHandler::peek(), nullptr);
    EXPECT_EQ(MTrackTemplateFileHandlerRegistry::peek(), nullptr);
}

TEST(TrackTemplateStartup, TheTrackConfigurationAttributeIsRegisteredWithTheMediaDatabase)
{
    resetTrackTemplates();
    ASSERT_TRUE(presetsstartup::registerMultiTrackTemplates());
    auto* handler = dynamic_cast<OvMedia::IntAttributeHandler*>(
        OvMedia::AttributeRegistry::instance().find("TrackTemplateTrackConfiguration"));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getDisplayText(), "trackConfiguration");
    EXPECT_EQ(handler->getValue(), -1);
    EXPECT_EQ(handler->getMarkerFlag(), 1);
    resetTrackTemplates();
}

TEST(TrackTemplateStartup, TheHostClassGivesANewExtractHookEachTime)
{
    runStartupFunctions();
    presetsstartup::installExtractHookMaker(); // an earlier test of this process may have run them
    const uint8_t* iid = Orvantide::ITrackTemplateExtractHook::iid;
    auto first = Orvantide::IPtr<Orvantide::FUnknown>::adopt(createHostClassObject(iid));
    auto second = Orvantide::IPtr<Orvantide::FUnknown>::adopt(createHostClassObject(iid));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    auto* hook = dynamic_cast<MTrackTemplateExtractHook*>(first.get());
    ASSERT_NE(hook, nullptr);

    void* asked = nullptr;
    ASSERT_EQ(first->queryInterface(iid, &asked), Orvantide::kResultOk);
    auto extract = Orvantide::IPtr<Orvantide::ITrackTemplateExtractHook>::adopt(
        static_cast<Orvantide::ITrackTemplateExtractHook*>(asked));
    extract->setAttributeName("Track Preset");
    extract->setTitle(nullptr);
    EXPECT_EQ(hook->getAttributeName(), "Track Preset");
    EXPECT_EQ(hook->getTitle(), "");
    EXPECT_EQ(extract->selectInto(nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(extract->selectInto(second.get()), Orvantide::kResultFalse) << "no template chosen";
}

TEST(TrackTemplateStartup, StepsFollowTheStudios)
{
    const FInitializer& step = presetsstartup::multiTrackTemplatesRecord();
    EXPECT_STREQ(step.getName(), "MMultiTrackTemplateFileHandler");
    EXPECT_STREQ(step.getPredecessor(), "PHM2Device");
    // The studio's step is in this program, so the wait ends when it has run, not by force. (An
    // earlier test may have run the initialisers and dropped their list.)
    if (const auto& list = FStartupList<FInitializer>::list()) {
        const auto named = [](const char* wanted) {
            return [wanted](const FInitializer* record) {
                return record->getName() && std::string(record->getName()) == wanted;
            };
        };
        EXPECT_TRUE(std::any_of(list->begin(), list->end(), named("PHM2Device")));
        EXPECT_TRUE(std::any_of(list->begin(), list->end(), named("MMultiTrackTemplateFileHandler")));
    }
    const std::vector<std::string> order = {"MTrackTemplateFileHandlerRegistry", "MTrackTemplateHookRegistry",
                                            "MTrackTemplateTrackConfiguratorRegistry",
                                            "MMultiTrackTemplateFileHandler"};
    std::vector<std::string> ours;
    for (const std::string& name : terminatorNames())
        if (std::find(order.begin(), order.end(), name) != order.end())
            ours.push_back(name);
    // Upper libraries register first, so these come before the studio's terminators: torn down
    // before the layers below, and none of them uses the studio.
    EXPECT_EQ(ours, order);
}

} // namespace presetsstartup_test
