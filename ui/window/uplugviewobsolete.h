#pragma once

#include <cstdint>
#include <memory>

#include "foundation/component/iplugview.h"
#include "foundation/object/cmobject.h"
#include "ui/view/uview.h"

namespace platform {
class ChildWindow;
}

class UWindow;

// A framework view that shows a plug-in view of the older plug-in interface: the plug-in draws into
// a native child window at the view's place, gets idle time, wheel, keys, focus and sizes, and asks
// for another size through the view's frame part; the window then grows by the same amount.
// A copy refers to the same plug-in view with a reference of its own and starts detached.
// UI thread.
class UPlugViewObsolete : public UView {
    CM_DECLARE_CLASS(UPlugViewObsolete, UView)
public:
    UPlugViewObsolete() = default;
    // Takes over the caller's reference to the plug-in view.
    UPlugViewObsolete(const platform::Rect& frame, const char* title, Orvantide::IPlugViewObsolete* plugView);
    UPlugViewObsolete(const UPlugViewObsolete& other);
    UPlugViewObsolete& operator=(const UPlugViewObsolete&) = delete;
    ~UPlugViewObsolete() override;

    // The frame identifier answers the frame part (with a reference).
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    Orvantide::IPlugViewObsolete* plugView() const { return m_plugView; }
    Orvantide::IPlugFrameObsolete* frameInterface() { return &m_framePart; }
    bool isAttached() const { return m_attached; }
    // The X11 window the plug-in draws into; 0 while detached or on displays without one.
    unsigned long childWindowHandle() const;

    // The view's window shows it: child window, plug-in attached, idle calls.
    void attached(UWindow& window);
    void removed();

    // "Idle" calls the plug-in's idle; "Wheel" with "Distance" is handled when the plug-in takes it.
    int32_t notify(FMessage& message) override;
    bool keyDown(const UKey& key) override;
    bool keyUp(const UKey& key) override;
    void focusGained() override;
    void focusLost() override;
    // Ignored while a size change the plug-in asked for runs.
    using UView::setFrame;
    bool setFrame(const URect& frame, bool redraw) override;
    void resizeSubviews(const URect& oldBounds) override;

    // The plug-in's request through the frame part. False unless it is this view's plug-in, a size
    // is given and no resize runs; sizes below 1 pixel are refused (invalid argument); the window's
    // size limits and the screen bound the rest, and a plug-in that got less learns its size.
    Orvantide::tresult resizeView(Orvantide::IPlugViewObsolete* view, Orvantide::ViewRect* size);
    // What the child window's events do: its new size is asked for as the plug-in's; a click
    // gives the view the keyboard focus.
    void childWindowSized(int32_t width, int32_t height);
    void childWindowClicked();

private:
    class FramePart : public Orvantide::IPlugFrameObsolete {
    public:
        explicit FramePart(UPlugViewObsolete& owner) : m_owner(owner) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
        uint32_t addRef() override { return m_owner.addRef(); }
        uint32_t release() override { return m_owner.release(); }
        Orvantide::tresult resizeView(Orvantide::IPlugViewObsolete* view, Orvantide::ViewRect* size) override
        {
            return m_owner.resizeView(view, size);
        }

    private:
        UPlugViewObsolete& m_owner;
    };

    UWindow* window() const;
    // The extended interface of the plug-in, without a reference; null when it has none.
    Orvantide::IPlugViewObsoleteExt* extended() const;
    void placeChildWindow();

    FramePart m_framePart{*this};
    Orvantide::IPlugViewObsolete* m_plugView = nullptr;
    bool m_resizing = false;
    bool m_attached = false;
    std::unique_ptr<platform::ChildWindow> m_child;
};

// One of the program's views offered as a plug-in view of the older interface, to a caller that
// embeds it in a native window of its own. A copy holds its own references to the same view and
// frame object and starts detached. UI thread.
class UHostPlugViewObsolete : public CmObject {
    CM_DECLARE_CLASS(UHostPlugViewObsolete, CmObject)
public:
    // Takes a reference to the view.
    explicit UHostPlugViewObsolete(UView* view = nullptr);
    UHostPlugViewObsolete(const UHostPlugViewObsolete& other);
    UHostPlugViewObsolete& operator=(const UHostPlugViewObsolete&) = delete;
    ~UHostPlugViewObsolete() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    Orvantide::IPlugViewObsoleteExt* plugView() { return &m_part; }
    // The UHostPlugViewObsolete behind a plug-in view, or null when it is not one of ours.
    static UHostPlugViewObsolete* fromPlugView(Orvantide::FUnknown* view);
    // Hands the view and its reference over; the wrapper forgets it.
    UView* takeView();
    UView* view() const { return m_view; }
    UWindow* hostWindow() const { return m_window.get(); }
    Orvantide::IPlugFrameObsolete* frame() const { return m_frame; }

private:
    class Part : public Orvantide::IPlugViewObsoleteExt {
    public:
        explicit Part(UHostPlugViewObsolete& owner) : m_owner(owner) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override
        {
            return m_owner.queryInterface(iid, obj);
        }
        uint32_t addRef() override { return m_owner.addRef(); }
        uint32_t release() override { return m_owner.release(); }
        Orvantide::tresult attached(void* parent) override;
        Orvantide::tresult removed() override;
        Orvantide::tresult idle() override { return Orvantide::kResultOk; }
        Orvantide::tresult onWheel(float) override { return Orvantide::kResultOk; }
        Orvantide::tresult onKeyDown(char character, int32_t keyIndex, int32_t modifiers) override;
        Orvantide::tresult onSize(Orvantide::ViewRect* newSize) override;
        Orvantide::tresult onFocus(bool state) override;
        Orvantide::tresult getSize(Orvantide::ViewRect* size) override;
        Orvantide::tresult setFrame(Orvantide::IPlugFrameObsolete* frame) override;
        Orvantide::tresult onKeyUp(char character, int32_t keyIndex, int32_t modifiers) override;

    private:
        UHostPlugViewObsolete& m_owner;
    };
    friend class Part;

    Part m_part{*this};
    UView* m_view = nullptr;
    std::unique_ptr<UWindow> m_window;   // null while detached
    Orvantide::IPlugFrameObsolete* m_frame = nullptr;
};

// A framework view for a plug-in view of the older interface: a UHostPlugViewObsolete gives back its
// own view; any other gets a UPlugViewObsolete of the size it reports. Takes over the caller's
// reference; null for null.
UView* wrapPlugView(Orvantide::IPlugViewObsolete* view);
