#include "platform/text.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

namespace {

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at text[i], 0 when it is malformed.
size_t sequenceLength(std::string_view text, size_t i)
{
    const auto byte = [&](size_t k) { return uint8_t(text[k]); };
    const uint8_t lead = byte(i);
    if (lead >= 0x01 && lead < 0x80)
        return 1;
    size_t length = 0;
    uint8_t low = 0x80;
    uint8_t high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;   // overlong
        if (lead == 0xed)
            high = 0x9f;  // surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;   // overlong
        if (lead == 0xf4)
            high = 0x8f;  // above U+10FFFF
    } else
        return 0;
    if (i + length > text.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xbf)
            return 0;
    return length;
}

bool initFontconfig()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
#if defined(__SANITIZE_ADDRESS__)
        // fontconfig's configuration parser loses a few blocks once per process; they are not ours
        // to free, and the leak checker must keep reporting ours.
        __lsan::ScopedDisabler disabler;
#endif
        ready = FcInit() == FcTrue;
    });
    return ready;
}

} // namespace

std::string sanitizedUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(text, i);
        if (length == 0) {
            out += kUtf8Replacement;
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

struct Font::State {
    cairo_font_face_t* face = nullptr;
    cairo_scaled_font_t* scaled = nullptr;
    std::string family;
    FontMetrics metrics;

    ~State()
    {
        if (scaled)
            cairo_scaled_font_destroy(scaled);
        if (face)
            cairo_font_face_destroy(face);
    }
};

Font::Font() = default;
Font::~Font() = default;
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;

bool Font::open(std::string_view family, double pixelSize, bool bold, bool italic)
{
    m_state.reset();
    if (!(pixelSize >= 1.0 && pixelSize <= 1000.0) || !initFontconfig())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    const std::string name = sanitizedUtf8(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
        FcPatternDestroy(match);
        return false;
    }
    auto state = std::make_unique<State>();
    FcChar8* matched = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch)
        state->family = reinterpret_cast<const char*>(matched);
    // cairo keeps its own reference to the pattern.
    state->face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    if (cairo_font_face_status(state->face) != CAIRO_STATUS_SUCCESS)
        return false;

    cairo_matrix_t size;
    cairo_matrix_t identity;
    cairo_matrix_init_scale(&size, pixelSize, pixelSize);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    state->scaled = cairo_scaled_font_create(state->face, &size, &identity, options);
    cairo_font_options_destroy(options);
    if (cairo_scaled_font_status(state->scaled) != CAIRO_STATUS_SUCCESS)
        return false;

    cairo_font_extents_t extents;
    cairo_scaled_font_extents(state->scaled, &extents);
    state->metrics.ascent = int32_t(std::ceil(extents.ascent));
    state->metrics.descent = int32_t(std::ceil(extents.descent));
    state->metrics.height = int32_t(std::ceil(extents.height));
    m_state = std::move(state);
    return true;
}

const std::string& Font::familyName() const
{
    static const std::string none;
    return m_state ? m_state->family : none;
}

FontMetrics Font::metrics() const
{
    return m_state ? m_state->metrics : FontMetrics{};
}

int32_t Font::measure(std::string_view utf8) const
{
    if (!m_state || utf8.empty())
        return 0;
    const std::string text = sanitizedUtf8(utf8);
    cairo_text_extents_t extents;
    cairo_scaled_font_text_extents(m_state->scaled, text.c_str(), &extents);
    if (cairo_scaled_font_status(m_state->scaled) != CAIRO_STATUS_SUCCESS)
        return 0;
    return int32_t(std::ceil(extents.x_advance));
}

bool Font::draw(Surface& target, int32_t x, int32_t baselineY, std::string_view utf8, Color color,
                const Rect* clip) const
{
    if (!m_state)
        return false;
    if (target.isEmpty() || utf8.empty())
        return true;
    const std::string text = sanitizedUtf8(utf8);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(target.data()), CAIRO_FORMAT_ARGB32, target.width(), target.height(),
        target.stride() * int32_t(sizeof(uint32_t)));
    cairo_t* cr = cairo_create(surface);
    if (clip) {
        cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
        cairo_clip(cr);
    }
    cairo_set_scaled_font(cr, m_state->scaled);
    cairo_set_source_rgba(cr, ((color >> 16) & 0xff) / 255.0, ((color >> 8) & 0xff) / 255.0, (color & 0xff) / 255.0,
                          ((color >> 24) & 0xff) / 255.0);
    cairo_move_to(cr, x, baselineY);
    cairo_show_text(cr, text.c_str());
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace platform
