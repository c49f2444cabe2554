#pragma once

#include <cstdint>
#include <string>

#include "foundation/graphics/urect.h"
#include "ui/control/utextdisplay.h"

class UMenu;
class UMenuValue;

// The pop-up menu control: a text display showing the current choice of its value, with an arrow
// button beside it; a click pops up every choice below the field and the chosen one becomes the
// value. Three kinds of value: a menu value (its own menu; the state a tag or a leaf index), any
// integer value (a menu made for the pop-up, one item per integer of the range), and, in list
// mode, a pop-up list of the choices instead of a menu. Keys and the wheel step through the
// choices. Program-level pop-ups derive from it.
//
// The control and its window keep themselves alive while a pop-up is open: a choice may close the
// window. UI thread.
class UOptionMenu : public UTextDisplay {
    CM_DECLARE_CLASS(UOptionMenu, UTextDisplay)
public:
    // Display flags beyond the text display's.
    enum OptionFlags : uint32_t {
        kNoArrow = 0x8000,          // no arrow area: the content keeps the full width
        kFixedText = 0x20000,       // shows the menu's title; no check marks, keys, wheel or fitting
        kRefreshItems = 0x40000,    // the menu asks its items' targets before it pops up
        kMenuFlag4 = 0x80000,       // the menu gets its item flag 0x4
        kListMode = 0x100000,       // a pop-up list instead of a menu
        kButtonLook = 0x200000,     // the whole frame is the button; label font; arrow inside
        kInvisible = 0x400000,      // draws nothing and takes no redraws
        kEmptyAtMinimum = 0x800000, // only the background while the value is at its minimum
    };
    static constexpr int32_t kArrowWidth = 12;
    static constexpr int32_t kLedArrowWidth = 7;
    // A range wider than this opens nothing: one item per integer would not be a usable menu.
    static constexpr int64_t kMaxGeneratedChoices = 10000;

    UOptionMenu();
    // Binds a new menu value over the menu (tag mode: the state is the chosen item's tag; else its
    // leaf index).
    UOptionMenu(const URect& frame, uint32_t displayFlags, UMenu* menu, const char* title, int32_t fieldWidth,
                bool tagMode);
    UOptionMenu(const URect& frame, uint32_t displayFlags, UValue* value, const char* title, int32_t fieldWidth);
    UOptionMenu(const UOptionMenu& other);
    UOptionMenu& operator=(const UOptionMenu&) = delete;

    // --- the option menu's own operations
    // The menu of the bound menu value, or null.
    virtual UMenu* getMenu() const;
    // Binds a new menu value over the menu (index mode), taking over the old value's target and tag.
    virtual void setMenu(UMenu* menu);

    // The bound value, or the value a proxy stands for, when it is a menu value; else null.
    UMenuValue* getMenuValue() const;
    // In list mode: the list's offset from the lower-left corner (left, top) and its size.
    const URect& getListRect() const { return m_listRect; }
    void setListRect(const URect& rect) { m_listRect = rect; }
    // Takes the keyboard focus when opened through openPopup, and opens with Space.
    void setFocusOnOpen(bool on) { m_focusOnOpen = on; }
    bool isPressed() const { return m_pressed; }
    // Not in the button look; only for an enabled value.
    bool openPopup(platform::Point point);

    // Pops up the choices of a value at a screen point: a menu value's menu, else one item per
    // integer of the range (tagged with the integer). The current choice is checked unless
    // `noMark`. A choice sets the value inside an edit gesture; the answer is the chosen leaf
    // index (menu values in tag mode) or the value set, -1 when nothing was chosen.
    static int32_t popupValueMenu(platform::Point screen, UValue* value, bool menuFlag4, bool noMark);
    // Lets menu switches open their value's choices through popupValueMenu.
    static void installSwitchMenus();

    // --- view and control operations
    int32_t notify(FMessage& message) override;
    void draw(UDrawPort& port, const platform::Rect& update) override;
    void drawBefore(UDrawPort& port, const URect& rect) override;
    bool updateRect(const URect& rect) override;
    bool onMouseDown(platform::Point point) override;
    bool onMouseMove(platform::Point point) override;
    bool updateCursor(platform::Point point) override;
    bool onMouseLeave(platform::Point point) override;
    bool keyDown(const UKey& key) override;
    void resizeSubviews(const URect& oldBounds) override;
    void sizeToFit(int32_t rightMargin, int32_t bottomMargin) override;
    void updateBounds() override;
    void getText(std::string& text) const override;
    UFont getDrawFont() const override;
    bool isInteractive() const override { return true; }

private:
    void finishConstruction();
    bool has(uint32_t flag) const { return (getDisplayFlags() & flag) != 0; }
    int32_t arrowWidth() const { return isLed() ? kLedArrowWidth : kArrowWidth; }
    void showPressed(bool pressed);
    void popupMenuOfValue(UMenuValue& menuValue, platform::Point screen);
    void popupList(UMenuValue* menuValue, platform::Point screen);
    void popupTemporaryMenu(platform::Point screen);
    void drawArrowButton(UDrawPort& port, const URect& rect);
    // Steps the value once in a direction: true down.
    void stepValue(bool down);

    URect m_listRect;
    bool m_focusOnOpen = false;
    bool m_pressed = false;
};
