#pragma once

#include <cstdint>

class FPath;
class UDragPack;

// What the desktop asks of the application for files dropped outside every window. The
// application installs it. UI thread.
class IDesktopFileOpener {
public:
    virtual ~IDesktopFileOpener() = default;
    virtual bool canOpen(const FPath& path) = 0;
    // True when the file opened.
    virtual bool open(const FPath& path) = 0;
    // Brings the frame window to the front before files open.
    virtual void bringFrameToFront() {}
};

// The desktop as a drop target, outside all windows: it takes part in every drag, accepts one that
// holds a path the application can open, and on a drop opens each path. UI thread.
class UDesktopDropTarget {
public:
    static void setOpener(IDesktopFileOpener* opener) { s_opener = opener; }
    static IDesktopFileOpener* opener() { return s_opener; }

    bool dragEnter(UDragPack& pack) { (void)pack; return true; }
    bool dragOver(UDragPack& pack);
    void dragLeave(UDragPack& pack) { (void)pack; }
    // 2 (copied) when at least one file opened, else 0.
    int32_t drop(UDragPack& pack);

private:
    static inline IDesktopFileOpener* s_opener = nullptr;
};
