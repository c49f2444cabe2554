#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "platform/draw.h"
#include "ui/draw/ubitmapdevice.h"
#include "ui/draw/ubitmapkinds.h"
#include "ui/draw/udrawport.h"
#include "ui/view/uview.h"

namespace uiwindow {

// Painting a whole 1920 × 1080 document window, headless: 200 views that fill and frame
// themselves, 20 of them with a nine-part bitmap stretched or tiled over their area, drawn through
// the view tree into the window's back buffer; against its anchor, one fill of the whole buffer.
// Budget: 8 ms (half a 60 Hz frame).
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

class PanelView : public UView {
public:
    PanelView(const platform::Rect& frame, platform::Color color, UBitmap* nine, UBitmapDevice* device)
        : UView(frame), m_color(color), m_nine(nine), m_device(device)
    {
    }

    void draw(UDrawPort& port, const platform::Rect& update) override
    {
        (void)update;
        port.fillRect(bounds(), m_color);
        port.frameRect(bounds(), platform::rgb(0, 0, 0));
        if (m_nine) {
            // The port's origin and clip, as the bitmap's native device takes them.
            const platform::Point at = port.origin();
            m_device->getPainter()->setClip(port.clip());
            const URect size{0, 0, m_nine->getWidth(), m_nine->getHeight()};
            (void)m_nine->draw(*m_device, size,
                               URect{at.x + 2, at.y + 2, at.x + frame().width - 2, at.y + frame().height - 2}, 4);
        }
    }

private:
    platform::Color m_color;
    UBitmap* m_nine;
    UBitmapDevice* m_device;
};

// A 48 × 48 picture of distinct pixels with 12-pixel borders.
Orvantide::IPtr<UBitmap> makeSkinPicture()
{
    auto picture = Orvantide::IPtr<UBitmap>::adopt(new UBitmap(UPoint{48, 48}));
    platform::PixelView pixels = bitmapPixelsForWriting(*picture->getHandle());
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x)
            pixels.row(y)[x] = platform::rgb(uint8_t(x * 5), uint8_t(y * 5), uint8_t(x ^ y));
    return picture;
}

void BM_PaintWindowOfViews_ours(benchmark::State& state)
{
    platform::Surface buffer(kWidth, kHeight);
    UBitmapDevice device(buffer);
    Orvantide::IPtr<UBitmap> picture = makeSkinPicture();
    std::vector<Orvantide::IPtr<UBitmap>> nines;
    for (int32_t i = 0; i < 20; ++i)
        nines.push_back(Orvantide::IPtr<UBitmap>::adopt(new UDynamicBitmap(picture.get(), i % 4, URect{12, 12, 36, 36})));

    auto root = Orvantide::IPtr<UView>::adopt(new PanelView({0, 0, kWidth, kHeight}, platform::rgb(240, 240, 240), nullptr, &device));
    // 199 panels in a grid of 20 × 10 cells (one cell left free); every tenth shows a nine-part bitmap.
    int32_t made = 0;
    for (int32_t row = 0; row < 10 && made < 199; ++row) {
        for (int32_t column = 0; column < 20 && made < 199; ++column, ++made) {
            UBitmap* nine = made % 10 == 0 ? nines[size_t(made / 10)].get() : nullptr;
            auto* view = new PanelView({column * 96, row * 108, 94, 106},
                                       platform::rgb(uint8_t(made), uint8_t(255 - made), 128), nine, &device);
            root->addSubview(view);
            view->releaseReference();
        }
    }
    UDrawPort port(buffer);
    const platform::Rect all{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        root->drawTree(port, all);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintWindowOfViews_ours)->Unit(benchmark::kMillisecond);

void BM_PaintWindowOfViews_anchorOneFill(benchmark::State& state)
{
    platform::Surface buffer(kWidth, kHeight);
    uint8_t shade = 0;
    for (auto _ : state) {
        platform::fillRect(buffer, buffer.bounds(), platform::rgb(shade, shade, shade));
        ++shade;
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintWindowOfViews_anchorOneFill)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace uiwindow
