#pragma once

#include <cstdint>
#include <string>

#include "foundation/graphics/ubrush.h"
#include "ui/view/uview.h"

class IController;
class UWindow;

// The view a window's content, a panel or an editor section is built on. Besides being a view it
// carries a controller that receives its messages, an optional own scheme, the name under which its
// window mode is remembered (the settings set of that name, "State"), a help topic, a background
// brush and size limits for its windows. It can leave its parent and live in a window of its own
// (window modes 1 document window, 2 floating panel, 3 pop-up window, 5 dialog; 4 asks the stored
// mode) and come back (mode 0); it is never in two windows. A mode outside 0 to 5 keeps the view
// where it is. UI thread.
//
// Ownership: the owner that placed the view keeps its reference; a window the view moves into holds
// one more while the view is its content. The window goes (released at the next idle step) when the
// view comes back.
class UBaseView : public UView {
    CM_DECLARE_CLASS(UBaseView, UView)
public:
    enum WindowMode : int32_t {
        kInParent = 0,
        kDocumentWindow = 1,
        kPanel = 2,
        kPopupWindow = 3,
        kStoredMode = 4,
        kDialog = 5,
    };
    enum BaseFlags : uint32_t { kPositionSet = 0x1, kBackgroundSet = 0x2, kFocusControllerOnClick = 0x4 };
    static constexpr int32_t kAlwaysOnTopTag = 111000;

    // Size limits (80, 20, 10000, 10000).
    UBaseView(const URect& frame, uint32_t style, const char* title);
    // For subclasses that set themselves up afterwards: empty rectangles.
    UBaseView() = default;
    UBaseView(const UBaseView& other);
    ~UBaseView() override;

    // Asks the window the view lies in to close; false without one or when it refused.
    virtual bool closeWindow();
    virtual void setHelpTopic(const char* topic);
    const std::string& getHelpTopic() const { return m_helpTopic; }
    const std::string& getTemplateName() const { return m_templateName; }
    void setTemplateName(const char* name) { m_templateName = name ? name : ""; }
    const std::string& getName() const { return m_name; }
    void setName(const char* name) { m_name = name ? name : ""; }

    // Retained. A plain UBaseView without a name takes the class name of the controller's owner.
    void setController(IController* controller);
    IController* getController() const { return m_controller; }
    // Retained; null: the parent's.
    void setScheme(UScheme* scheme);
    UScheme& getScheme() const override;

    int32_t getWindowMode() const { return m_windowMode; }
    void setWindowModeValue(int32_t mode) { m_windowMode = mode; }
    uint32_t getModeFlags() const { return m_modeFlags; }
    uint32_t getBaseFlags() const { return m_baseFlags; }
    // The style its windows are made with.
    uint32_t getStyle() const { return m_style; }
    void setStyle(uint32_t style) { m_style = style; }
    // Answers the window involved: the new one, or null for mode 0 and refused modes.
    UWindow* setWindowMode(int32_t mode, bool centre, bool show);
    // Stores "State" unless one exists and overwrite is false; answers whether it stored.
    bool setStoredWindowMode(int32_t mode, bool overwrite);
    // The stored "State"; `fallback` when there is none.
    int32_t getStoredWindowMode(int32_t fallback) const;

    // The window whose first subview this view is; null otherwise.
    UWindow* getOwnWindow() const;
    // The window the view lies in; null for none.
    UWindow* getContainingWindow() const;
    void activateOwnWindow();

    void setTitle(const char* title) override;
    bool show();
    bool hide();

    // Positions of panels count from the document area's client origin.
    void setWindowPosition(platform::Point position);
    platform::Point getWindowPosition() const;
    void setWindowSize(platform::Point size);
    platform::Point getWindowSize() const;
    // Minimum width, minimum height, maximum width, maximum height.
    void setSizeLimits(const URect& limits);
    const URect& getSizeLimits() const { return m_sizeLimits; }
    void setMaximizedFrame(const URect& frame);
    const URect& getMaximizedFrame() const { return m_maximizedFrame; }
    void setBackgroundBrush(const UBrush& brush);
    const UBrush& getBackgroundBrush() const { return m_background; }
    void setFocusControllerOnClick() { m_baseFlags |= kFocusControllerOnClick; }
    // With a controller and a click making it the focus controller: it becomes the window's focus
    // controller (true).
    bool activateController() override;

    bool setSubviewFrame(UView* subview, const URect& frame, bool redraw) override;
    bool onMouseDown(platform::Point point) override;
    // Hands the help topic and the template's window object to the window.
    void attached(UView* to) override;
    void removed(UView* from) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    int32_t notify(FMessage& message) override;

private:
    void takeClassNameAsName();
    // Whether the controller is the containing window's or belongs to this view.
    bool controllerIsOwn() const;
    int32_t passToController(FMessage& message);
    UWindow* createWindow(int32_t mode, const URect& rect);
    void comeBack();

    uint32_t m_style = 0;
    int32_t m_windowMode = kInParent;
    uint32_t m_modeFlags = 0;
    std::string m_name;
    std::string m_helpTopic;
    IController* m_controller = nullptr;   // retained
    std::string m_templateName;
    URect m_maximizedFrame;
    URect m_sizeLimits;
    UBrush m_background;
    uint32_t m_baseFlags = 0;
    UScheme* m_scheme = nullptr;           // retained
};
