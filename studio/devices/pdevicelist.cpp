#include "studio/devices/pdevicelist.h"

namespace {

PDeviceList* s_current = nullptr;

} // namespace

PDeviceList* PDeviceList::current()
{
    return s_current;
}

void PDeviceList::publish(PDeviceList* list)
{
    s_current = list;
}

void PDeviceList::withdraw(PDeviceList* list)
{
    if (s_current == list)
        s_current = nullptr;
}
