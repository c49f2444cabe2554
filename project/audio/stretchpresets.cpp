#include "project/audio/stretchpresets.h"

#include <iterator>

#include "foundation/object/fstring.h"

namespace {

struct StretchPresetValues {
    double grainSize, overlap, variance;
};

constexpr StretchPresetValues kStretchPresets[] = {
    {300.0, 0.2, 0.8}, {2740.0, 0.2, 1.0}, {7400.0, 0.05, 1.0}, {4250.0, 0.4, 0.3}, {1740.0, 0.14, 1.0},
};
constexpr StretchPresetValues kOtherStretchPreset{1740.0, 0.2, 1.0};
constexpr int32_t kDialogPreset = 5;
constexpr int32_t kKeepPreset = 6;

// Substring tests with the program's default comparison.
class CategoryText {
public:
    explicit CategoryText(const char* text) : m_text(text ? text : "") {}
    bool contains(const char* part) const { return m_text.find(part, -1, Orvantide::kCompareByDefault) >= 0; }
    bool startsWith(const char* part) const { return m_text.find(part, -1, Orvantide::kCompareByDefault) == 0; }

private:
    Orvantide::String m_text;
};

} // namespace

bool loadStretchPreset(PStretchSettings& settings, int32_t index, IStretchParameterDialog* dialog)
{
    if (index == kDialogPreset) {
        PStretchSettings edited = settings;
        if (!dialog || !dialog->edit(edited))
            return false;
        settings = edited;
    } else if (index != kKeepPreset) {
        const StretchPresetValues& values =
            index >= 0 && index < static_cast<int32_t>(std::size(kStretchPresets)) ? kStretchPresets[index]
                                                                                 : kOtherStretchPreset;
        settings.grainSize = values.grainSize;
        settings.overlap = values.overlap;
        settings.variance = values.variance;
    }
    settings.preset = index;
    return true;
}

int32_t musicalCategoryPreset(const char* category, const char* instrument, const char* character)
{
    if (!category)
        return 4;
    const CategoryText c(category), i(instrument), h(character);
    int32_t r = 4;
    if (c.contains("Keyboard") && (i.contains("Clavi") || i.contains("Harpsichord"))) {
        r = 1;
    } else if (c.startsWith("Guitar") || c.startsWith("Bass")) {
        if (!h.contains("Soft"))
            r = 1;
    } else if (c.contains("Brass") || c.contains("Woodwinds")) {
        if (h.contains("Single"))
            r = 6;
    } else if (c.contains("Synth Pad")) {
        if (i.contains("Synth  Choir") || i.contains("Analog") || i.contains("Digital"))
            r = 2;
    } else {
        if (c.startsWith("Chromatic")) {
            r = 1;
        } else if (c.startsWith("Drum")) {
            r = 4;
        } else if (c.contains("Vocal")) {
            if (h.contains("Single") || i.contains("Lead Vocal") || i.contains("Adlibs"))
                r = 6;
            else if (i.contains("Rap") || i.contains("FX") || i.contains("Spoken"))
                r = 3;
        }
        if (h.contains("Ensemble"))
            r = 4;
    }
    if (i.contains("Other") && !c.contains("Chromatic Perc."))
        r = 4;
    return r;
}
