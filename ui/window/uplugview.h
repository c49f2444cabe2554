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

// A framework view that shows a plug-in's view: the plug-in draws into the view's place in its
// window and gets size, focus, wheel and key events. It offers the plug-in the host frame, through
// which the plug-in asks for a new size; the window grows or shrinks by the same amount within its
// size limits. UI thread.
class UPlugView : public UView {
    CM_DECLARE_CLASS(UPlugView, UView)
public:
    UPlugView() = default;
    // Takes over the caller's reference to the plug-in view.
    UPlugView(const platform::Rect& frame, const char* title, Orvantide::IPlugView* plugView);
    ~UPlugView() override;

    Orvantide::IPlugView* plugView() const { return m_plugView; }
    Orvantide::IPlugFrame* hostFrame() { return &m_hostFrame; }
    bool isAttached() const { return m_parent != nullptr; }

    // The view's window shows it: the plug-in is attached to the window's native window.
    void attached(UWindow& window);
    // The view leaves its window: the plug-in is detached.
    void removed();

    void setFrame(const platform::Rect& frame) override;
    // The X11 window the plug-in draws into (0 on displays without one): placed at the view in
    // its window and cut to the part that windows in front leave visible.
    unsigned long childWindowHandle() const;
    void updateChildWindow();
    // Every attached view's child window follows its window (moves, stacking, show states).
    static void updateChildWindows();
    // "Wheel" with "Distance": handled when the plug-in takes it.
    int32_t notify(FMessage& message) override;
    bool keyDown(const UKey& key) override;
    bool keyUp(const UKey& key) override;
    void focusChanged(bool gained);
    // A click into the plug-in's window: the view takes the keyboard focus.
    void clicked();

    // The plug-in's request. Sizes below 1 are refused (invalid argument); the window's size
    // limits bound the rest.
    Orvantide::tresult requestViewResize(Orvantide::IPlugView* view, Orvantide::ViewRect* size);

private:
    class HostFrame : public Orvantide::IPlugFrame {
    public:
        explicit HostFrame(UPlugView& owner) : m_owner(owner) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
        uint32_t addRef() override { return m_owner.addRef(); }
        uint32_t release() override { return m_owner.release(); }
        Orvantide::tresult requestViewResize(Orvantide::IPlugView* view, Orvantide::ViewRect* size) override
        {
            return m_owner.requestViewResize(view, size);
        }

    private:
        UPlugView& m_owner;
    };

    UWindow* window() const;

    HostFrame m_hostFrame{*this};
    Orvantide::IPlugView* m_plugView = nullptr;
    void* m_parent = nullptr;   // the native parent the plug-in is attached to; null while detached
    std::unique_ptr<platform::ChildWindow> m_child;
    bool m_resizing = false;
};

// One of the program's views offered as a plug-in view to someone who supplies the parent window.
class UHostPlugView : public CmObject {
    CM_DECLARE_CLASS(UHostPlugView, CmObject)
public:
    // Takes a reference to the view.
    explicit UHostPlugView(UView* view = nullptr);
    ~UHostPlugView() override;

    Orvantide::IPlugView* plugView() { return &m_part; }
    // The UHostPlugView behind a plug-in view, or null when it is not one of ours.
    static UHostPlugView* fromPlugView(Orvantide::IPlugView* view);
    // Hands the view and its reference over; the host plug-in view forgets it.
    UView* takeView();
    UWindow* hostWindow() const { return m_window.get(); }

private:
    class Part : public Orvantide::IPlugView {
    public:
        explicit Part(UHostPlugView& owner) : m_owner(owner) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
        uint32_t addRef() override { return m_owner.addRef(); }
        uint32_t release() override { return m_owner.release(); }
        Orvantide::tresult checkPlatformType(const char* type) override;
        Orvantide::tresult attachToParent(void* parent, const char* type) override;
        Orvantide::tresult detachFromParent() override;
        Orvantide::tresult wheelTurned(float distance) override;
        Orvantide::tresult keyPressed(char16_t character, int16_t keyCode, int16_t modifiers) override;
        Orvantide::tresult keyReleased(char16_t character, int16_t keyCode, int16_t modifiers) override;
        Orvantide::tresult getViewSize(Orvantide::ViewRect* size) override;
        Orvantide::tresult viewSizeChanged(Orvantide::ViewRect* newSize) override;
        Orvantide::tresult focusChanged(bool state) override;
        Orvantide::tresult setHostFrame(Orvantide::IPlugFrame* frame) override;
        Orvantide::tresult canResizeView() override { return Orvantide::kResultFalse; }
        Orvantide::tresult checkViewSize(Orvantide::ViewRect*) override { return Orvantide::kResultFalse; }

    private:
        UHostPlugView& m_owner;
    };
    friend class Part;

    Part m_part{*this};
    UView* m_view = nullptr;
    std::unique_ptr<UWindow> m_window;   // the child window inside the parent; null while detached
    Orvantide::IPtr<Orvantide::IPlugFrame> m_hostFrame;
};

// A framework view for any plug-in view: a UHostPlugView gives back its own view, a plug-in that
// cannot use this system's windows gives null. Takes over the caller's reference.
UView* wrapPlugView(Orvantide::IPlugView* view);
