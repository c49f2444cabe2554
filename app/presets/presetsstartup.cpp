// The start-up and shutdown steps of track templates. Upper libraries register first, so the
// initialiser names the studio's last step to run after the studio's; the terminators use nothing
// of the studio and need no such wait.

#include "app/presets/presetsstartup.h"

#include <cstdint>
#include <memory>

#include "app/presets/mmultitracktemplatefilehandler.h"
#include "app/presets/mtracktemplateextracthook.h"
#include "app/presets/mtracktemplateregistries.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fterminator.h"
#include "media/database/attributeregistry.h"
#include "studio/hardware/studiostartup.h"

namespace presetsstartup {

bool deleteFileHandlerRegistry()
{
    MTrackTemplateFileHandlerRegistry::destroy();
    return true;
}

bool deleteHookRegistry()
{
    MTrackTemplateHookRegistry::destroy();
    return true;
}

bool deleteTrackConfiguratorRegistry()
{
    MTrackTemplateTrackConfiguratorRegistry::destroy();
    return true;
}

bool registerMultiTrackTemplates()
{
    (void)MTrackTemplateFileHandlerRegistry::get().add(&MMultiTrackTemplateFileHandler::get());
    OvMedia::AttributeHandler* handler = OvMedia::AttributeRegistry::instance().registerHandler(
        std::make_unique<OvMedia::IntAttributeHandler>(kTrackConfigurationAttribute, kTrackConfigurationText, -1));
    if (handler)
        handler->setMarkerFlag(1);
    return true;
}

bool deleteMultiTrackTemplates()
{
    MMultiTrackTemplateFileHandler::destroy();
    return true;
}

void installExtractHookMaker()
{
    studiostartup::setTrackTemplateExtractHookMaker(&MTrackTemplateExtractHook::make);
}

[[maybe_unused]] const int32_t s_extractHookMaker = registerStartupFunction(0, &installExtractHookMaker);

const FTerminator s_fileHandlerRegistryStop(&deleteFileHandlerRegistry, "MTrackTemplateFileHandlerRegistry");
const FTerminator s_hookRegistryStop(&deleteHookRegistry, "MTrackTemplateHookRegistry");
const FTerminator s_trackConfiguratorRegistryStop(&deleteTrackConfiguratorRegistry,
                                                  "MTrackTemplateTrackConfiguratorRegistry");
const FInitializer s_multiTrackTemplatesStep(&registerMultiTrackTemplates, "MMultiTrackTemplateFileHandler",
                                             "PHM2Device");
const FTerminator s_multiTrackTemplatesStop(&deleteMultiTrackTemplates, "MMultiTrackTemplateFileHandler");

const FInitializer& multiTrackTemplatesRecord() { return s_multiTrackTemplatesStep; }

} // namespace presetsstartup
