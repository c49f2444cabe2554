#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/object/cmobject.h"
#include "platform/cursor.h"

class FPath;
class FStream;
struct FBuiltinResource;
namespace platform {
class Display;
}

// A pointer shape: one of the system shapes, one of the program's cursor resources, one read from a
// cursor file, or one made from masks. The program's cursors are shared per identifier through a
// process-wide cache. The shape itself is shared by reference: a clone shows the same shape, and the
// shape goes when its last holder does. UI thread.
class UCursor : public CmObject {
    CM_DECLARE_CLASS(UCursor, CmObject)
public:
    // Identifiers 0 "arrow" to 18 "speaker"; resource number = kResourceBase + identifier.
    static constexpr int32_t kCursorCount = 19;
    static constexpr int32_t kResourceBase = 1000;

    // The cached cursor of an identifier with a reference for the caller, made on first use
    // (identifier 0: the system arrow; otherwise the program's cursor resource). A missing resource
    // gives a cursor without a shape.
    static UCursor* get(int32_t identifier);
    // The same for a resource number of a module (null: the program's own).
    static UCursor* getFromModule(int32_t number, const FBuiltinResource* module);
    // By exact, case-sensitive name; null for a name not in the list.
    static UCursor* getByName(const char* name);
    // Null outside 0 .. kCursorCount - 1.
    static const char* cursorName(int32_t identifier);
    // -1 for a name not in the list (or null).
    static int32_t cursorIdentifier(const char* name);
    // A new, uncached cursor of a system shape 0 to 11 (the caller's reference); null outside.
    static UCursor* getSystem(int32_t index);
    // Replaces the cached cursor of an identifier; the cache takes a reference of its own.
    static void setCached(int32_t identifier, UCursor* cursor);
    // Releases every cached cursor; a later get makes them again.
    static void releaseCachedCursors();
    // A new cursor from a cursor file (its first 32 x 32 image); the arrow for a bad file.
    static UCursor* fromStream(FStream& stream);
    // Null when the file cannot be opened.
    static UCursor* fromFile(const FPath& path);

    // The shared cursor of a system shape 0 to 11; null outside that range.
    static UCursor* systemCursor(int32_t index);
    // Null with the reason in `error` when the masks do not make a cursor.
    static UCursor* fromMasks(const uint8_t* andMask, const uint8_t* xorMask, int32_t width, int32_t height,
                              platform::Point hotSpot, std::string& error);

    UCursor();   // the arrow
    UCursor(const UCursor& other) = default;
    ~UCursor() override;

    // Null for a cursor whose resource is missing.
    const platform::Cursor* handle() const { return m_cursor.get(); }
    // The shape shown: the arrow for a cursor without one.
    const platform::Cursor& cursor() const;
    // Made from a cursor file or resource (not a system shape).
    bool isCreated() const { return m_created; }
    // Shows this shape over every window of the display.
    void set(platform::Display& display) const;

private:
    UCursor(std::shared_ptr<const platform::Cursor> cursor, bool created);

    std::shared_ptr<const platform::Cursor> m_cursor;
    bool m_created = false;
};
