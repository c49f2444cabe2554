#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/cmlinkedlist.h"
#include "foundation/object/cmobject.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/uvaluecontainer.h"
#include "ui/composite/ucustomview.h"

class UCustomLayoutItem;
class UCustomViewSettings;
class UExtCustomView;
class UMenu;
class UValueProxy;

// The layouts of one panel: complete settings descriptions the user switches between ("Layout"
// menu). Remembers the chosen one ("Layout" under the panel's name) and hands out value proxies
// ("customview.visible." and an item name) that follow every switch. UI thread.
class UCustomViewLayouts : public CmObject, public IController {
    CM_DECLARE_CLASS(UCustomViewLayouts, CmObject)
public:
    explicit UCustomViewLayouts(const char* name = nullptr);
    UCustomViewLayouts(const UCustomViewLayouts&) = delete;
    ~UCustomViewLayouts() override;

    // The layouts registered under the name with the skin manager; null when there are none.
    static UCustomViewLayouts* create(const char* name);

    const std::string& getName() const { return m_name; }
    // Takes over the caller's reference.
    bool addLayout(UCustomLayoutItem* layout);
    const CmLinkedList& getLayouts() const { return m_layouts; }
    UCustomLayoutItem* findLayout(const char* name) const;
    UExtCustomView* getView() const { return m_view; }
    // The view is not held; the controller is retained.
    void setView(UExtCustomView* view, IController* controller);

    // The stored layout, else the default one, else the first; its settings (the caller's
    // reference) with the proxies connected to them. Null when nothing could be made.
    UCustomViewSettings* createCurrentSettings();
    void switchLayout(UCustomLayoutItem* layout);
    void storeCurrentLayout();
    // The caller's reference.
    UMenu* buildLayoutMenu();
    bool anyLayoutHasItem(const char* itemName);
    void reconnectProxies(UCustomViewSettings* settings);

    // "MenuSelect": the layout at the "Tag" index.
    int32_t notify(FMessage& message) override;

    UValue* findValue(const char* name) override;
    using CmObject::destroyAndDelete;
    void destroyAndDelete() override { releaseReference(); }
    void retain() override { (void)addReference(); }
    void releaseController() override { (void)releaseReference(); }
    CmObject* getOwner() override { return this; }

private:
    UCustomViewSettings* createSettings(const char* name);
    static void connectVisibilityProxy(UValueProxy& proxy, const char* name, UCustomViewSettings* settings);

    std::string m_name;
    CmLinkedList m_layouts;
    UValueContainer m_values;
    UExtCustomView* m_view = nullptr;
    IController* m_controller = nullptr;   // retained
};

// The custom view of a panel with layouts; it owns the layouts object. UI thread.
class UExtCustomView : public UCustomView {
    CM_DECLARE_CLASS(UExtCustomView, UCustomView)
public:
    // Takes over the caller's reference to the layouts (may be null).
    UExtCustomView(UCustomViewLayouts* layouts, IController* controller, const URect& frame);
    UExtCustomView(const UExtCustomView&) = delete;
    // Stores the current layout's name.
    ~UExtCustomView() override;

    UCustomViewLayouts* getLayouts() const { return m_layouts; }

    // "ContextMenu": the "Layout" menu first, then the custom view's own.
    int32_t notify(FMessage& message) override;

private:
    UCustomViewLayouts* m_layouts;
};
