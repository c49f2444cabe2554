#include "platform/text.h"

#include "platform/codepage.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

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

// The code point of a well-formed sequence of `length` bytes.
uint32_t textDecode(std::string_view text, size_t i, size_t length)
{
    const auto b = [&](size_t k) { return uint32_t(uint8_t(text[i + k])); };
    switch (length) {
    case 1:
        return b(0);
    case 2:
        return ((b(0) & 0x1f) << 6) | (b(1) & 0x3f);
    case 3:
        return ((b(0) & 0x0f) << 12) | ((b(1) & 0x3f) << 6) | (b(2) & 0x3f);
    default:
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3f) << 12) | ((b(2) & 0x3f) << 6) | (b(3) & 0x3f);
    }
}

// The families fontconfig holds, folded to lower case; rebuilt after a font folder is added.
struct TextFamilyIndex {
    std::mutex lock;
    std::set<std::string> families;
    bool built = false;
    FcConfig* config = nullptr;   // the configuration the index was built from
};

TextFamilyIndex& textFamilyIndex()
{
    static TextFamilyIndex index;
    return index;
}

std::string textFolded(std::string_view name)
{
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

bool textFamilyKnown(const std::string& family)
{
    static const std::set<std::string> generic = {"sans-serif", "sans", "serif", "monospace", "mono", "system-ui"};
    const std::string folded = textFolded(family);
    if (generic.count(folded))
        return true;
    TextFamilyIndex& index = textFamilyIndex();
    std::lock_guard guard(index.lock);
    FcConfig* current = FcConfigGetCurrent();
    if (!index.built || index.config != current) {
        index.config = current;
        index.families.clear();
        FcPattern* all = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        FcFontSet* set = (all && objects) ? FcFontList(nullptr, all, objects) : nullptr;
        if (set) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* name = nullptr;
                for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k)
                    index.families.insert(textFolded(reinterpret_cast<const char*>(name)));
            }
            FcFontSetDestroy(set);
        }
        if (objects)
            FcObjectSetDestroy(objects);
        if (all)
            FcPatternDestroy(all);
        index.built = true;
    }
    return index.families.count(folded) != 0;
}

constexpr const char* kTextFallbackFamily = "DejaVu Sans";

} // namespace

namespace {

bool textIsGeneric(std::string_view folded)
{
    return folded == "serif" || folded == "sans-serif" || folded == "monospace" || folded == "cursive"
           || folded == "fantasy" || folded == "sans" || folded == "mono" || folded == "system-ui";
}

// The family names fontconfig's rules give for a face, itself first, up to and including the first
// generic one.
std::vector<std::string> textSubstitutesNow(const std::string& face)
{
    std::vector<std::string> out;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return out;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcChar8* name = nullptr;
    for (int k = 0; FcPatternGetString(pattern, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
        out.emplace_back(reinterpret_cast<const char*>(name));
        if (k > 0 && textIsGeneric(textFolded(out.back())))
            break;
    }
    FcPatternDestroy(pattern);
    return out;
}

// Running the rules costs a third of a millisecond a face; they stay as they are for the life of a
// configuration, so their answers are kept per configuration.
struct TextSubstituteCache {
    std::mutex lock;
    FcConfig* config = nullptr;
    std::unordered_map<std::string, std::vector<std::string>> names;
};

TextSubstituteCache& textSubstituteCache()
{
    static TextSubstituteCache cache;
    return cache;
}

std::vector<std::string> textSubstitutes(const std::string& face)
{
    TextSubstituteCache& cache = textSubstituteCache();
    FcConfig* current = FcConfigGetCurrent();
    {
        std::lock_guard guard(cache.lock);
        if (cache.config != current) {
            cache.config = current;
            cache.names.clear();
        }
        auto found = cache.names.find(face);
        if (found != cache.names.end())
            return found->second;
    }
    std::vector<std::string> names = textSubstitutesNow(face);
    std::lock_guard guard(cache.lock);
    if (cache.config == current)
        cache.names.emplace(face, names);
    return names;
}

// The printable characters of Windows-1252.
FcCharSet* textWesternCharSet()
{
    FcCharSet* set = FcCharSetCreate();
    if (!set)
        return nullptr;
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte == 0x7F || (byte >= 0x80 && byte <= 0x9F && ansiToUnicode(uint8_t(byte)) < 0x100))
            continue;   // no character there
        FcCharSetAddChar(set, ansiToUnicode(uint8_t(byte)));
    }
    return set;
}

struct TextFontFolders {
    std::mutex lock;
    std::vector<std::pair<std::string, int>> added;   // folder, number of adds
};

TextFontFolders& textFontFolders()
{
    static TextFontFolders folders;
    return folders;
}

// What is known of each family, per configuration and set of font folders, kept until the fonts
// change: whether its faces cover Windows-1252 and its generic class.
struct TextFamilyFacts {
    bool western = false;
    std::string generic;
};

struct TextFactsCache {
    std::mutex lock;
    FcConfig* config = nullptr;
    uint64_t generation = 0;
    std::unordered_map<std::string, TextFamilyFacts> families;
    // The families covering Windows-1252, once asked.
    bool coveringKnown = false;
    std::set<std::string> covering;
};

TextFactsCache& textFactsCache()
{
    static TextFactsCache cache;
    return cache;
}

std::atomic<uint64_t> s_textFontGeneration{1};

// Drops what the cache holds once the configuration or its fonts changed. Under the cache's lock.
void textFactsCurrent(TextFactsCache& cache)
{
    FcConfig* current = FcConfigGetCurrent();
    const uint64_t generation = s_textFontGeneration.load();
    if (cache.config != current || cache.generation != generation) {
        cache.config = current;
        cache.generation = generation;
        cache.families.clear();
        cache.covering.clear();
        cache.coveringKnown = false;
    }
}

// The generic class fontconfig's rules give a family, as FontFamily::generic names it.
std::string textGenericOf(const std::string& family);

void textFamiliesChanged()
{
    ++s_textFontGeneration;
    TextFamilyIndex& index = textFamilyIndex();
    std::lock_guard guard(index.lock);
    index.built = false;
}

// The families of the configuration whose faces cover Windows-1252.
std::set<std::string> textWesternFamilies()
{
    std::set<std::string> out;
    FcCharSet* western = textWesternCharSet();
    FcPattern* covering = western ? FcPatternCreate() : nullptr;
    FcObjectSet* names = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (covering && names && FcPatternAddCharSet(covering, FC_CHARSET, western)) {
        if (FcFontSet* found = FcFontList(nullptr, covering, names)) {
            for (int i = 0; i < found->nfont; ++i) {
                FcChar8* name = nullptr;
                if (FcPatternGetString(found->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch && name)
                    out.insert(reinterpret_cast<const char*>(name));
            }
            FcFontSetDestroy(found);
        }
    }
    if (names)
        FcObjectSetDestroy(names);
    if (covering)
        FcPatternDestroy(covering);
    if (western)
        FcCharSetDestroy(western);
    return out;
}

} // namespace

namespace {

std::string textGenericOf(const std::string& family)
{
    const std::vector<std::string> names = textSubstitutes(family);
    if (names.size() < 2 || !textIsGeneric(textFolded(names.back())))
        return {};
    const std::string generic = textFolded(names.back());
    if (generic == "sans")
        return "sans-serif";
    if (generic == "mono")
        return "monospace";
    if (generic == "system-ui")
        return {};
    return generic;
}

} // namespace

std::vector<FontFamily> listFontFamilies()
{
    std::vector<FontFamily> out;
    if (!initFontconfig())
        return out;
    std::unordered_map<std::string, size_t> seen;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_SYMBOL, nullptr);
    FcFontSet* set = (all && objects) ? FcFontList(nullptr, all, objects) : nullptr;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch || !name)
                continue;
            const std::string family = reinterpret_cast<const char*>(name);
            auto [at, fresh] = seen.emplace(family, out.size());
            if (fresh) {
                out.emplace_back();
                out.back().name = family;
            }
            FontFamily& entry = out[at->second];
            int spacing = FC_PROPORTIONAL;
            if (FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing) == FcResultMatch && fresh)
                entry.fixedPitch = spacing >= FC_MONO;
            // fontconfig's symbol faces: those with a symbol character map.
            FcBool symbol = FcFalse;
            if (FcPatternGetBool(set->fonts[i], FC_SYMBOL, 0, &symbol) == FcResultMatch && symbol)
                entry.symbol = true;
        }
        FcFontSetDestroy(set);
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (all)
        FcPatternDestroy(all);

    TextFactsCache& cache = textFactsCache();
    std::lock_guard guard(cache.lock);
    textFactsCurrent(cache);
    for (FontFamily& family : out) {
        auto found = cache.families.find(family.name);
        if (found == cache.families.end())
            continue;
        family.coversWestern = found->second.western;
        family.generic = found->second.generic;
        family.factsKnown = true;
    }
    return out;
}

void completeFontFamily(FontFamily& family)
{
    if (family.factsKnown)
        return;
    family.factsKnown = true;
    if (!initFontconfig())
        return;
    TextFactsCache& cache = textFactsCache();
    {
        std::lock_guard guard(cache.lock);
        textFactsCurrent(cache);
        auto found = cache.families.find(family.name);
        if (found != cache.families.end()) {
            family.coversWestern = found->second.western;
            family.generic = found->second.generic;
            return;
        }
        // The faces holding every Western character: fontconfig tests the coverage while listing,
        // far cheaper than handing out each face's character set; one listing serves every family.
        if (!cache.coveringKnown) {
            cache.covering = textWesternFamilies();
            cache.coveringKnown = true;
        }
        family.coversWestern = cache.covering.count(family.name) != 0;
    }
    family.generic = textGenericOf(family.name);
    std::lock_guard guard(cache.lock);
    cache.families.emplace(family.name, TextFamilyFacts{family.coversWestern, family.generic});
}

void forgetFontFacts()
{
    {
        TextFactsCache& cache = textFactsCache();
        std::lock_guard guard(cache.lock);
        cache.families.clear();
        cache.covering.clear();
        cache.coveringKnown = false;
    }
    {
        TextSubstituteCache& cache = textSubstituteCache();
        std::lock_guard guard(cache.lock);
        cache.names.clear();
    }
    textFamiliesChanged();
}

std::string metricAlias(std::string_view face)
{
    if (face.empty() || !initFontconfig())
        return {};
    const std::vector<std::string> names = textSubstitutes(sanitizedUtf8(face));
    // The first installed family the rules name for this face; the generic fallback is no alias.
    for (size_t k = 1; k < names.size(); ++k) {
        if (textIsGeneric(textFolded(names[k])))
            break;
        if (textFamilyKnown(names[k]))
            return names[k];
    }
    return {};
}

std::string_view languageOfCharSet(uint8_t charSet)
{
    struct CharSetLanguage {
        uint8_t charSet;
        const char* language;
    };
    static constexpr CharSetLanguage kLanguages[] = {
        {128, "ja"}, {129, "ko"}, {130, "ko"}, {134, "zh-cn"}, {136, "zh-tw"}, {161, "el"}, {162, "tr"},
        {163, "vi"}, {177, "he"}, {178, "ar"}, {186, "lt"}, {204, "ru"}, {222, "th"}, {238, "pl"},
    };
    for (const CharSetLanguage& entry : kLanguages)
        if (entry.charSet == charSet)
            return entry.language;
    return {};
}

bool addFontFolder(const std::string& folder)
{
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error) || !initFontconfig())
        return false;
    TextFontFolders& folders = textFontFolders();
    std::lock_guard guard(folders.lock);
    for (auto& [path, count] : folders.added)
        if (path == folder) {
            ++count;
            return true;
        }
    if (FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(folder.c_str())) != FcTrue)
        return false;
    folders.added.emplace_back(folder, 1);
    textFamiliesChanged();
    return true;
}

bool removeFontFolder(const std::string& folder)
{
    TextFontFolders& folders = textFontFolders();
    std::lock_guard guard(folders.lock);
    auto it = std::find_if(folders.added.begin(), folders.added.end(),
                           [&](const auto& entry) { return entry.first == folder; });
    if (it == folders.added.end())
        return false;
    if (--it->second > 0)
        return true;
    folders.added.erase(it);
    // fontconfig drops application fonts only all at once: the other folders come back.
    FcConfigAppFontClear(nullptr);
    for (const auto& [path, count] : folders.added)
        (void)FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()));
    textFamiliesChanged();
    return true;
}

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

namespace {

// One glyph's coverage at whole-pixel placement, rendered once by cairo.
struct TextGlyphShape {
    int32_t left = 0;   // from the pen position
    int32_t top = 0;    // from the baseline
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> coverage;
};

struct TextGlyph {
    unsigned long index = 0;
    int32_t advance = 0;
    const TextGlyphShape* shape = nullptr;
    bool known = false;
};

struct TextPlaced {
    const TextGlyphShape* shape;
    int64_t x;
};

} // namespace

struct Font::State {
    cairo_font_face_t* face = nullptr;
    cairo_scaled_font_t* scaled = nullptr;
    std::string family;
    FontDescription description;
    FontMetrics metrics;
    int32_t underlineOffset = 0;   // top of the line below the baseline
    int32_t strikeOffset = 0;      // top of the line, negative above the baseline
    int32_t lineThickness = 1;
    // Glyphs by code point (the Latin ones in a table), shapes by glyph index.
    std::array<TextGlyph, 256> latin{};
    std::unordered_map<uint32_t, TextGlyph> others;
    std::unordered_map<unsigned long, TextGlyphShape> shapes;
    // Scratch kept between calls so that drawing allocates only when a text is larger than before.
    std::vector<TextPlaced> placed;
    std::vector<uint8_t> cover;

    ~State()
    {
        if (scaled)
            cairo_scaled_font_destroy(scaled);
        if (face)
            cairo_font_face_destroy(face);
    }

    const TextGlyphShape* shapeOf(unsigned long index)
    {
        auto found = shapes.find(index);
        if (found != shapes.end())
            return &found->second;
        TextGlyphShape shape;
        cairo_glyph_t glyph{index, 0, 0};
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(scaled, &glyph, 1, &extents);
        if (extents.width > 0 && extents.height > 0 && extents.width < 4096 && extents.height < 4096) {
            const int32_t left = int32_t(std::floor(extents.x_bearing)) - 1;
            const int32_t top = int32_t(std::floor(extents.y_bearing)) - 1;
            const int32_t right = int32_t(std::ceil(extents.x_bearing + extents.width)) + 1;
            const int32_t bottom = int32_t(std::ceil(extents.y_bearing + extents.height)) + 1;
            cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, right - left, bottom - top);
            cairo_t* cr = cairo_create(mask);
            cairo_set_scaled_font(cr, scaled);
            cairo_set_source_rgba(cr, 0, 0, 0, 1);
            glyph.x = -left;
            glyph.y = -top;
            cairo_show_glyphs(cr, &glyph, 1);
            const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
            cairo_destroy(cr);
            cairo_surface_flush(mask);
            if (ok) {
                shape.left = left;
                shape.top = top;
                shape.width = right - left;
                shape.height = bottom - top;
                shape.coverage.resize(size_t(shape.width) * size_t(shape.height));
                const unsigned char* bits = cairo_image_surface_get_data(mask);
                const int stride = cairo_image_surface_get_stride(mask);
                for (int32_t y = 0; y < shape.height; ++y)
                    std::memcpy(shape.coverage.data() + size_t(y) * size_t(shape.width), bits + ptrdiff_t(y) * stride,
                                size_t(shape.width));
            }
            cairo_surface_destroy(mask);
        }
        return &shapes.emplace(index, std::move(shape)).first->second;
    }

    const TextGlyph& glyphOf(uint32_t codePoint)
    {
        TextGlyph* slot = nullptr;
        if (codePoint < latin.size())
            slot = &latin[codePoint];
        else
            slot = &others[codePoint];
        if (slot->known)
            return *slot;
        char utf8[5] = {};
        if (codePoint < 0x80)
            utf8[0] = char(codePoint);
        else if (codePoint < 0x800) {
            utf8[0] = char(0xc0 | (codePoint >> 6));
            utf8[1] = char(0x80 | (codePoint & 0x3f));
        } else if (codePoint < 0x10000) {
            utf8[0] = char(0xe0 | (codePoint >> 12));
            utf8[1] = char(0x80 | ((codePoint >> 6) & 0x3f));
            utf8[2] = char(0x80 | (codePoint & 0x3f));
        } else {
            utf8[0] = char(0xf0 | (codePoint >> 18));
            utf8[1] = char(0x80 | ((codePoint >> 12) & 0x3f));
            utf8[2] = char(0x80 | ((codePoint >> 6) & 0x3f));
            utf8[3] = char(0x80 | (codePoint & 0x3f));
        }
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8, -1, &glyphs, &count, nullptr, nullptr, nullptr) ==
                CAIRO_STATUS_SUCCESS &&
            count >= 1) {
            cairo_text_extents_t extents;
            cairo_scaled_font_glyph_extents(scaled, glyphs, 1, &extents);
            slot->index = glyphs[0].index;
            slot->advance = int32_t(std::lround(extents.x_advance));
            slot->shape = shapeOf(slot->index);
        }
        cairo_glyph_free(glyphs);
        slot->known = true;
        return *slot;
    }

    // Walks the text as code points, malformed sequences and NULs as U+FFFD.
    template <typename Fn>
    static void forEachCodePoint(std::string_view text, Fn fn)
    {
        for (size_t i = 0; i < text.size();) {
            const size_t length = sequenceLength(text, i);
            if (length == 0) {
                fn(uint32_t(0xfffd));
                ++i;
            } else {
                fn(textDecode(text, i, length));
                i += length;
            }
        }
    }
};

Font::Font() = default;
Font::~Font() = default;
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;

bool Font::open(std::string_view family, double pixelSize, bool bold, bool italic)
{
    FontDescription description;
    description.face = std::string(family);
    description.pixelSize = pixelSize;
    description.weight = bold ? 700 : 400;
    description.italic = italic;
    return open(description);
}

bool Font::open(const FontDescription& description)
{
    m_state.reset();
    const double pixelSize = description.pixelSize;
    if (!(pixelSize >= 1.0 && pixelSize <= 1000.0) || !initFontconfig())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    std::string name = sanitizedUtf8(description.face);
    if (!textFamilyKnown(name))
        name = kTextFallbackFamily;
    const int weight = std::clamp(description.weight, 1, 1000);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, description.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    // The family still decides first: the language only ranks faces fontconfig finds for it.
    const std::string language(languageOfCharSet(description.charSet));
    if (!language.empty())
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language.c_str()));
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
    // A face without the slant or weight asked for gets cairo's synthetic forms.
    int matchedSlant = FC_SLANT_ROMAN;
    int matchedWeight = FC_WEIGHT_REGULAR;
    (void)FcPatternGetInteger(match, FC_SLANT, 0, &matchedSlant);
    (void)FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
    const bool slantMissing = description.italic && matchedSlant == FC_SLANT_ROMAN;
    if (weight >= 600 && matchedWeight < FC_WEIGHT_DEMIBOLD) {
        FcPatternDel(match, FC_EMBOLDEN);
        FcPatternAddBool(match, FC_EMBOLDEN, FcTrue);
    }
    auto state = std::make_unique<State>();
    state->description = description;
    state->description.pixelSize = pixelSize;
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
    if (slantMissing)
        size.xy = -0.2 * pixelSize;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, description.antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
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
    state->metrics.externalLeading =
        std::max(0, state->metrics.height - state->metrics.ascent - state->metrics.descent);

    // The face's own underline; a face without one (or a bitmap face) gets lines from its size.
    double underlinePosition = -pixelSize / 10.0;
    double thickness = std::max(1.0, pixelSize / 14.0);
    if (FT_Face ft = cairo_ft_scaled_font_lock_face(state->scaled)) {
        if (FT_IS_SCALABLE(ft) && ft->units_per_EM > 0 && ft->underline_thickness > 0) {
            underlinePosition = double(ft->underline_position) * pixelSize / ft->units_per_EM;
            thickness = double(ft->underline_thickness) * pixelSize / ft->units_per_EM;
        }
        cairo_ft_scaled_font_unlock_face(state->scaled);
    }
    state->lineThickness = std::max(1, int32_t(std::lround(thickness)));
    state->underlineOffset = std::max(1, int32_t(std::lround(-underlinePosition - thickness / 2)));
    cairo_text_extents_t x;
    cairo_scaled_font_text_extents(state->scaled, "x", &x);
    const double xHeight = x.height > 0 ? -x.y_bearing : pixelSize / 2;
    state->strikeOffset = -int32_t(std::lround(xHeight / 2 + thickness / 2));
    m_state = std::move(state);
    return true;
}

const FontDescription& Font::description() const
{
    static const FontDescription none;
    return m_state ? m_state->description : none;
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
    int64_t width = 0;
    State& state = *m_state;
    State::forEachCodePoint(utf8, [&](uint32_t c) { width += state.glyphOf(c).advance; });
    return int32_t(std::clamp<int64_t>(width, 0, INT32_MAX));
}

bool Font::draw(PixelView target, int32_t x, int32_t baselineY, std::string_view utf8, Color color,
                const Rect* clip) const
{
    if (!m_state)
        return false;
    if (target.isEmpty() || utf8.empty())
        return true;
    State& state = *m_state;
    Rect area = target.bounds();
    if (clip)
        area = area.intersected(*clip);
    if (area.isEmpty())
        return true;

    // Place the glyphs and find the box they touch inside the clip.
    state.placed.clear();
    int64_t pen = x;
    int64_t left = INT64_MAX, right = INT64_MIN, top = INT64_MAX, bottom = INT64_MIN;
    const auto add = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    };
    State::forEachCodePoint(utf8, [&](uint32_t c) {
        const TextGlyph& glyph = state.glyphOf(c);
        const TextGlyphShape* shape = glyph.shape;
        if (shape && shape->width > 0 && pen + shape->left < area.right() && pen + shape->left + shape->width > area.x) {
            state.placed.push_back({shape, pen});
            add(pen + shape->left, int64_t(baselineY) + shape->top, pen + shape->left + shape->width,
                int64_t(baselineY) + shape->top + shape->height);
        }
        pen += glyph.advance;
    });
    const FontDescription& d = state.description;
    const int64_t lineLeft = x;
    const int64_t lineRight = pen;
    if ((d.underline || d.strikeOut) && lineRight > lineLeft) {
        if (d.underline)
            add(lineLeft, int64_t(baselineY) + state.underlineOffset, lineRight,
                int64_t(baselineY) + state.underlineOffset + state.lineThickness);
        if (d.strikeOut)
            add(lineLeft, int64_t(baselineY) + state.strikeOffset, lineRight,
                int64_t(baselineY) + state.strikeOffset + state.lineThickness);
    }
    left = std::max<int64_t>(left, area.x);
    top = std::max<int64_t>(top, area.y);
    right = std::min<int64_t>(right, area.right());
    bottom = std::min<int64_t>(bottom, area.bottom());
    if (right <= left || bottom <= top)
        return true;
    const int32_t boxW = int32_t(right - left);
    const int32_t boxH = int32_t(bottom - top);

    // Coverage of the whole text first (overlapping glyphs add up), then one pass of colour.
    state.cover.assign(size_t(boxW) * size_t(boxH), 0);
    const auto addCover = [&](int64_t ox, int64_t oy, int32_t w, int32_t h, const uint8_t* bits) {
        const int64_t x0 = std::max<int64_t>(ox, left);
        const int64_t x1 = std::min<int64_t>(ox + w, right);
        const int64_t y0 = std::max<int64_t>(oy, top);
        const int64_t y1 = std::min<int64_t>(oy + h, bottom);
        for (int64_t yy = y0; yy < y1; ++yy) {
            uint8_t* out = state.cover.data() + size_t(yy - top) * size_t(boxW) + size_t(x0 - left);
            for (int64_t xx = x0; xx < x1; ++xx, ++out) {
                const uint32_t v = bits ? bits[size_t(yy - oy) * size_t(w) + size_t(xx - ox)] : 255u;
                *out = uint8_t(std::min<uint32_t>(255u, *out + v));
            }
        }
    };
    for (const TextPlaced& p : state.placed)
        addCover(p.x + p.shape->left, int64_t(baselineY) + p.shape->top, p.shape->width, p.shape->height,
                 p.shape->coverage.data());
    if (lineRight > lineLeft && lineRight - lineLeft < INT32_MAX) {
        const int32_t lineW = int32_t(lineRight - lineLeft);
        if (d.underline)
            addCover(lineLeft, int64_t(baselineY) + state.underlineOffset, lineW, state.lineThickness, nullptr);
        if (d.strikeOut)
            addCover(lineLeft, int64_t(baselineY) + state.strikeOffset, lineW, state.lineThickness, nullptr);
    }
    Painter painter(target);
    painter.fillCoverage({int32_t(left), int32_t(top)}, state.cover.data(), {boxW, boxH}, boxW, premultiplied(color));
    return true;
}

} // namespace platform
