#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/cmobject.h"

class FMenuModel;

// One entry of a menu: the plain part that values of a menu and the drawn menus share (title,
// look-up name, mnemonic, flag word, icon name, an optional submenu). The window system's menu
// items derive from it and add behaviour; a value over a menu reads only this part. UI thread.
class FMenuEntry : public CmObject {
    CM_DECLARE_CLASS(FMenuEntry, CmObject)
public:
    FMenuEntry() = default;
    FMenuEntry(const char* title, uint32_t flags) : m_title(title ? title : ""), m_flags(flags) {}
    FMenuEntry(const FMenuEntry& other) = default;

    const std::string& getTitle() const { return m_title; }
    const std::string& getName() const { return m_name; }
    uint16_t getMnemonic() const { return m_mnemonic; }
    uint32_t getFlags() const { return m_flags; }
    bool hasFlags(uint32_t bits) const { return (m_flags & bits) == bits; }
    const std::string& getIconName() const { return m_iconName; }
    void setIconName(const char* name) { m_iconName = name ? name : ""; }

    // The tag a value of a menu stores: 0 for entries that carry none.
    virtual int32_t getTag() const { return 0; }
    // "~-~" entries separate groups.
    virtual bool isSeparatorEntry() const { return m_title == "~-~"; }
    // The entries of the submenu this entry opens; null for a leaf.
    virtual FMenuModel* getSubmodel() { return nullptr; }
    const FMenuModel* getSubmodel() const { return const_cast<FMenuEntry*>(this)->getSubmodel(); }

protected:
    std::string m_title;
    std::string m_name;
    uint16_t m_mnemonic = 0;
    uint32_t m_flags = 0;
    std::string m_iconName;
};

// The ordered entries of one menu, one reference held to each. Inserting adopts the caller's
// reference; removing releases it. Leaves are the entries that open no submenu, counted depth
// first through the submenus. UI thread.
class FMenuModel {
public:
    FMenuModel() { m_entries.reserve(10); }
    ~FMenuModel() { clear(); }
    FMenuModel(const FMenuModel&) = delete;
    FMenuModel& operator=(const FMenuModel&) = delete;

    int32_t count() const { return static_cast<int32_t>(m_entries.size()); }
    // Null outside the list.
    FMenuEntry* at(int32_t index) const;
    int32_t indexOf(const FMenuEntry* entry) const;
    // Adopts the reference; an index below 0 or past the end appends. Answers the index used.
    int32_t insert(FMenuEntry* entry, int32_t index);
    // Releases the entry when it was in the list; false when it was not.
    bool remove(FMenuEntry* entry);
    void clear();
    const std::vector<FMenuEntry*>& entries() const { return m_entries; }

    int32_t leafCount() const;
    // The n-th leaf depth first; null outside the range.
    FMenuEntry* leafAt(int32_t index) const;
    // -1 when the entry is no leaf of this menu or its submenus.
    int32_t leafIndex(const FMenuEntry* entry) const;
    // The first entry here that is no separator and has the tag (an entry with a submenu counts
    // as tag 0), then the same search in each submenu in order.
    FMenuEntry* findByTag(int32_t tag) const;

private:
    std::vector<FMenuEntry*> m_entries;
};
