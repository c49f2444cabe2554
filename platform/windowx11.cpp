#include "platform/windowx11.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

// The few X11 and XShape types and constants we use, declared here: Xlib's headers define macros
// (None, Bool, Display ...) that must not reach the rest of a unity batch. They are part of the
// stable X11 ABI.
using XDisplay = void;
using XWindow = unsigned long;
using XPixmap = unsigned long;
using XBool = int;
struct XRectangle {
    short x, y;
    unsigned short width, height;
};
constexpr int ShapeSet = 0;
constexpr int ShapeBounding = 0;
constexpr int ShapeInput = 2;
constexpr int Unsorted = 0;
constexpr XPixmap kNoPixmap = 0;

// The calls we make, looked up once. Linking would tie every program of the tree to X11; the
// headless ones never need it.
struct X11Calls {
    XWindow (*createSimpleWindow)(XDisplay*, XWindow, int, int, unsigned, unsigned, unsigned, unsigned long,
                                  unsigned long) = nullptr;
    int (*mapWindow)(XDisplay*, XWindow) = nullptr;
    int (*destroyWindow)(XDisplay*, XWindow) = nullptr;
    int (*moveResizeWindow)(XDisplay*, XWindow, int, int, unsigned, unsigned) = nullptr;
    int (*flush)(XDisplay*) = nullptr;
    void (*shapeCombineRectangles)(XDisplay*, XWindow, int, int, int, XRectangle*, int, int, int) = nullptr;
    void (*shapeCombineMask)(XDisplay*, XWindow, int, int, int, XPixmap, int) = nullptr;
    XBool (*shapeQueryExtension)(XDisplay*, int*, int*) = nullptr;
    std::string error;
};

template <typename F>
bool x11LookUp(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

const X11Calls& x11Api()
{
    static X11Calls loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        void* xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11 || !xext) {
            loaded.error = "the X11 libraries (libX11, libXext) are not installed";
            return;
        }
        const bool all = x11LookUp(x11, "XCreateSimpleWindow", loaded.createSimpleWindow) &&
                         x11LookUp(x11, "XMapWindow", loaded.mapWindow) &&
                         x11LookUp(x11, "XDestroyWindow", loaded.destroyWindow) &&
                         x11LookUp(x11, "XMoveResizeWindow", loaded.moveResizeWindow) && x11LookUp(x11, "XFlush", loaded.flush) &&
                         x11LookUp(xext, "XShapeCombineRectangles", loaded.shapeCombineRectangles) &&
                         x11LookUp(xext, "XShapeCombineMask", loaded.shapeCombineMask) &&
                         x11LookUp(xext, "XShapeQueryExtension", loaded.shapeQueryExtension);
        if (!all)
            loaded.error = "the X11 libraries lack a call we need";
        // The libraries stay loaded for the life of the process.
    });
    return loaded;
}

bool x11Ready(const Display::X11Handles& handles, std::string& error)
{
    if (!handles.connection || handles.window == 0) {
        error = "the window has no X11 window";
        return false;
    }
    if (!x11Api().error.empty()) {
        error = x11Api().error;
        return false;
    }
    return true;
}

XRectangle toXRectangle(const Rect& rect)
{
    const auto side = [](int32_t v) { return uint16_t(std::clamp<int32_t>(v, 0, 0xffff)); };
    const auto position = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -0x8000, 0x7fff)); };
    return {position(rect.x), position(rect.y), side(rect.width), side(rect.height)};
}

bool applyX11Shape(void* connection, unsigned long window, const std::vector<Rect>& rects)
{
    XDisplay* dpy = static_cast<XDisplay*>(connection);
    int event = 0;
    int error = 0;
    if (!x11Api().shapeQueryExtension(dpy, &event, &error))
        return false;
    if (rects.empty()) {
        x11Api().shapeCombineMask(dpy, window, ShapeBounding, 0, 0, kNoPixmap, ShapeSet);
        x11Api().shapeCombineMask(dpy, window, ShapeInput, 0, 0, kNoPixmap, ShapeSet);
    } else {
        std::vector<XRectangle> xRects;
        xRects.reserve(rects.size());
        for (const Rect& rect : rects)
            xRects.push_back(toXRectangle(rect));
        for (int kind : {ShapeBounding, ShapeInput})
            x11Api().shapeCombineRectangles(dpy, window, kind, 0, 0, xRects.data(), int(xRects.size()), ShapeSet, Unsorted);
    }
    x11Api().flush(dpy);
    return true;
}

} // namespace

std::vector<Rect> shapeFromColorKey(const Surface& image, Color key)
{
    std::vector<Rect> rects;
    std::vector<size_t> previousRow;   // indices into rects of the row above's runs
    for (int32_t y = 0; y < image.height(); ++y) {
        std::vector<size_t> row;
        int32_t x = 0;
        while (x < image.width()) {
            if (image.pixel(x, y) == key) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < image.width() && image.pixel(x, y) != key)
                ++x;
            // The same run in the row above grows down instead of adding a rectangle.
            bool merged = false;
            for (size_t index : previousRow) {
                Rect& above = rects[index];
                if (above.x == start && above.width == x - start && above.bottom() == y) {
                    ++above.height;
                    row.push_back(index);
                    merged = true;
                    break;
                }
            }
            if (!merged) {
                rects.push_back({start, y, x - start, 1});
                row.push_back(rects.size() - 1);
            }
        }
        previousRow = std::move(row);
    }
    return rects;
}

bool setWindowShape(Display& display, WindowId window, const std::vector<Rect>& rects, std::string& error)
{
    const Display::X11Handles handles = display.x11Handles(window);
    if (!x11Ready(handles, error))
        return false;
    if (!applyX11Shape(handles.connection, handles.window, rects)) {
        error = "the X server has no shape extension";
        return false;
    }
    return true;
}

bool setColorKey(Display& display, WindowId window, Color key, std::string& error)
{
    const Surface* image = display.backBuffer(window);
    if (!image) {
        error = "no such window";
        return false;
    }
    std::vector<Rect> rects = shapeFromColorKey(*image, key);
    // A window all in the key colour would get the whole window back from an empty list; a
    // zero-sized rectangle cuts it away instead.
    if (rects.empty())
        rects.push_back({0, 0, 0, 0});
    return setWindowShape(display, window, rects, error);
}

ChildWindow::~ChildWindow()
{
    if (m_window != 0) {
        XDisplay* dpy = static_cast<XDisplay*>(m_connection);
        x11Api().destroyWindow(dpy, m_window);
        x11Api().flush(dpy);
    }
}

std::unique_ptr<ChildWindow> ChildWindow::create(Display& display, WindowId parent, Rect rect, std::string& error)
{
    const Display::X11Handles handles = display.x11Handles(parent);
    if (!x11Ready(handles, error))
        return nullptr;
    std::unique_ptr<ChildWindow> child(new ChildWindow());
    child->m_connection = handles.connection;
    child->m_rect = {rect.x, rect.y, std::clamp<int32_t>(rect.width, 1, Surface::kMaxSurfaceSide),
                     std::clamp<int32_t>(rect.height, 1, Surface::kMaxSurfaceSide)};
    XDisplay* dpy = static_cast<XDisplay*>(handles.connection);
    child->m_window = x11Api().createSimpleWindow(dpy, handles.window, child->m_rect.x, child->m_rect.y,
                                               unsigned(child->m_rect.width), unsigned(child->m_rect.height), 0, 0, 0);
    if (child->m_window == 0) {
        error = "cannot create the child window";
        return nullptr;
    }
    x11Api().mapWindow(dpy, child->m_window);
    x11Api().flush(dpy);
    return child;
}

bool ChildWindow::setRect(Rect rect)
{
    m_rect = {rect.x, rect.y, std::clamp<int32_t>(rect.width, 1, Surface::kMaxSurfaceSide),
              std::clamp<int32_t>(rect.height, 1, Surface::kMaxSurfaceSide)};
    XDisplay* dpy = static_cast<XDisplay*>(m_connection);
    x11Api().moveResizeWindow(dpy, m_window, m_rect.x, m_rect.y, unsigned(m_rect.width), unsigned(m_rect.height));
    x11Api().flush(dpy);
    return true;
}

bool ChildWindow::setVisibleRects(const std::vector<Rect>& rects)
{
    return applyX11Shape(m_connection, m_window, rects);
}

} // namespace platform
