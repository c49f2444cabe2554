#pragma once

#include <string_view>

#include "ui/skin/uiresourcebuilder.h"
#include "ui/skin/uiresourcefiles.h"

class FBitmapNode;
class UBitmap;
class UDIBitmap;

// The objects of a document's bitmap resource nodes: each is made on first request from the node's
// values and the skin's files, and kept in the node until the node is read again or destroyed; a
// request that makes nothing leaves the node without object, so the next one tries again. Other
// bitmap resources are reached through the document's lookup by name. UI thread.
class UISkinResources {
public:
    UISkinResources(const UISkinFiles& files, UIResourceBuilder::BitmapLookup lookup)
        : m_files(files), m_lookup(std::move(lookup))
    {
    }

    // The node's picture file; null when it cannot be read. A "bitmap" keeps it as its object; the
    // variants keep the object made over it instead.
    Orvantide::IPtr<UDIBitmap> openBitmapFile(FBitmapNode& node, bool applyMask);
    // The node's object by its kind (film strip, stretchable, theme picture, section, else its
    // picture), cached in the node.
    UBitmap* createResourceObject(FBitmapNode& node, bool applyMask);

    // The values the node stands for. The variants' own values are read from the attributes the
    // node kept as read.
    static UIBitmapResourceValues valuesOf(const FBitmapNode& node);

    const UISkinFiles& getFiles() const { return m_files; }

private:
    UISkinFiles m_files;
    UIResourceBuilder::BitmapLookup m_lookup;
};
