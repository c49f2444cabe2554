#include "ui/window/udesktopdrop.h"

#include "files/path/fpath.h"
#include "ui/window/udragpack.h"

bool UDesktopDropTarget::dragOver(UDragPack& pack)
{
    if (!s_opener)
        return false;
    for (int32_t i = 0; i < pack.count(); ++i)
        if (CmObject* path = pack.getAt(i, "FPath"))
            if (s_opener->canOpen(*static_cast<FPath*>(path)))
                return true;
    return false;
}

int32_t UDesktopDropTarget::drop(UDragPack& pack)
{
    if (!s_opener)
        return UDragPack::kRefused;
    s_opener->bringFrameToFront();
    bool opened = false;
    // Opening may change the package (a document that takes the drop as its own): walk a copy.
    UDataPackage items(pack);
    for (int32_t i = 0; i < items.count(); ++i)
        if (CmObject* path = items.getAt(i, "FPath"))
            opened = s_opener->open(*static_cast<FPath*>(path)) || opened;
    return opened ? UDragPack::kCopied : UDragPack::kRefused;
}
