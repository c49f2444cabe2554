#pragma once

#include <cstdint>
#include <memory>

#include "foundation/archive/fobjectarchivebase.h"

namespace Orvantide {
class String;
}

// The older binary object archive, read when older files are imported. One top-level object (or
// string) per archive run, written in two passes: the first only counts, so that the header can
// give the total size and a table of every class {name, size of its first object, version}.
// Header: int32 0x61526348, int32 total size, int32 class count, the class entries (string, int32,
// int16). Each object occurrence starts with a record header: int16 0xFFFE for null; int16 class
// index and int32 data size before the object's data; int16 0xFFFF and int32 object index for an
// object met before. Integers follow the stream's byte order.
//
// Reading trusts nothing: every count, size and index is checked against the input and the tables,
// only persistent classes (FPersistentClasses) are created, objects of unknown classes are skipped
// as null, and each object reads through a window that holds exactly its record. A malformed record
// header sets kIndexedRecordError. Objects read stay alive until the archive ends.
class FIndexedObjectArchive : public FObjectArchiveBase {
public:
    FIndexedObjectArchive(FStream* stream, bool writing);
    ~FIndexedObjectArchive() override;

    using FObjectArchiveBase::readObject;
    using FObjectArchiveBase::writeObject;
    // At the top: the whole two-pass archive. Inside an object's writeObject: one record.
    [[nodiscard]] bool writeObject(CmObject* object, bool shared) override;
    // At the top: the header and one object, leaving the stream at the archive's end. Inside an
    // object's readObject: one record.
    [[nodiscard]] Orvantide::IPtr<CmObject> readObject(const char* className, bool shared) override;
    // The format has no class-only records.
    [[nodiscard]] bool writeClassOnly(const CmClassInfo* record) override;
    [[nodiscard]] const CmClassInfo* readClassOnly() override;
    int64_t getBytesLeft() const override;

    // A string as an archive of its own, in the same two-pass form (header, then the string).
    [[nodiscard]] bool writeString(const Orvantide::String& text);
    [[nodiscard]] bool readString(Orvantide::String& text);

private:
    struct Tables;

    template <class Body> bool writeTwoPasses(Body body);
    [[nodiscard]] bool writeHeader(int32_t totalSize);
    [[nodiscard]] bool writeRecord(CmObject* object, bool shared);
    [[nodiscard]] bool readHeader(int64_t& end);
    Orvantide::IPtr<CmObject> readRecord(const char* className);
    void finishTopRead(int64_t end);

    FStream* m_realStream = nullptr;
    int32_t m_depth = 0;
    bool m_counting = false;
    std::unique_ptr<Tables> m_tables;
};
