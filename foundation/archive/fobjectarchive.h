#pragma once

#include <cstdint>
#include <memory>

#include "foundation/archive/fobjectarchivebase.h"

// The current binary object archive format, written in one pass. An object is a class part, an int32
// size and the bytes its writeObject wrote; a shared object met again is an int32 back reference to
// the offset of its size field; null is int32 0. A class is written once as a record (int32 -1 for
// the object's class, -2 for each base not yet written, each with its name and int16 version) and
// referred to afterwards as 0x80000000 plus the record's offset. Offsets count from the stream
// position at which the archive was made; integers follow the stream's byte order.
//
// Reading trusts nothing: sizes are checked against the enclosing record and the stream, class and
// object references must point back to records already met, only persistent classes
// (FPersistentClasses) are created, and objects of unknown classes are skipped as null.
// Objects read as shared stay alive until the archive ends, so later references to them are safe.
class FObjectArchive : public FObjectArchiveBase {
public:
    FObjectArchive(FStream* stream, bool writing);
    ~FObjectArchive() override;

    using FObjectArchiveBase::readObject;
    using FObjectArchiveBase::writeObject;
    [[nodiscard]] bool writeObject(CmObject* object, bool shared) override;
    [[nodiscard]] Orvantide::IPtr<CmObject> readObject(const char* className, bool shared) override;
    int16_t getClassVersion(const char* className) const override;
    bool retainObject(CmObject* object) override;
    // The class part, then int32 0.
    [[nodiscard]] bool writeClassOnly(const CmClassInfo* record) override;
    // Reads a class part; a known class's version becomes the current version.
    [[nodiscard]] const CmClassInfo* readClassOnly() override;
    int64_t getBytesLeft() const override;

private:
    struct Reading;
    struct Writing;

    // What a class part yields when read.
    struct ClassPart {
        int32_t tag = 0;                    // 0 null object, > 0 back reference, < 0 a class
        const CmClassInfo* record = nullptr; // null for an unknown class
        int16_t version = 0;
        bool creatable = false;             // registered as persistent and has a creator
        int32_t size = 0;                   // the size field that followed (classes only)
    };

    [[nodiscard]] bool writeClass(const CmClassInfo* record);
    [[nodiscard]] bool writeRecord(int32_t tag, const CmClassInfo* record);
    [[nodiscard]] bool readClass(ClassPart& part);
    [[nodiscard]] bool readRecordAt(int64_t offset, ClassPart& part);
    [[nodiscard]] bool readRecordBody(int32_t tag, int32_t offset, ClassPart& part);
    [[nodiscard]] bool readName(char* name, int32_t capacity, bool& fits);
    [[nodiscard]] bool readTag(int32_t& value);
    [[nodiscard]] bool seekTo(int64_t offset);
    Orvantide::IPtr<CmObject> backReference(int32_t offset, const char* className);
    int64_t position() const;   // relative to the start

    int64_t m_start = 0;
    int64_t m_limit = 0;   // reading: end of the record being read, or of the stream
    std::unique_ptr<Reading> m_readState;
    std::unique_ptr<Writing> m_writeState;
};
