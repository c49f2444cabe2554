#pragma once

#include <cstdint>

// The time-stretch settings of a clip and the table of stretch presets. The clip keeps the chosen
// index as its "Stretch Preset"; the sample editor's parameter dialog is preset 5.
struct PStretchSettings {
    int32_t preset = 4;
    double grainSize = 1740.0;
    double overlap = 0.14;
    double variance = 1.0;
};

// The stretch parameter dialog that the window system provides; false when the user cancels.
class IStretchParameterDialog {
public:
    virtual bool edit(PStretchSettings& settings) = 0;

protected:
    ~IStretchParameterDialog() = default;
};

// Loads preset `index` into the settings: 0 to 4 from the table, 5 through the dialog on the given
// values (false, nothing changed, when cancelled or without a dialog), 6 keeps the given values;
// other indexes take the fallback values. The settings' preset becomes the index.
bool loadStretchPreset(PStretchSettings& settings, int32_t index, IStretchParameterDialog* dialog = nullptr);

// The preset that suits a file's musical category, instrument and character texts (null texts are
// absent); 4 without a category.
int32_t musicalCategoryPreset(const char* category, const char* instrument, const char* character);
