#include "ui/window/udraghost.h"

#include <algorithm>
#include <array>

#include "foundation/graphics/upen.h"
#include "foundation/stream/fmemorystream.h"
#include "ui/draw/ubuiltinpictures.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/udrawportonscreen.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/uwindow.h"

namespace {

// Scheme items of the text feedback: brush "listselect", pen "listselecttext", font "smalllabel".
constexpr int32_t kTextFeedbackFill = 30;
constexpr int32_t kTextFeedbackFrame = 31;
constexpr int32_t kTextFeedbackFont = 2;

UWindowDragHost* windowSystemHost()
{
    static UWindowDragHost s_host;
    return UController::instance() ? &s_host : nullptr;
}

UCursor* dragCursor(int32_t cursor)
{
    static std::array<UCursor*, 3> s_cursors{};   // kept for the run, as the cursor cache keeps its own
    const int32_t index = cursor - UDragHost::kCopy;
    if (index < 0 || index >= 3)
        return nullptr;
    if (!s_cursors[static_cast<size_t>(index)]) {
        static constexpr int32_t kPictures[3] = {UBuiltinPictures::kDragCopyCursor, UBuiltinPictures::kDragMoveCursor,
                                                 UBuiltinPictures::kDragNoDropCursor};
        const std::vector<uint8_t> file = UBuiltinPictures::cursorFile(kPictures[index]);
        auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
        if (!file.empty() && stream->write(file.data(), static_cast<int64_t>(file.size())) == static_cast<int64_t>(file.size())) {
            stream->rewind();
            s_cursors[static_cast<size_t>(index)] = UCursor::fromStream(*stream);
        }
    }
    return s_cursors[static_cast<size_t>(index)];
}

} // namespace

UDragHost* UDragHost::installed()
{
    return s_host ? s_host : windowSystemHost();
}

UWindowDragHost::~UWindowDragHost() = default;

UController& UWindowDragHost::controller()
{
    return *UController::instance();
}

Orvantide::Point UWindowDragHost::mousePosition() const
{
    const platform::Point p = controller().display().mousePosition();
    return {p.x, p.y};
}

uint32_t UWindowDragHost::mouseButtons() const
{
    // The display's bits (button - 1) are ours: 1 primary, 2 middle, 4 secondary.
    return controller().display().mouseButtons() & 7u;
}

uint32_t UWindowDragHost::modifiers() const
{
    return controller().display().modifiers();
}

bool UWindowDragHost::escapePressed()
{
    return controller().isEscapePressed();
}

bool UWindowDragHost::trackingStep()
{
    UViewHost* host = UView::host();
    return host && host->trackingStep();
}

UView* UWindowDragHost::windowAt(const Orvantide::Point& screen)
{
    return controller().desktop().findWindowAt({screen.x, screen.y});
}

Orvantide::Point UWindowDragHost::windowOrigin(UView* window)
{
    Orvantide::Point origin;
    if (UViewHost* host = UView::host())
        (void)host->windowScreenOrigin(window, origin);
    return origin;
}

void UWindowDragHost::activateWindow(UView* window)
{
    if (window && window->isA("UWindow"))
        static_cast<UWindow*>(window)->activate();
}

void UWindowDragHost::setDragCursor(int32_t cursor)
{
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    UCursor* shape = dragCursor(cursor);
    if (shape)
        shape->addRef();   // the controller takes over one reference
    (void)controller().setCursor(shape, nullptr);
}

void UWindowDragHost::beginCapture()
{
    platform::Display& display = controller().display();
    m_captured = display.focusedWindow();
    if (!m_captured)
        m_captured = controller().getFrameWindow();
    if (m_captured)
        (void)display.setCapture(m_captured);
}

void UWindowDragHost::endCapture()
{
    platform::Display& display = controller().display();
    if (m_captured && display.captureWindow() == m_captured)
        display.releaseCapture();
    m_captured = 0;
}

void UWindowDragHost::invertFeedbackFrame(const platform::Rect& screen)
{
    UScreenDrawDevice device;
    UPen pen;
    pen.drawMode = UPen::kNotXor;
    pen.lineStyle = 2;
    pen.width = 2;
    device.setPen(pen);
    device.frameRect(screen);
}

platform::Rect UWindowDragHost::drawFeedbackText(const std::vector<std::string>& lines, const Orvantide::Point& screen)
{
    UScreenDrawDevice device;
    const UScheme& scheme = UScheme::currentScheme();
    device.setFont(scheme.getFont(kTextFeedbackFont));
    int32_t height = 0, ascent = 0, descent = 0, leading = 0;
    device.getFontMetrics(height, ascent, descent, leading);
    const int32_t lineHeight = std::max(height + 2, 1);
    const int32_t count = static_cast<int32_t>(std::min<size_t>(lines.size(), 64));
    // Offset by (2, -2) from the mouse and raised by the lines' height.
    const int32_t left = screen.x + 2;
    int32_t top = screen.y - 2 - lineHeight * count;
    platform::Rect area;
    device.setFill(scheme.getBrush(kTextFeedbackFill));
    device.setPen(scheme.getPen(kTextFeedbackFrame));
    for (int32_t i = 0; i < count; ++i, top += lineHeight) {
        const std::string& line = lines[static_cast<size_t>(i)];
        const platform::Rect box{left, top, device.getStringWidth(line) + 6, lineHeight};
        device.fillRect(box);
        device.frameRect(box);
        device.drawStringInRect(line, box, 0, 0);
        area = area.isEmpty() ? box : area.united(box);
    }
    return area;
}

void UWindowDragHost::eraseFeedbackArea(const platform::Rect& screen)
{
    if (screen.isEmpty())
        return;
    UDesktop& desktop = controller().desktop();
    for (int32_t plane = 0; plane < UDesktop::kPlaneCount; ++plane) {
        const std::vector<UWindow*> windows = desktop.windows(plane);
        for (UWindow* window : windows) {
            const Orvantide::Point origin = windowOrigin(window);
            const URect local(screen.x - origin.x, screen.y - origin.y, screen.x - origin.x + screen.width,
                              screen.y - origin.y + screen.height);
            if (window->invalidRect(local))
                window->paint();
        }
    }
}

void dropFromDisplay(UController& controller, const platform::DisplayEvent& event)
{
    platform::Display::DropData data;
    if (!controller.display().takeDrop(event.drop, data))
        return;
    const Orvantide::Point screen{event.mouse.screen.x, event.mouse.screen.y};
    (void)UDragPack::dropSystemData(data.files, data.hasText ? &data.text : nullptr, screen);
}
