#include "ui/skin/uiskinresources.h"

#include "files/image/udibitmap.h"
#include "ui/skin/uiskinnodes.h"

UIBitmapResourceValues UISkinResources::valuesOf(const FBitmapNode& node)
{
    UIBitmapResourceValues values;
    values.kind = node.getKind();
    values.path = node.getPath();
    values.data = node.getNodeText();
    values.hasMask = node.hasMask();
    if (values.hasMask)
        values.mask = node.getMask();
    values.alpha = node.getAlpha();

    if (const auto* strip = dynamic_cast<const FFilmStripNode*>(&node)) {
        values.frameCount = strip->getFrameCount();
        values.defaultFrame = strip->getDefaultFrame();
        values.frameAlign = strip->getFrameAlign();
        values.interval = strip->getInterval();
    } else if (const auto* stretched = dynamic_cast<const FDBitmapNode*>(&node)) {
        values.style = stretched->getStyle();
        values.centre = stretched->getCenter();
    } else if (const auto* themed = dynamic_cast<const FThemeBitmapNode*>(&node)) {
        values.group = themed->getGroup();
    } else if (const auto* section = dynamic_cast<const FSectionNode*>(&node)) {
        values.rect = section->getRect();
    }
    return values;
}

Orvantide::IPtr<UDIBitmap> UISkinResources::openBitmapFile(FBitmapNode& node, bool applyMask)
{
    const bool plain = node.getKind() == UIResourceBuilder::kKindBitmap;
    if (plain)
        if (auto* cached = dynamic_cast<UDIBitmap*>(node.getPictureObject()))
            return Orvantide::IPtr<UDIBitmap>::share(cached);
    auto picture = UIResourceBuilder::openBitmapFile(m_files, valuesOf(node), applyMask);
    if (plain && picture)
        node.setPicture(picture.get());
    return picture;
}

UBitmap* UISkinResources::createResourceObject(FBitmapNode& node, bool applyMask)
{
    if (auto* cached = dynamic_cast<UBitmap*>(node.getPictureObject()))
        return cached;
    if (node.getKind() == UIResourceBuilder::kKindBitmap)
        return openBitmapFile(node, true).get();   // the node keeps it
    auto object = UIResourceBuilder::createResourceObject(m_files, valuesOf(node), applyMask, m_lookup);
    if (object)
        node.setPicture(object.get());
    return object.get();
}
