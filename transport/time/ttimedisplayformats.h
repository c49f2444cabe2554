#pragma once

#include <cstdint>

#include "foundation/object/fstring.h"
#include "transport/time/ttimedomain.h"

// The display formats of times: their names, and the program-wide display options (the word itself,
// gTimeDisplayOptions, is declared with TTimeFields, which reads it at every split).
//
// The user-interface thread; the name of code 11 is kept in one program-wide text.

// The translated name of a format code; code 11 is "%d fps (User)" filled with gUserFrameRate. Any
// code outside 0..15 gives the empty text. The text stays valid until the next call for code 11.
const char* getTimeFormatName(TTimeDomain::Format format);
// True for the codes that the format choice groups as "Timecode": 2 to 7 and 12 to 15.
bool isTimecodeFormat(TTimeDomain::Format format);

// The whole option word, without any notification (a view drawing subframes sets bit 0 for the
// duration of its drawing and writes the old word back).
int32_t getTimeDisplayOptions();
void setTimeDisplayOptions(int32_t options);

// The preference "Show Timecode Subframes", page "Transport", stored under the owner "TTimeValue" and
// the key "Show Timecode Subframes"; the application shell binds its two-state preference to these.
constexpr const char* kShowSubframesPreferenceName = "Show Timecode Subframes";
constexpr const char* kShowSubframesPreferencePage = "Transport";
constexpr const char* kShowSubframesSettingsOwner = "TTimeValue";
constexpr const char* kShowSubframesSettingsKey = "Show Timecode Subframes";
bool getShowTimecodeSubframes();
// Writes bit 0; when the word changes, the redraw hook runs so that every time display redraws.
void setShowTimecodeSubframes(bool show);
// Installed by the window system: invalidates every open window that is not a modal dialog.
using TRedrawTimeDisplaysHook = void (*)();
void setRedrawTimeDisplaysHook(TRedrawTimeDisplaysHook hook);
