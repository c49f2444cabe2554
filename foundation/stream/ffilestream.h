#pragma once

#include <cstdint>
#include <string>

#include "foundation/stream/fstream.h"
#include "platform/file.h"

class UProgressHook;
namespace Orvantide {
class String;
}

// An FStream over one open file of the platform layer. It reads and writes exactly what the caller
// asks at a 64-bit position and records the first system error that occurs (a later failure never
// overwrites it). Every failed write also leaves a lasting error flag (isValid false), so a writer
// that checks only at the end still learns that bytes were lost. Unbuffered: callers that move many
// small pieces wrap it in a buffered stream.
//
// The file layer's file system opens these with its mode word and keeps the path object in the
// stream; code below the file layer opens them by native path. One thread at a time.
class FFileStream : public FStream {
    CM_DECLARE_CLASS(FFileStream, FStream)
public:
    // The mode word of the file layer (see its file system); the stream uses the write bits.
    static constexpr uint32_t kModeRead = 0x01;
    static constexpr uint32_t kModeWrite = 0x02;
    static constexpr uint32_t kModeShareWrite = 0x08;
    static constexpr uint32_t kModeDirect = 0x20;

    FFileStream() = default;
    // Closed, with the mode word the file system opens it with.
    explicit FFileStream(uint32_t mode) : m_mode(mode) {}
    // Closes the file; a close that fails then goes unseen, so writers call close() themselves.
    ~FFileStream() override;
    FFileStream(const FFileStream&) = delete;
    FFileStream& operator=(const FFileStream&) = delete;

    // Closes a file already open first; clears the errors. Without a mode word given at
    // construction, the mode becomes read, or read and write.
    [[nodiscard]] bool open(const std::string& path, platform::OpenMode mode);
    // False when a write failed earlier or the close itself failed.
    [[nodiscard]] bool close();
    // Flushes the file's data to the device.
    [[nodiscard]] bool sync();
    bool isOpen() const { return m_file.isOpen(); }
    // The native path text the file was opened with.
    const std::string& getPath() const { return m_path; }
    // The first errno value recorded, 0 when none.
    int lastError() const { return m_lastError; }

    // 0 at the end of the file and after an error; -1 when cancelled through the progress hook.
    int64_t read(void* buffer, int64_t count) override;
    // All the bytes or 0 (a partial write is a failure and sets the error flag); -1 when cancelled.
    int64_t write(const void* buffer, int64_t count) override;
    // The new position, or -1 (error recorded).
    int64_t seek(int64_t offset, int32_t mode) override;
    int64_t tell() override;

    void rewind() override;
    // Syncs a stream opened for writing (write or share-write bit); a failure is recorded.
    void flush() override;
    bool isValid() const override { return m_file.isOpen() && !m_writeFailed; }
    // Reads and writes add their counts to the hook's progress, seeks move it; null removes it.
    // Not owned.
    void setProgressHook(UProgressHook* hook) { m_progressHook = hook; }

    uint32_t getMode() const { return m_mode; }
    // Mode AND (write | share-write) non-zero.
    bool isOpenedForWriting() const { return (m_mode & (kModeWrite | kModeShareWrite)) != 0; }
    // 1 when the file size is at most the position, else 0.
    int32_t isAtEnd();
    // Sets the file's end and keeps the position; false (error recorded) when the system refused.
    [[nodiscard]] bool setSize(int64_t size);
    // The file size, or -1 (error recorded).
    int64_t getSize();
    // The block size noted for direct transfers, 0 when none.
    uint32_t getSectorSize() const { return m_sectorSize; }
    void setSectorSize(uint32_t size) { m_sectorSize = size; }
    // The path object of the file layer; the stream holds a reference while it keeps it.
    CmObject* getPathObject() const { return m_pathObject; }
    void setPathObject(CmObject* path);
    // The preferred transfer size of the open file, 0 when unknown.
    int32_t getBlockSize() const { return m_file.blockSize(); }
    // A hint that the file is read front to back.
    void adviseSequential() { (void)m_file.adviseSequential(); }

    bool hasError() const { return m_lastError != 0; }
    void clearError() { m_lastError = 0; }
    // Records the code when it is not 0 and nothing is recorded yet.
    void setError(int code);
    // raw: the errno value; otherwise the file layer's code (0 stays 0, failures are negative).
    int32_t getError(bool raw) const;
    // The system's message for the error; "No error occurred." (translated) when none.
    void getErrorText(Orvantide::String& text) const;

private:
    void recordError();
    bool isCanceled() const;

    platform::File m_file;
    std::string m_path;
    uint32_t m_mode = 0;
    int m_lastError = 0;
    uint32_t m_sectorSize = 0;
    CmObject* m_pathObject = nullptr;
    UProgressHook* m_progressHook = nullptr;
    bool m_writeFailed = false;
};
