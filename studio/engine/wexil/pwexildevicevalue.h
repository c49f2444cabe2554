#pragma once

#include <cstdint>

#include "foundation/value/fmenumodel.h"
#include "foundation/value/umenuvalue.h"

class PWexilManager;

// The driver menu: "No Driver" (-1), a separator (-1000), then each driver with its index as tag;
// the state is the tag of the driver that the manager's device at the value's index runs. The
// window system's option menus show it; update is called at construction and on idle ticks.
class PWexilDeviceValue : public UMenuValue {
    CM_DECLARE_CLASS(PWexilDeviceValue, UMenuValue)
public:
    static constexpr int32_t kNoDriverTag = -1;
    static constexpr int32_t kSeparatorTag = -1000;

    PWexilDeviceValue() : PWexilDeviceValue(0, nullptr) {}
    // manager null: the program's manager.
    PWexilDeviceValue(int32_t deviceIndex, PWexilManager* manager);
    PWexilDeviceValue(const PWexilDeviceValue& other);

    int32_t getDeviceIndex() const { return m_deviceIndex; }
    // Rebuilds the menu only when the driver count changed; then selects the shown driver.
    void update();
    // How often the menu was rebuilt (for the idle tick's cost).
    int32_t getRebuildCount() const { return m_rebuilds; }

    // A menu entry with a tag, and the menu that holds them.
    class Item : public FMenuEntry {
    public:
        Item(const char* title, int32_t tag) : FMenuEntry(title, 0), m_tag(tag) {}
        int32_t getTag() const override { return m_tag; }

    private:
        int32_t m_tag;
    };
    class Menu : public FMenuEntry {
    public:
        FMenuModel* getSubmodel() override { return &m_items; }

    private:
        FMenuModel m_items;
    };

private:
    PWexilManager* manager() const;

    int32_t m_deviceIndex = 0;
    PWexilManager* m_manager = nullptr; // not owned
    int32_t m_rebuilds = 0;
};
