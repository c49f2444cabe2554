#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/funknown.h"

class FMemoryStream;
class FStream;
namespace platform {
class Cursor;
}
struct FBuiltinResource;

// Names one raw-data resource of a module and opens it. The program's resources are the files it
// ships under resources/, built into it (FDataResource); another module offers its own table, ended
// by an entry with a null name. A resource is found by name, ignoring ASCII case, or by number: the
// number n (its low 16 bits) names the resource "#n".
//
// A small value record. It does not own the name text: the caller keeps it alive while the record is
// used. One thread at a time; the resource bytes themselves never change.
class UResourceRef {
public:
    static constexpr int16_t kNone = 0;
    static constexpr int16_t kCursor = 1;
    static constexpr int16_t kRawData = 2;

    // A null module is the program's own.
    UResourceRef(int16_t kind, int32_t number, const FBuiltinResource* module = nullptr);
    UResourceRef(int16_t kind, const char* name, const FBuiltinResource* module = nullptr);
    virtual ~UResourceRef() = default;

    int16_t getKind() const { return m_kind; }
    int32_t getNumber() const { return m_number; }
    const char* getName() const { return m_name; }

    // Kind-1 references: the module's cursor file, by name, or by number as "cursor<number>.cur"
    // (the number's low 16 bits). Null for other kinds, a missing resource or a bad file.
    std::unique_ptr<platform::Cursor> loadCursor();
    // The name of the cursor file of a resource number.
    static void cursorFileName(int32_t number, char (&name)[24]);
    // Reads a cursor file from the stream's position: the first 32 x 32 image with its hot spot.
    // Null when the file is not a cursor file, its directory or an image lies past its end, or it
    // has no 32 x 32 image.
    static std::unique_ptr<platform::Cursor> readCursorFile(FStream& stream);

    // The size in bytes of a raw-data resource, looked up once; 0 for other kinds and for a resource
    // the module lacks.
    int32_t getSize();
    // A new stream over the resource's bytes, whatever the kind, or null when the module lacks it.
    // The stream reads the bytes in place and refuses writes.
    Orvantide::IPtr<FMemoryStream> openStream();

private:
    const FBuiltinResource* find() const;
    const FBuiltinResource* findNamed(const char* name) const;

    int16_t m_kind;
    int32_t m_number;
    const char* m_name;
    const FBuiltinResource* m_module;
    int32_t m_size = 0;
};
