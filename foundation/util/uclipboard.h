#pragma once

#include <cstdint>

#include "foundation/text/udatapackage.h"

class CmString;
class FFileType;

// The program's clipboard: a data package of copied objects (copy and paste between the program's
// editors work on objects), which also puts a plain-text form of each added object on the system
// clipboard when the object can be exported as a "Text File" (see IObjectExporter). Text leaves the
// program as UTF-8.
//
// Callers copy with clear() followed by add() of a new object, which they then release; they paste
// by walking count() and getAt(). One instance for the whole run, made on first use.
// User-interface thread only.
class UClipboard : public UDataPackage {
    CM_DECLARE_CLASS(UClipboard, UDataPackage)
public:
    static UClipboard& instance();

    UClipboard() = default;

    // Empties the system clipboard, then removes every object.
    void clear() override;
    // Replaces the system clipboard's contents by the object's text when it exports as text (an
    // object without text leaves the system clipboard as it was), then adds the object.
    bool add(CmObject* object) override;

    // "Text File": Mac type "TEXT", extension "txt", MIME type "text/plain".
    static const FFileType& textFileType();
};

// Kinds of data on the system clipboard.
enum class ClipboardKind : int32_t { PlainText = 0, RichText = 1, Bitmap = 2 };

// Sets the kind's data from a CmString (both text kinds), leaving the other formats alone. False when
// the object is no CmString, for bitmaps (not supported), or when the system clipboard refuses.
[[nodiscard]] bool putClipboard(CmObject* object, ClipboardKind kind);
bool hasClipboardFormat(ClipboardKind kind);
// A new CmString with the clipboard's text of that kind; null when there is none or for bitmaps.
[[nodiscard]] Orvantide::IPtr<CmString> getClipboardText(ClipboardKind kind);
