#pragma once

#include <cstdint>
#include <memory>

#include "foundation/object/cminterfaces.h"
#include "foundation/object/cmobject.h"
#include "foundation/stream/fendianstream.h"
#include "foundation/stream/ffiletype.h"
#include "foundation/stream/ibstream.h"

class CmBuffer;

// The abstract stream: an object, a typed reader and writer, and the component stream interface
// (an IBStream member sharing the object's count). Adds block copies, comparison, text lines and
// length-prefixed texts (an int32 length counting the terminating zero, then the bytes).
// A stream belongs to one thread at a time; nothing here locks.
class FStream : public CmObject, public FEndianStream {
    CM_DECLARE_CLASS(FStream, CmObject)
public:
    FStream() = default;
    // Copies the byte order and the file type.
    FStream(const FStream& other);
    FStream& operator=(const FStream& other);
    ~FStream() override = default;

    // The stream interface, or whatever CmObject answers.
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    // The component stream interface over this stream; no reference added.
    Orvantide::IBStream* ibStream() { return &m_ibStream; }

    virtual void rewind() = 0;
    virtual void flush() {}
    virtual bool isValid() const { return true; }
    // Writes the whole content into the destination.
    [[nodiscard]] virtual bool writeTo(FStream& destination);
    // Reads one line into the buffer, keeping a final line feed unless it follows a carriage return
    // (then both are dropped); stops after a zero byte or when bufferSize - 1 bytes are stored.
    // Always terminates the text; answers its length. Nothing is read for a size below 1.
    virtual int64_t readLine(char* buffer, int64_t bufferSize);
    // The text's characters, and its terminating zero with the flag; answers the count written.
    virtual int64_t writeString(const char* text, bool withTerminator);
    virtual void setFlags(int32_t flags) { (void)flags; }

    const FFileType& getFileType() const { return m_fileType; }
    void setFileType(const FFileType& fileType) { m_fileType = fileType; }

    // Move count bytes in blocks of 1024; false when fewer came or fewer were written (what came
    // before the shortfall has been written).
    [[nodiscard]] bool copyFrom(FStream& source, uint32_t count);
    [[nodiscard]] bool copyTo(FStream& destination, uint32_t count);
    // Rewinds the source, then copies all of it; false when a write falls short.
    [[nodiscard]] bool copyAllFrom(FStream& source);
    // Rewinds both and compares their bytes.
    bool isEqualContent(FStream& other);

    // Null writes the length 0 alone.
    [[nodiscard]] bool writeStringWithLength(const char* text);
    // Null for a missing, non-positive or short text, and for a length the stream cannot hold; the
    // length is checked against the bytes left before anything is allocated.
    std::unique_ptr<char[]> readStringWithLength();
    static int64_t storedStringSize(const char* text);

    // Reads one line (ended by carriage returns and line feeds, which are skipped with any empty
    // lines after them) into the target's buffer as a terminated text. Trim mode 0 keeps the whole
    // line, 1 drops leading and trailing spaces and tabs, any other mode yields an empty text.
    // False at the end of the stream.
    [[nodiscard]] bool readTextLine(CmBuffer& target, int32_t trimMode);

protected:
    // Bytes between the position and the end, or -1 when the stream cannot tell.
    int64_t bytesLeft();
    // The position a seek in the mode asks for, from the stream's position and size; false when the
    // sum overflows or the mode is unknown.
    [[nodiscard]] static bool seekTarget(int64_t position, int64_t size, int64_t offset, int32_t mode,
                                         int64_t& target);

private:
    // Result codes over the primitives.
    class StreamInterface final : public Orvantide::InnerInterface<Orvantide::IBStream> {
    public:
        explicit StreamInterface(FStream& owner) : InnerInterface(owner), m_stream(owner) {}
        Orvantide::tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
        Orvantide::tresult write(const void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
        Orvantide::tresult seek(int64_t position, int32_t mode, int64_t* newPosition) override;
        Orvantide::tresult tell(int64_t* position) override;

    private:
        FStream& m_stream;
    };

    FFileType m_fileType;
    StreamInterface m_ibStream{*this};
};
