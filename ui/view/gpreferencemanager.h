#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/funknown.h"

class CmObject;
class GPreference;

// The program's preference pages, each under a path of page names ("Editing"); while one manager
// exists it is the program's (`instance`). It holds a reference to every page, lets all of them load
// themselves when the global settings are loaded and save themselves before those are saved.
//
// Least form: the page list and the loading and saving; the preferences window, its tree of pages
// and the list preferences come with the application shell. UI thread.
class GPreferenceManager {
public:
    // Becomes the program's manager unless one exists.
    GPreferenceManager();
    ~GPreferenceManager();
    GPreferenceManager(const GPreferenceManager&) = delete;
    GPreferenceManager& operator=(const GPreferenceManager&) = delete;

    // Null while no manager exists.
    static GPreferenceManager* instance();

    // Holds a reference to the page; null and a page already held are refused. The owner is not
    // referenced.
    bool addPreference(GPreference* preference, const char* pagePath, CmObject* owner);
    int32_t countPreferences() const { return static_cast<int32_t>(m_pages.size()); }
    // Null outside the list.
    GPreference* getPreference(int32_t index) const;
    // Empty outside the list.
    std::string getPagePath(int32_t index) const;
    CmObject* getOwner(int32_t index) const;
    // The first page whose storage name is the text; null when none.
    GPreference* findPreference(const char* storageName) const;

    // Every page in order, whatever the others answer; answer how many read or wrote their file.
    int32_t loadAll();
    int32_t saveAll();

private:
    struct Page {
        Orvantide::IPtr<GPreference> preference;
        std::string path;
        CmObject* owner = nullptr;
    };
    std::vector<Page> m_pages;
};
