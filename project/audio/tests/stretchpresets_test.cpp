#include <gtest/gtest.h>

#include "project/audio/stretchpresets.h"

namespace stretchpresets_test {

namespace {

class ScriptedDialog : public IStretchParameterDialog {
public:
    bool edit(PStretchSettings& settings) override
    {
        ++m_calls;
        if (!m_accept)
            return false;
        settings.grainSize = 999.0;
        return true;
    }
    bool m_accept = true;
    int m_calls = 0;
};

} // namespace

TEST(StretchPresets, LoadTheTableTheDialogOrKeepTheValues)
{
    struct Case {
        int32_t index;
        double grain, overlap, variance;
    };
    for (const Case& c : {Case{0, 300, 0.2, 0.8}, Case{1, 2740, 0.2, 1.0}, Case{2, 7400, 0.05, 1.0},
                          Case{3, 4250, 0.4, 0.3}, Case{4, 1740, 0.14, 1.0}, Case{7, 1740, 0.2, 1.0},
                          Case{-1, 1740, 0.2, 1.0}, Case{6, 11, 0.5, 0.6}}) {
        PStretchSettings settings{4, 11, 0.5, 0.6};
        ASSERT_TRUE(loadStretchPreset(settings, c.index)) << c.index;
        EXPECT_EQ(settings.preset, c.index);
        EXPECT_EQ(settings.grainSize, c.grain) << c.index;
        EXPECT_EQ(settings.overlap, c.overlap) << c.index;
        EXPECT_EQ(settings.variance, c.variance) << c.index;
    }

    ScriptedDialog dialog;
    PStretchSettings settings{4, 11, 0.5, 0.6};
    dialog.m_accept = false;
    EXPECT_FALSE(loadStretchPreset(settings, 5, &dialog));
    EXPECT_EQ(settings.grainSize, 11.0) << "cancelled: unchanged";
    EXPECT_EQ(settings.preset, 4);
    EXPECT_FALSE(loadStretchPreset(settings, 5)) << "no dialog counts as cancelled";
    dialog.m_accept = true;
    ASSERT_TRUE(loadStretchPreset(settings, 5, &dialog));
    EXPECT_EQ(settings.grainSize, 999.0);
    EXPECT_EQ(settings.overlap, 0.5) << "the dialog starts from the given values";
    EXPECT_EQ(dialog.m_calls, 2);
}

TEST(StretchPresets, FollowTheMusicalCategory)
{
    struct Case {
        const char* category;
        const char* instrument;
        const char* character;
        int32_t preset;
    };
    const Case cases[] = {
        {nullptr, "Clavi", "", 4},
        {"Keyboard", "Clavinet", "", 1},
        {"Keyboard", "Piano", "", 4},
        {"Guitar/Plucked", "", "Soft", 4},
        {"Guitar/Plucked", "", "Clean", 1},
        {"Bass", "E-Bass", "", 1},
        {"Brass", "Trumpet", "Single", 6},
        {"Woodwinds", "Flute", "Ensemble", 4},
        {"Synth Pad", "Synth  Choir", "", 2},
        {"Synth Pad", "Synth Choir", "", 4},
        {"Chromatic Perc.", "Other", "", 1},
        {"Chromatic Bells", "Other", "", 4},
        {"Chromatic Bells", "Glockenspiel", "", 1},
        {"Drum&Perc", "Kick", "", 4},
        {"Vocal", "Lead Vocal", "", 6},
        {"Vocal", "Rap", "", 3},
        {"Vocal", "Rap", "Ensemble", 4},
        {"Vocal", "Choir", "", 4},
        {"Guitar", "Other", "Clean", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(musicalCategoryPreset(c.category, c.instrument, c.character), c.preset)
            << (c.category ? c.category : "(none)") << " / " << c.instrument << " / " << c.character;
}

} // namespace stretchpresets_test
