#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/draw.h"
#include "platform/events.h"

class UMdiClient;
class UWindow;

// The program's top-level windows in five planes: 0 popup windows, 1 modal windows, 2 panels,
// 3 full-screen windows, 4 document windows and dialogs. The front window of a plane is its first.
// Holds no references: windows leave their plane before they go. UI thread.
class UDesktop {
public:
    UDesktop();
    ~UDesktop();
    UDesktop(const UDesktop&) = delete;
    UDesktop& operator=(const UDesktop&) = delete;

    enum Plane : int32_t { kPopup = 0, kModal = 1, kPanel = 2, kFullScreen = 3, kDocument = 4, kPlaneCount = 5 };

    // At the front of the plane; a window already in some plane moves.
    void add(UWindow* window, int32_t plane);
    bool remove(UWindow* window);
    // To the end of its plane; false when it is in none.
    bool sendToBack(UWindow* window);
    // The plane of the window, -1 when it is in none.
    int32_t planeOf(const UWindow* window) const;
    UWindow* front(int32_t plane) const;
    const std::vector<UWindow*>& windows(int32_t plane) const;
    // The window of the native window, or of a window it owns, in any plane; null for none.
    UWindow* findNative(platform::WindowId native) const;
    bool isEmpty() const;

    // Asks every window to close, front planes first; false as soon as one refuses (those closed
    // stay closed).
    bool closeAll();

    // The frame's client area that holds the document windows in start mode 0: made on first use
    // once the window system has its frame; null in other start modes or without a frame.
    UMdiClient* mdiClient();
    UMdiClient* existingMdiClient() const { return m_mdi.get(); }
    // The window system hands the frame's events and painting to the client area.
    bool handleFrameEvent(const platform::DisplayEvent& event);
    void drawFrameClient(platform::Surface& frame, int32_t stripHeight);

private:
    std::unique_ptr<UMdiClient> m_mdi;
    std::array<std::vector<UWindow*>, kPlaneCount> m_planes;
};
