#pragma once

#include <cstdint>

#include "ui/control/ucontrol.h"

class GAction;
class UBitmap;

// What every clickable switch shares: a style word (kind and options below), the click and
// Return-key state machines that write the bound value, hover highlighting with rollover, the
// keyboard-focus mark and an optional command action. Drawing belongs to the kinds.
//
// A gesture runs whole inside onMouseDown, polling buttons and mouse through the window system's
// tracking steps; waits (the Return key's 130 ms, repeats) pass in tracking steps on its clock, so
// the pressed look gets painted. A switch made without a value gets a plain two-state value of its
// own. UI thread only.
class USwitchBase : public UControl {
    CM_DECLARE_CLASS(USwitchBase, UControl)
public:
    // Kinds (the low byte of the style word).
    static constexpr int32_t kMomentary = 0; // or stepping over a range wider than 0..1
    static constexpr int32_t kToggle = 1;
    static constexpr int32_t kSetOn = 2;
    static constexpr int32_t kSetOff = 3;
    static constexpr int32_t kMomentaryQuiet = 4; // the release is not announced to the target
    static constexpr int32_t kMenu = 5;
    static constexpr int32_t kCommandMenu = 6;
    static constexpr int32_t kRepeat = 7;
    static constexpr int32_t kMultiState = 8;
    static constexpr int32_t kMouseDownMessage = 9;
    // Options of the style word.
    static constexpr uint32_t kKindMask = 0xff;
    static constexpr uint32_t kActOnMouseDown = 0x100;
    static constexpr uint32_t kNoTextWhileDisabled = 0x200;
    static constexpr uint32_t kRollover = 0x400;
    static constexpr uint32_t kFlat = 0x800;
    static constexpr uint32_t kNeedsModifier = 0x1000;
    static constexpr uint32_t kPassClickOn = 0x2000;
    static constexpr uint32_t kAlphaHitTest = 0x4000;
    static constexpr uint32_t kDispatchOnChange = 0x10000;
    static constexpr uint32_t kPressedWhileOn = 0x20000;
    // The view flag that shows the switch pressed.
    static constexpr uint32_t kPressedFlag = UView::kActive;

    // Timing of the gestures, in milliseconds of the window system's clock.
    static constexpr int32_t kReturnHoldMs = 130;
    static constexpr int32_t kRepeatDelayMs = 650;
    static constexpr int32_t kRepeatPeriodMs = 50;

    USwitchBase();
    // The bitmap is shared (a reference added); null for none.
    USwitchBase(const URect& frame, UBitmap* bitmap, uint32_t style);
    USwitchBase(const URect& frame, UValue* value, UBitmap* bitmap, uint32_t style);
    USwitchBase(const USwitchBase& other);
    USwitchBase& operator=(const USwitchBase&) = delete;
    ~USwitchBase() override;

    // --- the switch's own operations
    // Replaces the style word without redrawing.
    virtual void setStyle(uint32_t style) { m_style = style; }
    virtual uint32_t getStyle() const { return m_style; }
    // Shares the new bitmap, releases the old, invalidates the whole view.
    virtual void setBitmap(UBitmap* bitmap);
    // Makes the action, or renames the one there is.
    virtual void setAction(const char* category, const char* name);

    UBitmap* getBitmap() const { return m_bitmap; }
    GAction* getAction() const { return m_action; }
    int32_t getKind() const { return static_cast<int32_t>(m_style & kKindMask); }
    bool isPressed() const { return (getFlags() & kPressedFlag) != 0; }
    // Within the frames of a state: 1 pressed (or shown pressed while on, as the style and kind
    // say), 2 hovered with rollover, else 0.
    int32_t currentSubframe() const;

    // --- view operations
    bool onMouseDown(platform::Point point) override;
    // Only Return, and only as the kinds say; any other key is not taken.
    bool keyDown(const UKey& key) override;
    bool onMouseEnter(platform::Point point) override;
    bool onMouseLeave(platform::Point point) override;
    bool onMouseMove(platform::Point point) override;
    // The dotted mark while focused and enabled; without the focus nothing (each paint starts
    // afresh, and focus changes redraw the switch).
    void drawFocus(UDrawPort& port, bool hasFocus) override;
    void focusGained() override { redrawSwitch(); }
    void focusLost() override { redrawSwitch(); }
    // Dispatches the action on every change when the style asks for it, then the control's handling.
    void update(CmObject* sender, int32_t message) override;

    // What a menu switch (kinds 5 and 6) shows: the value's choices at a screen point; a choice is
    // set on the value inside an edit gesture and sent. True when an entry was chosen. Installed
    // with the menus; without it a menu switch chooses nothing.
    using ValueMenuHook = bool (*)(UValue* value, Orvantide::Point screen, bool checkCurrent);
    static void setValueMenuHook(ValueMenuHook hook) { s_valueMenuHook = hook; }

protected:
    void setPressed(bool pressed);
    // Redraws the whole switch now (only invalidates when it draws deferred).
    void redrawSwitch() { redrawControl(); }
    // Tells a target that offers IModifierHandler the modifier keys of the click.
    void notifyModifierHandler();
    // "Switch Mouse Down" ("Tag", "Control") to an enabled value's target; true when it answers.
    bool sendSwitchMouseDown();
    // Event 4 (turning on) or 5 (off) to the UI event collection.
    void reportUIEvent(int32_t event);
    // Tracking steps until no button is held (or the window system stops tracking).
    static void waitWhileHeld();
    // Tracking steps until the clock has moved ms on from `since`.
    static void waitUntil(int64_t since, int32_t ms);
    // Whether the mouse now lies inside the view.
    bool mouseInside() const;

private:
    bool runKind(bool gestures, bool tracked, int64_t pressTime);
    void stepOrMomentary(bool gestures, bool tracked, int64_t pressTime);

    static inline ValueMenuHook s_valueMenuHook = nullptr;
    uint32_t m_style = 0;
    UBitmap* m_bitmap = nullptr; // one reference
    GAction* m_action = nullptr; // owned (one reference)
};
