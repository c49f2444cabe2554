#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

class CmObject;
class CmClassInfo;
class FStream;

// The binary object archive handed to CmObject::readObject and writeObject: objects are written with
// the names and versions of their classes and read back by creating each one by class name and
// letting it read its own data. During an object's readObject, getVersion answers the version its
// class had when the object was written.
//
// An archive works in one direction on one stream, which it does not own, and belongs to one thread.
// Errors are kept (getError) and do not stop further calls; check getError after a series.
class FObjectArchiveBase {
public:
    enum Error : int32_t {
        kNoError = 0,
        kIndexedRecordError = 1,   // a record header of the indexed format could not be read
        kObjectRefused = -97,      // an object refused to read itself
        kRecordError = -98,        // unreadable or malformed record, object not created, bad reference
        kStreamError = -99,        // the stream reports an error
        kClassError = -100,        // class name unreadable, or object not of the requested class
    };
    // The longest class name a stored record may carry.
    static constexpr int32_t kMaxClassName = 256;

    FObjectArchiveBase(FStream* stream, bool writing);
    virtual ~FObjectArchiveBase();
    FObjectArchiveBase(const FObjectArchiveBase&) = delete;
    FObjectArchiveBase& operator=(const FObjectArchiveBase&) = delete;

    // Reads one object, as shared. A class name, when given, must be a class the object is-a.
    // Answers the caller's reference, or null (a null object, an unknown class, an error).
    [[nodiscard]] virtual Orvantide::IPtr<CmObject> readObject(const char* className);
    // Writes one object (null allowed), as shared.
    [[nodiscard]] virtual bool writeObject(CmObject* object);
    // Shared objects are written once; later writes of the same object refer back to the first.
    [[nodiscard]] virtual bool writeObject(CmObject* object, bool shared) = 0;
    [[nodiscard]] virtual Orvantide::IPtr<CmObject> readObject(const char* className, bool shared) = 0;
    virtual int16_t getVersion() const;
    // The version with which the named class was read in this archive; 0 when it was not.
    virtual int16_t getClassVersion(const char* className) const;
    // Hands one reference of an object read by this archive to the archive, which releases it when
    // it ends. False when the archive did not read the object: the caller keeps its reference then,
    // which is why this stays a plain pointer.
    virtual bool retainObject(CmObject* object);
    [[nodiscard]] virtual bool writeClassOnly(const CmClassInfo* record) = 0;
    [[nodiscard]] virtual const CmClassInfo* readClassOnly() = 0;

    // The error; a stream that is no longer valid turns "none" into kStreamError first.
    int32_t getError();
    FStream* getStream() const { return m_stream; }
    bool isWriting() const { return m_writing != 0; }
    // Bytes that the object being read may still read: up to the end of its record, or of the
    // stream outside any record. Readers check a size read from the input against it before they
    // allocate. Answers 0 when writing.
    virtual int64_t getBytesLeft() const;
    // For objects that find their own data malformed; the first error set is kept.
    void setError(int32_t error);
    // For readers of lists that drop a failed entry and go on with the next.
    void clearError() { m_error = kNoError; }

protected:
    FStream* m_stream;
    int32_t m_writing;
    int32_t m_error = kNoError;
    int16_t m_version = 0;
};
