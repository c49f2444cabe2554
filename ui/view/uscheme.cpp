#include "ui/view/uscheme.h"

UScheme& UScheme::defaultScheme()
{
    static UScheme s_scheme;
    return s_scheme;
}

platform::Color UScheme::brushColor(int32_t brush) const
{
    if (brush == kToolTipBackground)
        return platform::rgb(255, 255, 225);
    if (brush == kToolTipText)
        return platform::rgb(0, 0, 0);
    return platform::rgb(236, 236, 236);
}

std::string UScheme::fontFamily(int32_t font) const
{
    (void)font;
    return "DejaVu Sans";
}

double UScheme::fontSize(int32_t font) const
{
    (void)font;
    return 13.0;
}
