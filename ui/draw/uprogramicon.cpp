#include "ui/draw/uprogramicon.h"

#include <algorithm>

#include "files/image/ubitmap.h"
#include "files/image/udibitmap.h"
#include "files/ui/uresourceref.h"
#include "ui/draw/ubuiltinpictures.h"

bool UProgramIcon::load(platform::Surface& icon, const FBuiltinResource* module)
{
    UResourceRef resource(UResourceRef::kRawData, UBuiltinPictures::iconFileName(UBuiltinPictures::kProgram), module);
    auto picture = Orvantide::IPtr<UDIBitmap>::adopt(new UDIBitmap(resource, 32));
    if (!picture->hasPixels() || picture->getDepth() != 32)
        return false;
    Orvantide::IPtr<UDIBitmap> scratch;
    const platform::ConstPixelView pixels = bitmapPixels(*picture, scratch);
    platform::Surface made(pixels.width, pixels.height);
    if (made.width() != pixels.width || made.height() != pixels.height)
        return false;
    for (int32_t y = 0; y < pixels.height; ++y)
        std::copy_n(pixels.row(y), pixels.width, made.row(y));
    icon = std::move(made);
    return true;
}
