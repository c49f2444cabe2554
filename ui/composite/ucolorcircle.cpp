#include "ui/composite/ucolorcircle.h"

#include <algorithm>
#include <cmath>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/finitializer.h"
#include "ui/colour/ucolorpictures.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"

CM_CLASS_WITHOUT_RECORD(UColorCircle)
CM_CLASS_WITHOUT_RECORD(ULuminanceBar)

namespace ucolorcircle_detail {

constexpr double kTurn = 6.2831853;
constexpr double kPi = 3.14159265;

// The angle of (dx, dy) counter-clockwise from straight up, exact on the axes.
double angleFromUp(int32_t dx, int32_t dy)
{
    if (dx == 0)
        return dy <= 0 ? 0.0 : kPi;
    if (dy == 0)
        return dx < 0 ? kPi / 2 : 3 * kPi / 2;
    double a = std::atan2(-double(dx), -double(dy));
    if (a < 0)
        a += 2 * kPi;
    return a;
}

platform::Rect asRect(const URect& r) { return platform::Rect{r.left, r.top, r.getWidth(), r.getHeight()}; }

void sendHls(UView& sender, int32_t hue, int32_t saturation, const int32_t* luminance)
{
    FMessage message("HLS Change");
    message.setInt64Arg("Hue", hue);
    message.setInt64Arg("Sat", saturation);
    if (luminance)
        message.setInt64Arg("Lum", *luminance);
    message.setObjectArg("Sender", &sender);
    if (UView* window = sender.getWindow())
        window->notify(message);
}

bool installColorPickers() { return UColorCircle::installAsPickers(); }

const FInitializer s_colorPickersInitializer(&installColorPickers, "UColorCircle");

} // namespace ucolorcircle_detail

bool UColorCircle::installAsPickers()
{
    UColorSetupController::setPickerMaker([](const std::string& name, const URect& frame, IColorPicker*& picker) -> UView* {
        if (name == "RoundSelector") {
            // The skin description's picture, else the loaded skin document's.
            UBitmap* picture = nullptr;
            if (UIWizard* wizard = UIWizard::instance()) {
                if (USkinDescription* skin = wizard->getDescription())
                    picture = skin->getBitmap("bmColorCircle", true);
                if (UIDescription* document = picture ? nullptr : wizard->findDocument())
                    picture = document->getBitmap("bmColorCircle", 1);
            }
            auto* circle = new UColorCircle(frame, picture);
            picker = circle;
            return circle;
        }
        auto* bar = new ULuminanceBar(frame);
        picker = bar;
        return bar;
    });
    return true;
}


// ---- UColorCircle

UColorCircle::UColorCircle(const URect& frame, UBitmap* picture) : UImage(frame, picture) {}

UColorCircle::UColorCircle(const UColorCircle& other)
    : UImage(other), IColorPicker(other), m_hue(other.m_hue), m_saturation(other.m_saturation)
{
}

UColorCircle::~UColorCircle()
{
    if (m_disc)
        m_disc->releaseReference();
}

Orvantide::Point UColorCircle::centre() const
{
    const URect& f = getFrame();
    return Orvantide::Point{f.getWidth() / 2, f.getHeight() / 2};
}

Orvantide::Point UColorCircle::pointForHS(int32_t hue, int32_t saturation) const
{
    const Orvantide::Point c = centre();
    const double r = getFrame().getWidth() / 2;
    const double a = hue / 255.0 * ucolorcircle_detail::kTurn;
    const double d = r * saturation / 255.0;
    return Orvantide::Point{int32_t(c.x - std::sin(a) * d), int32_t(c.y - std::cos(a) * d)};
}

bool UColorCircle::hsFromPoint(const Orvantide::Point& point, int32_t& hue, int32_t& saturation) const
{
    const Orvantide::Point c = centre();
    const double r = getFrame().getWidth() / 2;
    const int32_t dx = point.x - c.x;
    const int32_t dy = point.y - c.y;
    const double distance = std::sqrt(double(dx) * dx + double(dy) * dy);
    hue = int32_t(ucolorcircle_detail::angleFromUp(dx, dy) / ucolorcircle_detail::kTurn * 255);
    saturation = r > 0 ? int32_t(std::min(distance, r) / r * 255) : 0;
    return distance <= r;
}

void UColorCircle::renderDisc(platform::PixelView target) { UColorPictures::drawColorDisc(target, kLuminance); }

void UColorCircle::setHLS(int32_t hue, int32_t luminance, int32_t saturation)
{
    (void)luminance;
    if (hue == m_hue && saturation == m_saturation)
        return;
    m_hue = hue;
    m_saturation = saturation;
    invalidate();
}

void UColorCircle::draw(UDrawPort& port, const platform::Rect& update)
{
    const URect size = getSizeRect();
    if (getShownBitmap()) {
        UImage::draw(port, update);
    } else if (size.getWidth() > 0 && size.getHeight() > 0) {
        if (!m_disc || m_disc->getWidth() != size.getWidth() || m_disc->getHeight() != size.getHeight()) {
            if (m_disc)
                m_disc->releaseReference();
            m_disc = new UBitmap(UPoint(size.getWidth(), size.getHeight()));
            m_disc->fill(UColor::UColorWithRGB(0xffffff));
            if (UDIBitmap* picture = m_disc->getHandle())
                renderDisc(bitmapPixelsForWriting(*picture));
        }
        port.drawBitmap(m_disc, ucolorcircle_detail::asRect(size), ucolorcircle_detail::asRect(size), UBitmap::kModeNormal);
    }
    // The marker: four short strokes pointing at the current pair.
    const Orvantide::Point p = pointForHS(m_hue, m_saturation);
    const platform::Color black = 0xff000000u;
    port.fillRect(platform::Rect{p.x - 5, p.y, 3, 1}, black);
    port.fillRect(platform::Rect{p.x + 3, p.y, 3, 1}, black);
    port.fillRect(platform::Rect{p.x, p.y - 5, 1, 3}, black);
    port.fillRect(platform::Rect{p.x, p.y + 3, 1, 3}, black);
}

bool UColorCircle::onMouseDown(platform::Point point)
{
    int32_t hue = 0;
    int32_t saturation = 0;
    hsFromPoint(Orvantide::Point{point.x, point.y}, hue, saturation);
    setHLS(hue, kLuminance, saturation);
    ucolorcircle_detail::sendHls(*this, hue, saturation, nullptr);
    return UImage::onMouseDown(point);
}

// ---- ULuminanceBar

ULuminanceBar::ULuminanceBar(const URect& frame) : UView(frame, nullptr) {}

int32_t ULuminanceBar::luminanceAt(int32_t y) const
{
    const int32_t h = getFrame().getHeight();
    if (h <= 0)
        return 0;
    return std::clamp(int32_t((1.0 - double(y) / h) * 255), 0, 255);
}

int32_t ULuminanceBar::markerRow() const
{
    const int32_t h = getFrame().getHeight();
    return std::clamp(h - h * m_luminance / 255, 0, std::max(h - 2, 0));
}

void ULuminanceBar::setHLS(int32_t hue, int32_t luminance, int32_t saturation)
{
    if (hue == m_hue && luminance == m_luminance && saturation == m_saturation)
        return;
    m_hue = hue;
    m_luminance = luminance;
    m_saturation = saturation;
    invalidate();
}

void ULuminanceBar::draw(UDrawPort& port, const platform::Rect& update)
{
    const URect size = getSizeRect();
    port.fillRect(ucolorcircle_detail::asRect(size), 0xfff0f0f0u);
    const int32_t w = size.getWidth();
    const int32_t top = std::max(update.y, 0);
    const int32_t bottom = std::min(update.bottom(), size.getHeight());
    for (int32_t y = top; y < bottom; ++y) {
        UColor color;
        color.setHLS(m_hue, luminanceAt(y), m_saturation);
        port.fillRect(platform::Rect{w / 4, y, w / 2, 1}, 0xff000000u | color.getRGB());
    }
    port.frameRect(platform::Rect{0, markerRow(), w, 2}, 0xff000000u);
}

bool ULuminanceBar::onMouseDown(platform::Point point)
{
    if (point.y >= 0 && point.y <= getFrame().getHeight()) {
        int32_t luminance = luminanceAt(point.y);
        setHLS(m_hue, luminance, m_saturation);
        ucolorcircle_detail::sendHls(*this, m_hue, m_saturation, &luminance);
    }
    return UView::onMouseDown(point);
}
