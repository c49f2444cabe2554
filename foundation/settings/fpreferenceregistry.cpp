#include "foundation/settings/fpreferenceregistry.h"

namespace {

FPreferenceRegistry::IManager* s_manager = nullptr;

std::vector<FPreferenceOffer>& waitingList()
{
    static std::vector<FPreferenceOffer> s_waiting;
    return s_waiting;
}

} // namespace

void FPreferenceRegistry::offer(const FPreferenceOffer& preference)
{
    if (s_manager)
        s_manager->addPreference(preference);
    else
        waitingList().push_back(preference);
}

void FPreferenceRegistry::installManager(IManager* manager)
{
    s_manager = manager;
    if (!manager)
        return;
    std::vector<FPreferenceOffer> offers;
    offers.swap(waitingList());
    for (const FPreferenceOffer& preference : offers)
        manager->addPreference(preference);
}

FPreferenceRegistry::IManager* FPreferenceRegistry::installedManager()
{
    return s_manager;
}

const std::vector<FPreferenceOffer>& FPreferenceRegistry::waiting()
{
    return waitingList();
}

void FPreferenceRegistry::clearWaiting()
{
    waitingList().clear();
}
