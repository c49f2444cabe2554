#include "platform/display.h"

#include <SDL.h>
// Without the X11 part: Xlib's macros (None, Bool, Display ...) must not reach our code, which a
// unity batch shares. The X11 handles are read from the union's plain bytes instead.
#undef SDL_VIDEO_DRIVER_X11
#include <SDL_syswm.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "platform/clipboard.h"
#include "platform/keys.h"
#include "platform/windowx11.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

namespace {

// SDL keeps one video subsystem per process.
std::atomic<bool> s_sdlOpen{false};

struct SdlWindow : Display::NativeWindow {
    SDL_Window* window = nullptr;
    ~SdlWindow() override
    {
        if (window)
            SDL_DestroyWindow(window);
    }
};

bool nonEmpty(const char* text)
{
    return text && text[0] != 0;
}

SDL_Window* sdlWindow(const Display::NativeWindow* native)
{
    return native ? static_cast<const SdlWindow*>(native)->window : nullptr;
}

uint32_t modifiersOf(uint16_t sdlMods)
{
    uint32_t mods = 0;
    if (sdlMods & KMOD_SHIFT)
        mods |= kModShift;
    if (sdlMods & KMOD_ALT)
        mods |= kModAlt;
    if (sdlMods & KMOD_CTRL)
        mods |= kModCtrl;
    if (sdlMods & KMOD_GUI)
        mods |= kModMeta;
    return mods;
}

// The layout's character of a key; SDL marks keys that type none with bit 30.
int32_t keySymOf(SDL_Keycode code)
{
    return (code & SDLK_SCANCODE_MASK) == 0 && code > 0 ? int32_t(code) : 0;
}

MouseButton buttonOf(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_X1: return MouseButton::X1;
    case SDL_BUTTON_X2: return MouseButton::X2;
    default: return MouseButton::None;
    }
}

struct SdlCursor : Cursor::Native {
    SDL_Cursor* cursor = nullptr;
    ~SdlCursor() override
    {
        if (cursor)
            SDL_FreeCursor(cursor);
    }
};

SDL_SystemCursor sdlSystemCursor(SystemCursor shape)
{
    switch (shape) {
    case SystemCursor::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursor::No: return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::Help: return SDL_SYSTEM_CURSOR_ARROW;   // SDL has no help shape
    case SystemCursor::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursor::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::Arrow:
    case SystemCursor::ArrowAlt: break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

// The system clipboard: text through SDL; the other formats are ours alone and count only while
// the system still holds the text we put there with them.
class SdlClipboard : public ClipboardBackend {
public:
    bool clear() override
    {
        m_formats.clear();
        m_ownText.clear();
        return SDL_SetClipboardText("") == 0;
    }
    bool setData(const std::string& format, const std::string& bytes) override
    {
        if (format == kClipboardText) {
            if (!ownsClipboard())
                m_formats.clear();
            if (SDL_SetClipboardText(bytes.c_str()) != 0)
                return false;
            m_ownText = bytes;
            return true;
        }
        if (!ownsClipboard()) {
            m_formats.clear();
            m_ownText.clear();
            (void)SDL_SetClipboardText("");
        }
        m_formats[format] = bytes;
        return true;
    }
    bool getData(const std::string& format, std::string& bytes) override
    {
        if (format == kClipboardText) {
            if (!SDL_HasClipboardText())
                return false;
            char* text = SDL_GetClipboardText();
            if (!text)
                return false;
            bytes = text;
            SDL_free(text);
            return true;
        }
        if (!ownsClipboard())
            return false;
        auto it = m_formats.find(format);
        if (it == m_formats.end())
            return false;
        bytes = it->second;
        return true;
    }
    bool hasData(const std::string& format) override
    {
        if (format == kClipboardText)
            return SDL_HasClipboardText() == SDL_TRUE;
        return ownsClipboard() && m_formats.count(format) != 0;
    }

private:
    bool ownsClipboard() const
    {
        char* text = SDL_GetClipboardText();
        const bool same = text && m_ownText == text;
        SDL_free(text);
        return same;
    }
    std::map<std::string, std::string> m_formats;
    std::string m_ownText;
};

uint32_t buttonsOf(uint32_t sdlState)
{
    uint32_t held = 0;
    for (uint8_t b = SDL_BUTTON_LEFT; b <= SDL_BUTTON_X2; ++b)
        if (sdlState & SDL_BUTTON(b))
            held |= 1u << (uint32_t(buttonOf(b)) - 1);
    return held;
}

class SdlDisplay : public Display {
public:
    SdlDisplay() : Display(systemClock(), false), m_uiThread(std::this_thread::get_id()) {}

    ~SdlDisplay() override
    {
        if (m_clipboardInstalled)
            setClipboardBackend(nullptr);
        if (m_screenSaverOff)
            SDL_EnableScreenSaver();
        SDL_SetCursor(SDL_GetDefaultCursor());
        m_systemCursors.clear();
        destroyAllWindows();
        if (m_initialised)
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
        s_sdlOpen.store(false);
    }

    bool open(std::string& error)
    {
        // A close box asks the window, never the whole program; SIGTERM and SIGINT still become
        // SDL_QUIT through SDL's own handlers.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // Present the window's own pixels: SDL would otherwise probe OpenGL for a faster path and
        // might scale or convert them.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // SDL would fall back to drawing off screen; without a display server there is no display.
        const bool chosen = nonEmpty(std::getenv("SDL_VIDEODRIVER"));
        if (!chosen) {
            if (nonEmpty(std::getenv("DISPLAY")))
                SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
            else if (nonEmpty(std::getenv("WAYLAND_DISPLAY")))
                SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
            else {
                error = "cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY is set";
                return false;
            }
        }
        int failed = 0;
        {
#if defined(__SANITIZE_ADDRESS__)
            // The session bus and input-method libraries that SDL loads here keep a few blocks
            // for the life of the process; the leak checker must keep reporting ours.
            __lsan::ScopedDisabler disabler;
#endif
            failed = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
        if (failed != 0) {
            error = std::string("cannot open the display: ") + SDL_GetError();
            return false;
        }
        m_initialised = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!chosen && (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0))) {
            error = std::string("cannot open the display: no display server (SDL chose ") +
                    (driver ? driver : "nothing") + ")";
            return false;
        }
        m_wakeEvent = SDL_RegisterEvents(1);
        if (m_wakeEvent == uint32_t(-1)) {
            error = "cannot open the display: no user event left";
            return false;
        }
        setClipboardBackend(&m_clipboard);
        m_clipboardInstalled = true;
        return true;
    }

protected:
    bool nativeCreate(WindowId id, WindowRecord& window) override
    {
        uint32_t flags = SDL_WINDOW_HIDDEN;
        const WindowKind kind = window.options.kind;
        const bool borderless = kind == WindowKind::Popup || kind == WindowKind::Tooltip || kind == WindowKind::FullScreen;
        if (window.options.resizable && !borderless)
            flags |= SDL_WINDOW_RESIZABLE;
        if (borderless)
            flags |= SDL_WINDOW_BORDERLESS;
        if (skipsTaskbar(kind))
            flags |= SDL_WINDOW_SKIP_TASKBAR;
        if (kind == WindowKind::Popup)
            flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP;
        if (kind == WindowKind::Tooltip)
            flags |= SDL_WINDOW_TOOLTIP | SDL_WINDOW_ALWAYS_ON_TOP;
        if (kind == WindowKind::Panel)
            flags |= SDL_WINDOW_UTILITY;
        if (kind == WindowKind::FullScreen)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (window.options.topmost)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        SDL_Window* sdl = SDL_CreateWindow(window.title.c_str(), window.rect.x, window.rect.y, window.rect.width,
                                           window.rect.height, flags);
        if (!sdl) {
            setLastError(std::string("cannot create a window: ") + SDL_GetError());
            return false;
        }
        auto native = std::make_unique<SdlWindow>();
        native->window = sdl;
        if (window.options.opacity < 1.0f)
            (void)SDL_SetWindowOpacity(sdl, window.options.opacity);
        // Owned windows are transient for their owner, which keeps them above it.
        if (window.options.owner != 0) {
            if (const WindowRecord* owner = record(window.options.owner))
                (void)SDL_SetWindowModalFor(sdl, sdlWindow(owner->native.get()));
        }
        window.native = std::move(native);
        m_ids[SDL_GetWindowID(sdl)] = id;
        return true;
    }

    void nativeDestroy(WindowId, WindowRecord& window) override
    {
        if (SDL_Window* sdl = sdlWindow(window.native.get()))
            m_ids.erase(SDL_GetWindowID(sdl));
    }

    void nativeSetRect(WindowRecord& window) override
    {
        SDL_Window* sdl = sdlWindow(window.native.get());
        SDL_SetWindowPosition(sdl, window.rect.x, window.rect.y);
        SDL_SetWindowSize(sdl, window.rect.width, window.rect.height);
    }

    void nativeShow(WindowRecord& window, ShowState state) override
    {
        SDL_Window* sdl = sdlWindow(window.native.get());
        switch (state) {
        case ShowState::Hidden:
            SDL_HideWindow(sdl);
            break;
        case ShowState::Normal:
            showWithoutFocus(sdl, pendingActivation() == ShowActivation::NoActivate);
            if (window.state == ShowState::Minimized || window.state == ShowState::Maximized)
                SDL_RestoreWindow(sdl);
            break;
        case ShowState::Minimized:
            SDL_MinimizeWindow(sdl);
            break;
        case ShowState::Maximized: {
            // Without a window manager (Xvfb) nobody would maximise the window: fill the screen
            // it is on ourselves, and let a window manager, when there is one, do it its way.
            const int index = SDL_GetWindowDisplayIndex(sdl);
            SDL_Rect usable;
            if (index >= 0 && SDL_GetDisplayUsableBounds(index, &usable) == 0) {
                SDL_SetWindowPosition(sdl, usable.x, usable.y);
                SDL_SetWindowSize(sdl, usable.w, usable.h);
            }
            SDL_ShowWindow(sdl);
            SDL_MaximizeWindow(sdl);
            break;
        }
        }
        // The window manager answers with its own placement; keep what SDL knows now, the
        // events bring the rest.
        readRect(sdl, window.rect);
    }

    static void showWithoutFocus(SDL_Window* sdl, bool noActivation)
    {
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, noActivation ? "1" : "0");
        SDL_ShowWindow(sdl);
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
    }

    void nativeSetLimits(WindowRecord& window) override
    {
        SDL_Window* sdl = sdlWindow(window.native.get());
        SDL_SetWindowMinimumSize(sdl, std::max(window.minimum.width, 1), std::max(window.minimum.height, 1));
        SDL_SetWindowMaximumSize(sdl, window.maximum.width > 0 ? window.maximum.width : Surface::kMaxSurfaceSide,
                                 window.maximum.height > 0 ? window.maximum.height : Surface::kMaxSurfaceSide);
    }

    void nativeSetTopmost(WindowRecord& window) override
    {
        SDL_SetWindowAlwaysOnTop(sdlWindow(window.native.get()), window.options.topmost ? SDL_TRUE : SDL_FALSE);
    }

    void nativeSetShape(WindowId id, WindowRecord& window) override
    {
        std::vector<Rect> rects;
        if (window.shape) {
            rects = window.shape->rects();
            // An empty list would give the whole window back; a zero-sized rectangle cuts all away.
            if (rects.empty())
                rects.push_back({0, 0, 0, 0});
        }
        std::string error;
        if (!platform::setWindowShape(*this, id, rects, error))
            setLastError(error);
    }

    void nativeSetOpacity(WindowRecord& window) override
    {
        (void)SDL_SetWindowOpacity(sdlWindow(window.native.get()), window.options.opacity);
    }

    void nativeSetCapture(WindowRecord* window) override { (void)SDL_CaptureMouse(window ? SDL_TRUE : SDL_FALSE); }

    void nativeWarpMouse(Point screen) override { (void)SDL_WarpMouseGlobal(screen.x, screen.y); }
    bool nativeWarpMouseWhileFocused(Point screen) override
    {
        // Other window systems do not let a program move the pointer, nor should we while
        // another program has the user's attention.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "x11") != 0 || !SDL_GetKeyboardFocus())
            return false;
        return SDL_WarpMouseGlobal(screen.x, screen.y) == 0;
    }
    void nativeSetTextInputArea(WindowRecord&, const Rect& area) override
    {
        SDL_Rect rect{area.x, area.y, area.width, area.height};
        SDL_SetTextInputRect(&rect);
    }

    uint32_t nativeMouseButtons() const override { return buttonsOf(SDL_GetGlobalMouseState(nullptr, nullptr)); }

    std::vector<Monitor> nativeMonitors() const override
    {
        std::vector<Monitor> monitors;
        const int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(i, &bounds) != 0)
                continue;
            SDL_Rect usable = bounds;
            (void)SDL_GetDisplayUsableBounds(i, &usable);
            // SDL numbers the primary display 0.
            monitors.push_back({{bounds.x, bounds.y, bounds.w, bounds.h}, {usable.x, usable.y, usable.w, usable.h}, i == 0});
        }
        return monitors;
    }

    SDL_Cursor* systemCursor(SystemCursor shape)
    {
        auto& slot = m_systemCursors[shape];
        if (!slot) {
            slot = std::make_unique<SdlCursor>();
            slot->cursor = SDL_CreateSystemCursor(sdlSystemCursor(shape));
        }
        return slot->cursor;
    }

    void nativeSetCursor(const Cursor* cursor, bool shown, bool busy) override
    {
        SDL_Cursor* sdl = nullptr;
        if (busy)
            sdl = systemCursor(SystemCursor::Wait);
        else if (!cursor)
            sdl = systemCursor(SystemCursor::Arrow);
        else if (cursor->isSystem())
            sdl = systemCursor(cursor->shape());
        else {
            if (!cursor->native()) {
                auto made = std::make_unique<SdlCursor>();
                made->cursor = SDL_CreateCursor(cursor->sdlData().data(), cursor->sdlMask().data(), cursor->width(),
                                                cursor->height(), cursor->hotSpot().x, cursor->hotSpot().y);
                cursor->setNative(std::move(made));
            }
            sdl = static_cast<SdlCursor*>(cursor->native())->cursor;
        }
        if (sdl)
            SDL_SetCursor(sdl);
        (void)SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    }

    X11Handles nativeX11Handles(const WindowRecord& window) const override
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_Window* sdl = sdlWindow(window.native.get());
        if (!sdl || SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
            return {};
        // SDL's x11 member: a Display pointer, then the Window (an unsigned long).
        X11Handles handles;
        static_assert(sizeof(info.info.dummy) >= sizeof(void*) + sizeof(unsigned long));
        std::memcpy(&handles.connection, info.info.dummy, sizeof(void*));
        std::memcpy(&handles.window, info.info.dummy + sizeof(void*), sizeof(unsigned long));
        return handles;
    }

    void nativeInhibitScreenSaver(bool inhibit) override
    {
        m_screenSaverOff = inhibit;
        if (inhibit)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }

    void nativeSetTitle(WindowRecord& window) override
    {
        SDL_SetWindowTitle(sdlWindow(window.native.get()), window.title.c_str());
    }

    void nativeSetIcon(WindowRecord& window) override
    {
        SDL_Window* sdl = sdlWindow(window.native.get());
        if (!sdl || window.icon.isEmpty())
            return;
        // SDL wants straight alpha; our surfaces keep it premultiplied.
        Surface straight(window.icon.width(), window.icon.height());
        for (int32_t y = 0; y < straight.height(); ++y)
            for (int32_t x = 0; x < straight.width(); ++x)
                straight.row(y)[x] = unpremultiplied(window.icon.row(y)[x]);
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(straight.data(), straight.width(), straight.height(),
                                                                  32, straight.width() * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!picture)
            return;
        SDL_SetWindowIcon(sdl, picture);   // SDL copies the pixels
        SDL_FreeSurface(picture);
    }

    void nativeRaise(WindowId, WindowRecord& window) override
    {
        SDL_RaiseWindow(sdlWindow(window.native.get()));
    }

    bool nativePresent(WindowRecord& window, const Rect& rect) override
    {
        SDL_Window* sdl = sdlWindow(window.native.get());
        SDL_Surface* surface = SDL_GetWindowSurface(sdl);
        if (!surface) {
            setLastError(std::string("cannot draw the window: ") + SDL_GetError());
            return false;
        }
        // The window's surface may still have its old size when a resize is on its way.
        const Rect part = rect.intersected({0, 0, surface->w, surface->h});
        if (part.isEmpty())
            return true;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return false;
        const Surface& buffer = window.backBuffer;
        const int bpp = surface->format->BytesPerPixel;
        const int rc = SDL_ConvertPixels(part.width, part.height, SDL_PIXELFORMAT_ARGB8888,
                                         buffer.row(part.y) + part.x, buffer.stride() * 4, surface->format->format,
                                         static_cast<uint8_t*>(surface->pixels) + part.y * surface->pitch + part.x * bpp,
                                         surface->pitch);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        if (rc != 0) {
            setLastError(std::string("cannot draw the window: ") + SDL_GetError());
            return false;
        }
        const SDL_Rect area{part.x, part.y, part.width, part.height};
        return SDL_UpdateWindowSurfaceRects(sdl, &area, 1) == 0;
    }

    bool nativeScroll(WindowRecord& window, const Rect& rect, int32_t dx, int32_t dy) override
    {
        SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow(window.native.get()));
        // A surface of another size is still on its way to the new one: no pixels to move.
        if (!surface || surface->w != window.backBuffer.width() || surface->h != window.backBuffer.height())
            return false;
        const Rect target = Rect{rect.x + dx, rect.y + dy, rect.width, rect.height}.intersected(rect);
        if (target.isEmpty())
            return false;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return false;
        const int bpp = surface->format->BytesPerPixel;
        auto* pixels = static_cast<uint8_t*>(surface->pixels);
        const auto moveRow = [&](int32_t y) {
            std::memmove(pixels + ptrdiff_t(y) * surface->pitch + ptrdiff_t(target.x) * bpp,
                         pixels + ptrdiff_t(y - dy) * surface->pitch + ptrdiff_t(target.x - dx) * bpp,
                         size_t(target.width) * size_t(bpp));
        };
        if (dy > 0)
            for (int32_t y = target.bottom() - 1; y >= target.y; --y)
                moveRow(y);
        else
            for (int32_t y = target.y; y < target.bottom(); ++y)
                moveRow(y);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        const SDL_Rect area{target.x, target.y, target.width, target.height};
        return SDL_UpdateWindowSurfaceRects(sdlWindow(window.native.get()), &area, 1) == 0;
    }

    std::vector<Rect> nativeScreens() const override
    {
        std::vector<Rect> screens;
        const int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect r;
            if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0)
                screens.push_back({r.x, r.y, r.w, r.h});
        }
        return screens;
    }

    Point nativeMousePosition() const override
    {
        int x = 0;
        int y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        return {x, y};
    }

    uint32_t nativeModifiers() const override { return modifiersOf(uint16_t(SDL_GetModState())); }

    WindowId nativeFocusedWindow() const override
    {
        SDL_Window* focus = SDL_GetKeyboardFocus();
        return focus ? idOf(SDL_GetWindowID(focus)) : 0;
    }

    void pumpNative() override
    {
        SDL_Event sdl;
        while (SDL_PollEvent(&sdl) != 0)
            translate(sdl);
    }

    void waitNative(int32_t timeoutMs) override
    {
        if (timeoutMs < 0)
            (void)SDL_WaitEvent(nullptr);
        else
            (void)SDL_WaitEventTimeout(nullptr, timeoutMs);
    }

    void wakeBackend() override
    {
        // The UI thread queues only while it is not waiting; others push one SDL event to end
        // the wait, not one per call.
        if (std::this_thread::get_id() == m_uiThread || m_wakePending.exchange(true))
            return;
        SDL_Event wake{};
        wake.type = m_wakeEvent;
        if (SDL_PushEvent(&wake) != 1)
            m_wakePending.store(false);
    }

private:
    static void readRect(SDL_Window* sdl, Rect& rect)
    {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(sdl, &x, &y);
        SDL_GetWindowSize(sdl, &w, &h);
        rect = {x, y, w, h};
    }

    WindowId idOf(uint32_t sdlId) const
    {
        auto it = m_ids.find(sdlId);
        return it == m_ids.end() ? 0 : it->second;
    }

    DisplayEvent make(EventType type, WindowId window)
    {
        DisplayEvent event;
        event.type = type;
        event.window = window;
        event.time = clock().nanoseconds();
        return event;
    }

    void queueWindowEvent(EventType type, WindowId id)
    {
        DisplayEvent event = make(type, id);
        if (WindowRecord* w = record(id))
            event.rect = w->rect;
        queueEvent(event);
    }

    void fillMouse(DisplayEvent& event, int32_t x, int32_t y)
    {
        event.mouse.position = {x, y};
        const Rect r = windowRect(event.window);
        event.mouse.screen = {r.x + x, r.y + y};
        event.mouse.modifiers = modifiersOf(uint16_t(SDL_GetModState()));
        event.mouse.buttons = buttonsOf(SDL_GetMouseState(nullptr, nullptr));
    }

    void translateWindowEvent(const SDL_WindowEvent& we)
    {
        const WindowId id = idOf(we.windowID);
        WindowRecord* w = record(id);
        if (!w)
            return;
        SDL_Window* sdl = sdlWindow(w->native.get());
        switch (we.event) {
        case SDL_WINDOWEVENT_SHOWN:
            queueWindowEvent(EventType::WindowShown, id);
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            queueWindowEvent(EventType::WindowHidden, id);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            invalidateAll(id);
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            Rect rect;
            readRect(sdl, rect);
            const bool resized = rect.width != w->rect.width || rect.height != w->rect.height;
            const bool moved = rect.x != w->rect.x || rect.y != w->rect.y;
            noteWindowRect(id, rect);
            if (moved)
                queueWindowEvent(EventType::WindowMoved, id);
            if (resized)
                queueWindowEvent(EventType::WindowResized, id);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            noteShowState(id, ShowState::Minimized);
            queueWindowEvent(EventType::WindowMinimized, id);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            noteShowState(id, ShowState::Maximized);
            queueWindowEvent(EventType::WindowMaximized, id);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            noteShowState(id, ShowState::Normal);
            queueWindowEvent(EventType::WindowRestored, id);
            invalidateAll(id);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            queueWindowEvent(EventType::FocusGained, id);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            queueWindowEvent(EventType::FocusLost, id);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            queueWindowEvent(EventType::MouseLeave, id);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            queueWindowEvent(EventType::CloseRequest, id);
            break;
        default:
            break;
        }
    }

    void translate(const SDL_Event& sdl)
    {
        if (sdl.type == m_wakeEvent) {
            m_wakePending.store(false);
            return;
        }
        switch (sdl.type) {
        case SDL_QUIT:
            queueEvent(make(EventType::ShutdownQuery, 0));
            break;
        case SDL_DISPLAYEVENT:
            queueEvent(make(EventType::DisplayChanged, 0));
            break;
        case SDL_WINDOWEVENT:
            translateWindowEvent(sdl.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            DisplayEvent event = make(sdl.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp,
                               idOf(sdl.key.windowID));
            event.key.keySym = keySymOf(sdl.key.keysym.sym);
            event.key.scancode = int32_t(sdl.key.keysym.scancode);
            event.key.modifiers = modifiersOf(sdl.key.keysym.mod);
            event.key.repeat = sdl.key.repeat != 0;
            event.key.numLock = (sdl.key.keysym.mod & KMOD_NUM) != 0;
            // The character a press types arrives as the text event right behind it; it stays
            // queued for those who read text events.
            SDL_Event next;
            if (sdl.type == SDL_KEYDOWN && SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                next.type == SDL_TEXTINPUT && next.text.windowID == sdl.key.windowID) {
                std::memcpy(event.text, next.text.text, std::min(sizeof(event.text), sizeof(next.text.text)));
                event.text[sizeof(event.text) - 1] = 0;
            }
            // queueEvent makes the record from the scancode and the text.
            queueEvent(event);
            break;
        }
        case SDL_TEXTINPUT: {
            DisplayEvent event = make(EventType::TextInput, idOf(sdl.text.windowID));
            static_assert(sizeof(event.text) >= sizeof(sdl.text.text));
            std::memcpy(event.text, sdl.text.text, sizeof(sdl.text.text));
            event.text[sizeof(event.text) - 1] = 0;
            queueEvent(event);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            DisplayEvent event = make(sdl.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp,
                               idOf(sdl.button.windowID));
            fillMouse(event, sdl.button.x, sdl.button.y);
            event.mouse.button = buttonOf(sdl.button.button);
            queueEvent(event);
            break;
        }
        case SDL_MOUSEMOTION: {
            DisplayEvent event = make(EventType::MouseMove, idOf(sdl.motion.windowID));
            fillMouse(event, sdl.motion.x, sdl.motion.y);
            queueEvent(event);
            break;
        }
        case SDL_DROPBEGIN:
            m_dropping = true;
            m_drop = {};
            m_dropWindow = idOf(sdl.drop.windowID);
            break;
        case SDL_DROPFILE:
        case SDL_DROPTEXT: {
            if (sdl.drop.file) {
                std::string item(sdl.drop.file);
                SDL_free(sdl.drop.file);
                if (sdl.type == SDL_DROPFILE)
                    m_drop.files.push_back(std::move(item));
                else {
                    m_drop.text = std::move(item);
                    m_drop.hasText = true;
                }
            }
            if (!m_dropping) {   // a system without begin and complete: each item is a drop
                m_dropWindow = idOf(sdl.drop.windowID);
                queueDroppedItems();
            }
            break;
        }
        case SDL_DROPCOMPLETE:
            m_dropping = false;
            queueDroppedItems();
            break;
        case SDL_MOUSEWHEEL: {
            DisplayEvent event = make(EventType::MouseWheel, idOf(sdl.wheel.windowID));
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            fillMouse(event, x, y);
            const int32_t sign = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            event.mouse.wheelX = sign * sdl.wheel.x;
            event.mouse.wheelY = sign * sdl.wheel.y;
            event.mouse.wheelDeltaX = sign * int32_t(std::lround(double(sdl.wheel.preciseX) * 120.0));
            event.mouse.wheelDeltaY = sign * int32_t(std::lround(double(sdl.wheel.preciseY) * 120.0));
            queueEvent(event);
            break;
        }
        default:
            break;
        }
    }

    void queueDroppedItems()
    {
        if (m_drop.files.empty() && !m_drop.hasText)
            return;
        int x = 0, y = 0;
        (void)SDL_GetGlobalMouseState(&x, &y);
        queueDrop(m_dropWindow, {x, y}, std::move(m_drop));
        m_drop = {};
    }

    const std::thread::id m_uiThread;
    bool m_initialised = false;
    bool m_dropping = false;          // between the system's drop begin and complete
    DropData m_drop;
    WindowId m_dropWindow = 0;
    uint32_t m_wakeEvent = 0;
    std::atomic<bool> m_wakePending{false};
    std::unordered_map<uint32_t, WindowId> m_ids;   // SDL's window id to ours
    std::map<SystemCursor, std::unique_ptr<SdlCursor>> m_systemCursors;
    SdlClipboard m_clipboard;
    bool m_clipboardInstalled = false;
    bool m_screenSaverOff = false;
};

} // namespace

std::unique_ptr<Display> openSdlDisplay(std::string& error)
{
    if (s_sdlOpen.exchange(true)) {
        error = "the display is open already";
        return nullptr;
    }
    auto display = std::make_unique<SdlDisplay>();
    if (!display->open(error))
        return nullptr;   // the destructor lets a later open try again
    return display;
}

} // namespace platform
