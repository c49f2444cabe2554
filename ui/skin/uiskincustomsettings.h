#pragma once

#include "foundation/object/funknown.h"

class FCustomSettingsNode;
class UCustomViewSettings;

// The settings object a "customsettings" resource describes: extended settings (with groups, the
// items' groups by name, commands and shortcuts) when its style says "extended", else plain
// settings whose items carry a group number. Variant items go into the variant list. The document
// makes one for each request; the caller owns it. UI thread.
Orvantide::IPtr<UCustomViewSettings> makeCustomSettings(const FCustomSettingsNode& node);
