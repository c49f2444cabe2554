#pragma once

#include <cstdint>

#include "foundation/object/fstring.h"
#include "foundation/object/funknown.h"

class FPath;

// Parsing of content URLs: a scheme, ':', two separators ("//", or "\\" in texts of older versions),
// the archive's identifier, then the path inside the archive ("zyksound://0123...CDEF/Drums/Kick.wav").
// It lives beside the paths so that the file system can tell such texts from disk paths without the
// archive registry (FArchiveManager, which answers these through its base). Inner paths never leave
// their archive: "." and ".." components make a path no content URL of any archive. Any thread.
class FContentUrl {
public:
    // The full text begins with "zyksound:" or "vorlantise:".
    static bool isContentUrl(const FPath& path);
    static bool getScheme(const FPath& path, Orvantide::String& scheme);
    // Upper case; false when empty.
    static bool getArchiveName(const FPath& path, Orvantide::String& name);
    static bool getRootText(const FPath& path, Orvantide::String& text);
    // The path inside the archive ("/" for the root itself), with the path's kind; null for a text
    // that is no content URL or holds "." or ".." components.
    static Orvantide::IPtr<FPath> getInnerPath(const FPath& path);
    static bool isArchiveRoot(const FPath& path);

protected:
    // Where the identifier lies in a content URL text, [start, end); false for no URL or no identifier.
    static bool findArchiveName(const char* text, int32_t& start, int32_t& end);
};
