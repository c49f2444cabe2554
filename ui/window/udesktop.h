#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/graphics/upoint.h"
#include "foundation/object/funknown.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/events.h"
#include "ui/window/uwindow.h"

class CmObject;
class FMessage;
class GModel;
class IController;
class UMdiClient;
class UDesktop;
class UScreen;
class UValue;

// What components may ask of the desktop: made through the host classes by kHostClassId (which
// answers the running window system's desktop), and answered by its query for iid and
// kHostClassId. References count nothing: the service lives as long as its desktop. UI thread.
class IDesktopService : public Orvantide::FUnknown {
public:
    // The value of the control under the mouse in a new proxy that follows it (the caller owns the
    // reference); null when no control is there.
    virtual UValue* getValueUnderMouse() = 0;
    // The front document or dialog window, the front panel; null for none.
    virtual UWindow* getFrontDocumentWindow() = 0;
    virtual UWindow* getFrontPanel() = 0;
    // As getValueUnderMouse, plus the control's name for the user. 1 when there is no control
    // (value null, text empty), 0 when there is one.
    virtual int32_t describeControlUnderMouse(UValue*& value, std::string& text) = 0;

    static const Orvantide::TUID iid;          // 50D9A9D9 A5904D19 A15F7CC8 69D6FCF0
    static const Orvantide::TUID kHostClassId; // 207C074C 532441C3 8979A6F7 6DA5024D
};

// The program's top-level windows in five planes: 0 popup windows, 1 modal windows, 2 panels,
// 3 full-screen windows, 4 document windows and dialogs. The front window of a plane is its first;
// document windows inside the frame follow the stacking of the frame's MDI layer. The desktop
// finds windows (by native window, controller, class or model), broadcasts messages, answers
// questions about the monitors and offers components the desktop service. Holds no references:
// windows leave their plane before they go. The window system's desktop is the one its controller
// holds; copies (clones) are windows of the same frame and monitor count with empty planes. UI thread.
class UDesktop : public UWindow {
    CM_DECLARE_CLASS(UDesktop, UWindow)
public:
    UDesktop();
    // The window part and the monitor count; no planes, no MDI client, nothing asked of the
    // display, and the window system keeps its own desktop.
    UDesktop(const UDesktop& other);
    ~UDesktop() override;
    UDesktop& operator=(const UDesktop&) = delete;

    enum Plane : int32_t { kPopup = 0, kModal = 1, kPanel = 2, kFullScreen = 3, kDocument = 4, kPlaneCount = 5 };
    // Monitors past this many are not looked at.
    static constexpr int32_t kMaxMonitors = 16;

    // At the front of the plane; a window already in some plane moves.
    void add(UWindow* window, int32_t plane);
    bool remove(UWindow* window);
    // To the front or the end of its plane; false (and nothing changes) when it is in none.
    bool bringToFront(UView* window) override;
    bool sendToBack(UView* window) override;
    // The plane of the window, -1 when it is in none.
    int32_t planeOf(const UWindow* window) const;
    UWindow* front(int32_t plane) const;
    UWindow* getFrontWindow(int32_t plane) const { return front(plane); }
    // Front first. The document plane is put in the MDI layer's stacking order first.
    const std::vector<UWindow*>& windows(int32_t plane) const;
    // The window of the native window, or of a window it owns, in any plane; null for none.
    UWindow* findNative(platform::WindowId native) const;
    bool isEmpty() const;
    int32_t countWindows() const;

    // --- finders: planes 0 to 4, each front to back; the first match or null
    UWindow* findWindow(const std::function<bool(UWindow*)>& predicate) const;
    UWindow* findWindowByHandle(platform::WindowId native) const { return findNative(native); }
    UWindow* findWindowByController(const IController* controller) const;
    // The window whose name is the given one (null asks for the empty name).
    UWindow* findWindowByName(const char* name) const;
    // The window of exactly that name which, when a model is given, also answers 1 to
    // "ModelCompare" with the object "Model".
    UWindow* findWindowForModel(const char* name, GModel* model) const;
    // Without a model: the first window of the class. With one: the first window of the class
    // (any window when no class is given) that answers 1 to "ModelCompare" with the object "Model".
    UWindow* findWindowByModel(const char* className, GModel* model) const;
    // The same with the object "Models" (a list of models).
    UWindow* findWindowForModels(const char* className, CmObject* models) const;
    // The window under a screen point: the display's window there, and for the frame, the document
    // window that the MDI layer finds at the point; null for none or a window not ours.
    UWindow* findWindowAt(platform::Point screen) const;

    // --- collectors, in the finders' order
    void collectWindows(const char* className, std::vector<UWindow*>& list) const;
    void collectWindowsForModel(const char* className, std::vector<UWindow*>& list, GModel* model) const;
    void collectWindowsForModels(const char* className, std::vector<UWindow*>& list, CmObject* models) const;
    // Windows whose controller has an owner object (of the class, when one is given).
    void collectControlledWindows(const char* className, std::vector<UWindow*>& list) const;

    // Closes windows of the class (at most 1000); true when at least one closed.
    bool closeWindowsOfClass(const char* className);
    // Asks every window to close, front planes first; false as soon as one refuses (those closed
    // stay closed).
    bool closeAll();
    // Passed to every window still in its plane (windows closing meanwhile are skipped); answers 1.
    int32_t notify(FMessage& message) override;
    // Asks every window in the planes (their views of the class, deep or not).
    void collectViews(const char* className, std::vector<UView*>& found, bool deep) const override;
    // The desktop itself is never closed: closing the program closes its windows (closeAll).
    bool close() override { return false; }
    void performClose() override {}
    // Panels hide while the application is inactive; a panel that follows an owner shows again
    // only when that owner is the window system's current window.
    void setPanelsShown(bool shown);

    // --- monitors (asked of the display each time; none when there is no window system)
    int32_t monitorCount() const;
    // With one monitor its full rectangle; with several all of them united (the origin may be
    // negative); empty with none.
    platform::Rect getScreenRect() const;
    // The frame window's client rectangle at (0, 0); the screen rectangle without a frame.
    platform::Rect getFrameClientRect() const;
    // The frame's client rectangle, with several monitors cut to the primary one's rectangle
    // unless nothing would be left.
    platform::Rect getDialogArea() const;
    // Centred in the frame's client rectangle (one monitor) or in the primary monitor (several).
    void centerInDialogArea(platform::Rect& rect) const;
    // 0 when none is flagged primary.
    int32_t getPrimaryMonitorIndex() const;
    // The monitor's work area or full rectangle; the screen rectangle (and false) when there is no
    // such monitor.
    bool getMonitorRect(int32_t index, platform::Rect& rect, bool workArea) const;
    // 0 with one monitor and where no monitor holds the point.
    int32_t getMonitorIndexAt(platform::Point point) const;
    // The first monitor holding the point, inset on all sides; false when none does.
    bool getMonitorRectAt(platform::Point point, platform::Rect& rect, int32_t inset) const;
    // The display's monitors as the desktop sees them (at most kMaxMonitors).
    std::vector<platform::Display::Monitor> monitors() const;
    // As found by the last monitor question (a copy keeps its source's).
    int32_t lastMonitorCount() const { return m_monitorCount; }

    // --- the desktop service
    IDesktopService& service() { return m_service; }
    // The control under a screen point: the window there, the views under the point topmost
    // first, the first that describes a control wins. False (outputs untouched) for none.
    bool describeControlAt(platform::Point screen, UValue*& value, std::string& name) const;
    // The same at the mouse position.
    bool describeControlUnderMouse(UValue*& value, std::string& name) const;

    // The display changed: the desktop's frame (the screen at 0, 0) and the shared off-screen
    // surface follow the new desktop size.
    void displayChanged();
    // The frame becomes the screen rectangle's size at 0, 0.
    void updateFrame();
    // A key was pressed: shown tool tips go.
    void keyPressed();

    // The desktop's drawing object: a screen device that draws nothing, since drawing over the
    // whole display would paint over other programs; screen-wide feedback uses the overlay.
    // The caller owns the reference.
    UScreen* createScreen();

    // The frame's client area that holds the document windows in start mode 0: made on first use
    // once the window system has its frame; null in other start modes or without a frame.
    UMdiClient* mdiClient();
    UMdiClient* existingMdiClient() const { return m_mdi.get(); }
    // The window system hands the frame's events and painting to the client area.
    bool handleFrameEvent(const platform::DisplayEvent& event);
    void drawFrameClient(platform::Surface& frame, int32_t stripHeight);

    // Invalidates every open window outside the modal plane (the transport's time displays
    // redraw this way when their format changes). Installed by the library's start-up record.
    static void redrawTimeDisplays();
    static void installTimeDisplayRedraw();

private:
    class Service final : public IDesktopService {
    public:
        explicit Service(UDesktop& desktop) : m_desktop(desktop) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID queried, void** obj) override;
        uint32_t addRef() override { return 1; }
        uint32_t release() override { return 1; }
        UValue* getValueUnderMouse() override;
        UWindow* getFrontDocumentWindow() override;
        UWindow* getFrontPanel() override;
        int32_t describeControlUnderMouse(UValue*& value, std::string& text) override;

    private:
        UDesktop& m_desktop;
    };

    void followMdiStacking() const;
    bool modelMatches(UWindow* window, const char* className, const char* argName, CmObject* model) const;

    Service m_service{*this};
    mutable int32_t m_monitorCount = 0;
    std::unique_ptr<UMdiClient> m_mdi;
    // Mutable: reading the document plane puts it in the layer's stacking order.
    mutable std::array<std::vector<UWindow*>, kPlaneCount> m_planes;
};

// Integer point helpers used with the monitor questions.
namespace upoint {
// Half-open containment.
bool pointInRect(const Orvantide::Point& point, const platform::Rect& rect);
double distanceTo(const Orvantide::Point& from, const Orvantide::Point& to);
// The direction from `from` to `to` in radians (atan2: right 0, down pi/2, the full circle).
double angleTo(const Orvantide::Point& from, const Orvantide::Point& to);
// The point projected onto the direction, truncated; a zero direction divides by 1.
Orvantide::Point projectOnto(const Orvantide::Point& point, const Orvantide::Point& direction);
double length(const Orvantide::Point& point);
} // namespace upoint
