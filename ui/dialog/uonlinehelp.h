#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/object/cmobject.h"

// The program's online help: a map from help identifiers (window topics, help buttons, menu entries)
// to pages of the help sections, and the PDF manuals. The map "help map.txt" lies in the program's
// folder "Help"; each section is a folder of HTML pages beside it (named after the section, with
// "_" and the language code when such a folder exists), whose contents page is "toc.html" and whose
// index is "index.html". Pages and manuals open in the desktop's browser and viewer.
//
// Only files inside the help and "documentation" folders are opened: map targets that climb out
// ("..") or are absolute are refused when the map is read.
//
// One instance at most, from loadHelpMap until shutdown; while it exists it gives every modal
// dialog its help button and every window its F1 key. UI thread.
class UOnlineHelp : public CmObject {
    CM_DECLARE_CLASS(UOnlineHelp, CmObject)
public:
    // What the map reading gives: sections in file order, identifiers to targets ("[n]page" inside
    // section n, a plain page before the first section), and whether the whole text was read.
    struct HelpMap {
        std::vector<std::string> sections;
        std::unordered_map<std::string, std::string> topics;
        int32_t refused = 0;   // entries dropped for leaving the help folder
        bool complete = true;  // false: a ':' inside a target or an unclosed section line stopped it
    };
    static HelpMap parseHelpMap(const std::string& text);

    // The largest map read; a bigger file counts as unreadable.
    static constexpr int64_t kMapLimit = 64ll * 1024 * 1024;

    static UOnlineHelp* instance();
    // Makes the instance when there is none (in the program's folder, in the language of the user
    // interface) and reads the map. False when the map cannot be read or has a syntax error; the
    // instance stays either way, holding what was read.
    static bool loadHelpMap();
    // The same for another program folder and language code ("us" for English).
    static bool loadHelpMap(const std::string& programFolder, const char* languageCode);
    // Releases the instance and takes the dialogs' help buttons and the windows' F1 away.
    static void shutdown();

    // The section whose pages were shown last; -1 before any.
    static int32_t getLastSection();

    // With Shift, Alt and Ctrl held, shows the identifier itself in an alert (true). Otherwise opens
    // its page; "toc" and "index" open the first section's contents and index when they are not in
    // the map. False for an identifier without page, without sections (after telling the user) or
    // when the viewer could not be started.
    bool showTopic(const char* identifier);
    bool showTopicWithModifiers(const char* identifier, uint32_t modifiers);
    // Opens "documentation/<name>_<language>.pdf", else "documentation/<name>.pdf"; tells the user
    // the path when neither exists. A name that is not a plain file name opens nothing.
    bool openManual(const char* name);

    const std::vector<std::string>& getSections() const { return m_map.sections; }
    // Null when the identifier is not in the map.
    const std::string* findTarget(const char* identifier) const;
    const std::string& getHelpFolder() const { return m_helpFolder; }

    UOnlineHelp(const UOnlineHelp&) = delete;
    UOnlineHelp& operator=(const UOnlineHelp&) = delete;

    ~UOnlineHelp() override;

private:
    UOnlineHelp(const std::string& programFolder, const char* languageCode);

    bool readMap();
    bool openFile(const std::string& path);

    std::string m_programFolder;
    std::string m_helpFolder;
    std::string m_languageCode;
    HelpMap m_map;
};
