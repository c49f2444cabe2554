#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/draw/ubitmapkinds.h"

class UDIBitmap;

// A picture tinted with the colour of its group in the current colour theme: the grey level of
// each source pixel scales the theme colour, the alpha stays the source's. The tinted picture is a
// 32-bit copy of the source's size, drawn in its place. Least form: the theme manager, when there is
// one, installs the colour lookup and calls retint when the theme changes; a group the theme does not
// know tints black, as a new theme item is. UI thread.
class UColorThemeBitmap : public UDelegatedBitmap {
    CM_DECLARE_CLASS(UColorThemeBitmap, UDelegatedBitmap)
public:
    // The current theme's colour of a group as red, green, blue from 0 to 1; false when it has none.
    using ThemeColorLookup = bool (*)(const char* group, float& red, float& green, float& blue);
    static void setThemeColorLookup(ThemeColorLookup lookup) { s_lookup = lookup; }

    // Holds a reference on the source and tints itself at once.
    UColorThemeBitmap(UDIBitmap* source, std::string_view group);
    UColorThemeBitmap(const UColorThemeBitmap&) = delete;
    UColorThemeBitmap& operator=(const UColorThemeBitmap&) = delete;
    ~UColorThemeBitmap() override;

    const std::string& getGroup() const { return m_group; }
    UDIBitmap* getSource() const { return m_source.get(); }

    // Tints with the current theme's colour for the group.
    void retint();
    void tint(float red, float green, float blue);

private:
    Orvantide::IPtr<UDIBitmap> m_source;
    std::string m_group;
    static inline ThemeColorLookup s_lookup = nullptr;
};
