#pragma once

#include <cstdint>

// What the studio needs of the application shell and the window system, which stand above it: the
// application installs its implementation at start-up, tests install fakes. Without one, the
// studio behaves as on a machine without a user: no modifiers held, no status shown, no wait
// cursor, no panels. User-interface thread only.
class IStudioHost {
public:
    static constexpr int32_t kModifierShift = 1;

    virtual ~IStudioHost() = default;

    // The keyboard modifiers held right now (kModifierShift, ...).
    virtual int32_t getKeyModifiers() { return 0; }
    // The start-up status text of the splash screen.
    virtual void showStartupStatus(const char* text) { (void)text; }
    // The application's wait-cursor state.
    virtual bool isWaitCursorShown() { return false; }
    virtual void showWaitCursor(bool shown) { (void)shown; }

    // Device panels and the panel strip (kept by the window system).
    virtual bool openPanel(int32_t index)
    {
        (void)index;
        return false;
    }
    virtual bool openPanelByName(const char* name)
    {
        (void)name;
        return false;
    }
    virtual void showPanelStrip() {}
    virtual void closePanelStrip() {}
    virtual void releasePanels() {}
};

// The installed host (never null: a built-in one that does nothing serves until one is set).
IStudioHost& studioHost();
// Installs a host (null: the built-in one) and answers the previous one, or null for the built-in.
// The caller keeps the host alive while it is installed.
IStudioHost* setStudioHost(IStudioHost* host);

// Shows the wait cursor (or hides it) for the guard's life when the state differs, then restores
// the state it found.
class StudioWaitCursor {
public:
    explicit StudioWaitCursor(bool wanted);
    ~StudioWaitCursor();
    StudioWaitCursor(const StudioWaitCursor&) = delete;
    StudioWaitCursor& operator=(const StudioWaitCursor&) = delete;

private:
    bool m_changed = false;
    bool m_previous = false;
};

// Where the studio lists the classes a user may add as devices; the window system wraps its menu.
class IDeviceMenuBuilder {
public:
    virtual ~IDeviceMenuBuilder() = default;
    virtual void addItem(const char* title, int32_t tag) = 0;
    virtual void addSeparator() = 0;
    virtual int32_t countItems() const = 0;
};
