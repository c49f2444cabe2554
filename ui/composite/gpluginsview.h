#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/composite/ubaseview.h"
#include "ui/lists/umatrixdef.h"
#include "ui/view/gpreference.h"

class FComponentDescription;
class FComponentRegistry;
class IPlugInfoInformer;
class UColumnList;
class UMatrixView;

// One row of the plug-in list: a registry entry (not owned) with the instance count of the last
// fill. Ordered by the list's sorting column and direction (set right before each sort).
class Sortable : public CmObject {
    CM_DECLARE_CLASS(Sortable, CmObject)
public:
    Sortable() = default;
    Sortable(FComponentDescription* entry, int32_t instances, IPlugInfoInformer* informer)
        : entry(entry), instances(instances), informer(informer)
    {
    }
    Sortable(const Sortable& other) = default;

    int32_t compare(const CmObject* other) const override;

    // Program-wide, as the sort reads them.
    static inline int32_t s_sortColumn = 2;
    static inline bool s_descending = false;

    FComponentDescription* entry = nullptr;
    int32_t instances = 0;
    IPlugInfoInformer* informer = nullptr;
};

// The rows and cells of the plug-in list of one registry category.
class GPluginsDef : public UMatrixDef {
public:
    GPluginsDef(FComponentRegistry& registry, const char* category, IPlugInfoInformer* informer);
    GPluginsDef(const GPluginsDef&) = delete;

    // One row per entry of the category, in registry order, with the informer's instance counts.
    void fillRows();
    int32_t getRowCount() const { return static_cast<int32_t>(m_rows.size()); }
    Sortable* getRow(int32_t row) const;
    FComponentDescription* getEntry(int32_t row) const;
    const std::string& getCategory() const { return m_category; }
    IPlugInfoInformer* getInformer() const { return m_informer; }
    FComponentRegistry& getRegistry() const { return m_registry; }
    // Sorts the rows by the column list's sorting column and direction.
    void sortRows(int32_t column, bool descending);

    bool drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row) override;
    // 0 switches the plug-in on or off (never one with instances); 1 lists the instances; 9 and 10
    // open the website or a new mail when the text is an address. Answers false (the table goes on).
    bool onCellClick(const URect& cell, int32_t column, int32_t row, bool byKeyboard) override;
    void initColors() override;
    // The link cursor (4) over a website or contact that is an address; the default one elsewhere.
    bool mouseOverCell(int32_t column, int32_t row) override;
    // The cursor last asked for (0 the default one).
    int32_t getCursorShown() const { return m_cursorShown; }

    // What the menu of instances shows at a window point: the chosen index or -1. Tests answer it.
    using InstanceMenuHook = int32_t (*)(const std::vector<std::string>& names, Orvantide::Point where);
    static void setInstanceMenuHook(InstanceMenuHook hook) { s_instanceMenu = hook; }

private:
    static inline InstanceMenuHook s_instanceMenu = nullptr;
    FComponentRegistry& m_registry;
    std::string m_category;
    IPlugInfoInformer* m_informer = nullptr; // not owned
    std::vector<Orvantide::IPtr<Sortable>> m_rows;
    int32_t m_cursorShown = 0;
};

// The plug-ins of one registry category as a table: active flag, instances, name, vendor, file and,
// with the full set, path, category, version, SDK, website, contact and the informer's columns.
// The column arrangement is kept per category. With an informer an Update button rescans. The
// context menu's "Export" writes the list as XML. UI thread.
class GPluginsView : public UBaseView {
    CM_DECLARE_CLASS(GPluginsView, UBaseView)
public:
    static constexpr int32_t kUpdateTag = 999;
    static constexpr int32_t kExportTag = 54321;
    static constexpr int32_t kFirstInformerColumn = 11;

    // registry null: the program's registry.
    GPluginsView(const URect& frame, const char* category, bool full, IPlugInfoInformer* informer,
                 FComponentRegistry* registry = nullptr);
    GPluginsView(const GPluginsView&) = delete;
    GPluginsView& operator=(const GPluginsView&) = delete;
    ~GPluginsView() override;

    // The text of a column for an entry (2 name ... 10 contact); empty for other ids.
    static std::string columnText(FComponentDescription* entry, int32_t column);
    // The folder the entry was found in below its scanned folder; empty at the top.
    static std::string folderName(FComponentDescription* entry);
    // The text of the export file, CR LF line ends, values escaped; date as shown in its heading.
    std::string exportText(const std::string& date) const;
    // Writes exportText (with today's date) beside the target and renames it over it; false (the
    // target untouched) when anything fails.
    bool exportTo(const std::string& path) const;
    // "Weekday, Month day, year" of the local date now.
    static std::string longDateToday();

    UMatrixView* getTable() const { return m_table; }
    UColumnList* getColumnList() const { return m_columns; }
    GPluginsDef* getDefinition() const { return m_definition; }
    UView* getUpdateButton() const { return m_updateButton; }

    // The column list's sorting changed (marker 0x40): sort and redraw. The Update button (tag 999,
    // non-zero): rescan, refresh the informer, refill.
    void update(CmObject* sender, int32_t message) override;
    // "ContextMenu" gains "Export" (tag 54321); "MenuSelect" with that tag asks for a location
    // through the file system's save dialog ("Choose Location", "<title>-Info.txt") and exports.
    // The rest goes to the base view.
    int32_t notify(FMessage& message) override;

    // How the Update button rescans the registry; null: nothing beyond the informer's refresh.
    using RescanHook = void (*)(FComponentRegistry& registry);
    static void setRescanHook(RescanHook hook) { s_rescan = hook; }

private:
    void sortAndShow();

    static inline RescanHook s_rescan = nullptr;
    GPluginsDef* m_definition = nullptr; // the table owns it
    UColumnList* m_columns = nullptr;    // one reference; this view is its dependent
    UMatrixView* m_table = nullptr;      // a subview
    UView* m_updateButton = nullptr;     // a subview, or null
};

// The modal plug-in list of one category: the list with every column and no informer, OK only,
// and, while the program-wide address for more plug-ins is set, a link button "Get more Plug-Ins!"
// that opens it (web addresses only). UI thread.
class GPluginsDialog : public UView {
    CM_DECLARE_CLASS(GPluginsDialog, UView)
public:
    static constexpr int32_t kMorePluginsTag = 2;

    // The dialog's content of that size; registry null: the program's registry.
    GPluginsDialog(const URect& frame, const char* category, FComponentRegistry* registry = nullptr);
    GPluginsDialog(const GPluginsDialog&) = delete;

    GPluginsView* getList() const { return m_list; }
    UView* getLinkButton() const { return m_link; }

    // The link button opens the address.
    void update(CmObject* sender, int32_t message) override;

    static void setMorePluginsAddress(const char* address) { s_moreAddress = address ? address : ""; }
    static const std::string& getMorePluginsAddress() { return s_moreAddress; }

private:
    static inline std::string s_moreAddress;
    GPluginsView* m_list = nullptr; // a subview
    UView* m_link = nullptr;        // a subview, or null
};

// Runs a 600 x 400 plug-in dialog (style 1) of the category; false when it could not be shown.
bool showPluginsDialog(const char* category, const char* title);

// A preference page showing the plug-ins of one category with every column and no informer.
class GPluginsPreference : public GPreference {
    CM_DECLARE_CLASS(GPluginsPreference, GPreference)
public:
    GPluginsPreference(const char* name, const char* category);
    // At least 300 pixels wide.
    UView* createView(const URect& frame) override;
    // The page's view closed: forgotten.
    void closeView() override;
    GPluginsView* getView() const { return m_view; }

private:
    std::string m_category;
    GPluginsView* m_view = nullptr; // not owned
};
