#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/funknown.h"

class CmObject;

// Where libraries below the user interface offer their preferences: a two-state preference bound to
// a program flag (shown with a translated label on a page, stored under an owner and a key), or a
// whole page that a higher library shows. The preferences manager installs itself and takes what
// was offered before it existed; until then the offers wait in a list, in the order they came.
//
// User-interface thread only (start-up steps and the manager); nothing locks.
struct FPreferenceOffer {
    enum class Kind : int32_t { kFlag = 0, kPage = 1 };

    Kind kind = Kind::kFlag;
    std::string label; // English; translated when shown
    std::string page;  // the page path ("Transport")
    std::string owner; // the stored form: settings owner and key
    std::string key;
    // kFlag: read and write the program's flag.
    bool (*read)() = nullptr;
    void (*write)(bool on) = nullptr;
    // kPage: makes the page object the preferences window shows (one reference for the caller).
    Orvantide::IPtr<CmObject> (*makePage)() = nullptr;
};

class FPreferenceRegistry {
public:
    // The preferences manager's side.
    class IManager {
    public:
        virtual void addPreference(const FPreferenceOffer& offer) = 0;

    protected:
        ~IManager() = default;
    };

    // To the installed manager, else into the waiting list.
    static void offer(const FPreferenceOffer& preference);
    // Hands the waiting offers to the manager in order and empties the list; null uninstalls.
    static void installManager(IManager* manager);
    static IManager* installedManager();
    // The offers no manager has taken yet.
    static const std::vector<FPreferenceOffer>& waiting();
    // Forgets the waiting offers (tests leave no state behind).
    static void clearWaiting();
};
