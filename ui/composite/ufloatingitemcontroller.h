#pragma once

#include <string>

#include "foundation/object/cmobject.h"
#include "foundation/value/udelegatingcontroller.h"
#include "ui/composite/uwindowcontroller.h"

class UExtCustomViewSettings;
class UFloatingItemController;
class UWindow;

// The window controller of a floating item's window: the usual window values, knowing the window
// by the item's controller. UI thread.
class UFloatingWindowController : public UWindowController {
    CM_DECLARE_CLASS(UFloatingWindowController, UWindowController)
public:
    explicit UFloatingWindowController(UFloatingItemController* owner = nullptr);
    UFloatingWindowController(const UFloatingWindowController&) = delete;

    UFloatingItemController* getOwner() const { return m_owner; }

private:
    UFloatingItemController* m_owner;   // not held
};

// The controller of a floating item's view: everything it is asked goes on to the settings (and
// from there to the host), except "isFloatingItem", the window's values ("floating") and context
// menus, which get the panel's "Layout" and "Customize View" menus. Closes its window when the
// settings end first. Counted; the window keeps it. UI thread.
class UFloatingItemController : public CmObject, public UDelegatingController {
    CM_DECLARE_CLASS(UFloatingItemController, CmObject)
public:
    // A dependent of the settings, delegating to them (not retained).
    explicit UFloatingItemController(UExtCustomViewSettings* settings = nullptr);
    UFloatingItemController(const UFloatingItemController&) = delete;
    ~UFloatingItemController() override;

    UExtCustomViewSettings* getSettings() const { return m_settings; }
    UFloatingWindowController* getWindowController() const { return m_windowController; }
    // The window whose controller this is, or null.
    UWindow* getWindow() const;

    // Where floating windows take the program's title from; the application installs it.
    static void setApplicationTitleSource(std::string (*source)());
    static std::string applicationTitle();

    void update(CmObject* sender, int32_t message) override;

    int32_t handleMessage(FMessage& message) override;
    bool checkCondition(const char* name) override;
    CmObject* findObject(const char* name) override;
    using CmObject::destroyAndDelete;
    void destroyAndDelete() override { releaseReference(); }
    void retain() override { (void)addReference(); }
    void releaseController() override { (void)releaseReference(); }
    CmObject* getOwner() override { return this; }

private:
    void dropSettings();

    UExtCustomViewSettings* m_settings;             // not held; we are its dependent
    UFloatingWindowController* m_windowController;  // one reference
};
