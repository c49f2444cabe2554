// The project model's start-up steps, in the order the model defines them. Class records live beside
// their classes; the steps here need nothing but the libraries below the model.

#include "foundation/component/fcomponentregistry.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/startup/finitializer.h"
#include "foundation/startup/fterminator.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/value/ufloatvalue.h"
#include "foundation/value/uintvalue.h"
#include "project/mmarkereventcontroller.h"
#include "project/mprojectactioninterpreter.h"
#include "project/mprojectlist.h"
#include "project/mtempoeventcontroller.h"
#include "project/mtrackevent.h"

namespace {

// The texts of the tracks' time-base choice, translated once before the first menu shows them.
TranslatedText s_trackTimeBaseTexts[] = {{"Editing"}, {"Musical"}, {"Time Linear"}, {"Follow Transport Main Display"}};

// The track base's start-up: its texts, and its two preferences.
bool prepareTrackTimeBaseTexts()
{
    for (TranslatedText& text : s_trackTimeBaseTexts)
        (void)getTranslatedText(text);
    MTrackEvent::offerPreferences();
    return true;
}

const FInitializer s_trackEventConstructorStep(&prepareTrackTimeBaseTexts, "MTrackEventConstructor");

// The info line's controllers of tempo events and markers.
bool registerTempoEventControllers()
{
    MTempoEventController::registerController(FComponentRegistry::global());
    return true;
}

const FInitializer s_tempoEventControllerStep(&registerTempoEventControllers, "MTempoEventController");

bool registerMarkerEventControllers()
{
    MMarkerEventController::registerController(FComponentRegistry::global());
    return true;
}

const FInitializer s_markerEventControllerStep(&registerMarkerEventControllers, "MMarkerEventController");

bool deleteProjectActionInterpreters()
{
    MProjectActionInterpreter::deleteAll();
    return true;
}

const FTerminator s_projectActionInterpreterStep(&deleteProjectActionInterpreters, "MProjectActionInterpreter");

void registerProjectInformationHostClass()
{
    (void)registerHostClass(FUID(Orvantide::IProjectInformation::iid), &MProject::createInformation);
}

[[maybe_unused]] const int32_t s_projectInformationToken = registerStartupFunction(0, &registerProjectInformationHostClass);

} // namespace
