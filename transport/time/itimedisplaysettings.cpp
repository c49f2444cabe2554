#include "transport/time/itimedisplaysettings.h"

namespace {
ITimeDisplaySettings* s_settings = nullptr;
}

ITimeDisplaySettings* ITimeDisplaySettings::installed()
{
    return s_settings;
}

void ITimeDisplaySettings::install(ITimeDisplaySettings* settings)
{
    s_settings = settings;
}
