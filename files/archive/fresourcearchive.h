#pragma once

#include <cstdint>

#include "files/archive/ffilearchive.h"
#include "foundation/object/funknown.h"

class FCompressionEngine;
class FFileType;
class FResourceEntry;
class FUID;

// Told about the entries a resource archive writes. The defaults accept everything and stop after a
// failure. Not owned by the archive.
class FResourceArchiveListener {
public:
    virtual ~FResourceArchiveListener() = default;
    // Before an entry's bytes are written.
    virtual void entryWriting(const FResourceEntry& entry) { (void)entry; }
    // Whether an item of a folder being added goes in.
    virtual bool acceptItem(const FPath& item) { return (void)item, true; }
    // Whether a rewrite goes on past an entry that cannot be opened.
    virtual bool continueAfterFailure(const FPath& entry) { return (void)entry, false; }
};

// The program's resource file ("Orvantide Resource File", ".orf"), all integers little-endian:
//   header     the 25 bytes "Orvantide Resource File\r\n"
//   data       the entries' stored bytes, back to back
//   directory  the entry records, pre-order; every folder's children end with a folder record ".."
//   footer     [engine id as 32 hex digits, versions 2 and 3] directorySize, entryCount,
//              footerSize (16 or 48), code "ORFF" (1), "ORF2" (2) or "ORF3" (3: 64-bit offsets)
// Writers make version 2 with a compression engine, else 1; readers take all three.
//
// Reading trusts nothing in the file: sizes and offsets must lie inside it, the entry count must fit
// the directory, folders nest at most kMaxDepth deep, names must be safe entry names, and only the
// registered compression engines are made. A file that breaks any of this is refused as a whole with
// an error code (getLastError). A rewrite replaces the old file only after the new one was written
// completely and synced; until then the old file stays as it was.
// Used on the user-interface thread.
class FResourceArchive : public FFileArchive {
    CM_DECLARE_CLASS(FResourceArchive, FFileArchive)
public:
    static constexpr const char* kHeader = "Orvantide Resource File\r\n";
    static constexpr int32_t kHeaderSize = 25;
    static constexpr int32_t kMaxDepth = 64;

    // Flags of build, create and rewrite.
    static constexpr uint32_t kIncludeSubFolders = 0x1;
    static constexpr uint32_t kUseEngine = 0x2;
    static constexpr uint32_t kSkipEmptyFolders = 0x4;

    // Why the last operation failed.
    enum class Error : int32_t {
        kErrorNone = 0,
        kErrorOpen,       // the file cannot be opened or created
        kErrorHeader,     // no resource file header
        kErrorFooter,     // unknown code or footer values outside the file
        kErrorDirectory,  // records that do not fit, bad kinds, offsets or sizes, nesting too deep
        kErrorUnsafeName, // an entry name that would leave its folder
        kErrorEngine,     // a compression engine that is not registered
        kErrorWrite,      // a write, sync, close or rename failed
        kErrorSource,     // an entry or file to copy could not be read
        kErrorCancelled,
    };
    using enum Error;

    FResourceArchive();
    explicit FResourceArchive(const FNPath* archivePath);
    // Reads from a stream the caller opened (bytes in memory, for one); a reference is held, and
    // open() reads it instead of a file.
    explicit FResourceArchive(FStream* stream);
    ~FResourceArchive() override;

    // The file type, its detector and the virtual file system's handler; once per run.
    static void registerFileType();
    static const FFileType& fileType();
    // The engines a resource file may name: only these are ever made from a file's identifier.
    static bool isRegisteredEngine(const FUID& id);

    // --- FFileArchive
    [[nodiscard]] bool build(const FPath& folder, uint32_t flags, UProgressHook* progress,
                             const char* engineClassId) override;
    [[nodiscard]] bool open() override;
    [[nodiscard]] bool rewrite(uint32_t flags, const FNPath* target, UProgressHook* progress) override;
    void close() override;
    FFileArchiveNode* createNode(bool folder) override;
    Orvantide::IPtr<FStream> openFile(const FPath& path, uint32_t mode, int32_t* error) override;
    int64_t getStreamSize(FStream& stream) override;

    // --- resource archive
    // Closes; with kUseEngine takes the engine; creates the file and writes the header.
    [[nodiscard]] virtual bool create(uint32_t flags, const char* engineClassId);
    virtual void setListener(FResourceArchiveListener* listener) { m_listener = listener; }
    // The registered engine of that class identifier (32 hex digits), or the first registered one
    // for null. True when an engine is kept; false (no engine) otherwise.
    [[nodiscard]] virtual bool setEngine(const char* engineClassId);
    // Writes directory and footer after the data; false when a byte did not reach the file.
    [[nodiscard]] virtual bool writeDirectory();
    // Writes a source's bytes as the entry's, packed when that pays. False on a short write, a
    // failed engine or a cancel.
    [[nodiscard]] bool writeEntryData(FStream& source, FResourceEntry& entry, UProgressHook* progress);
    // Adds a real folder's files (and with kIncludeSubFolders its sub-folders) below the entry.
    [[nodiscard]] bool addFolder(FResourceEntry& entry, const FPath& folder, uint32_t flags, UProgressHook* progress,
                                 bool& cancelled);
    // Syncs and closes an archive being written; false when the data may not have reached the disk.
    [[nodiscard]] bool finishWriting();

    void setShowErrors(bool show) { m_showErrors = show; }
    FCompressionEngine* getEngine() const { return m_engine.get(); }
    Error getLastError() const { return m_lastError; }
    // The version a reader found, 0 before.
    int32_t getVersion() const { return m_readVersion; }

private:
    bool fail(Error error);
    bool readDirectory(const uint8_t* data, int64_t size, int32_t count, bool wide, int64_t dataEnd);
    bool writeEntries(const FFileArchiveNode& folder, FStream& out, bool wide, int32_t& count) const;
    bool copyEntries(FFileArchiveNode& from, FResourceEntry& to, FResourceArchive& target, UProgressHook* progress,
                     bool& stopped);
    double estimate(FStream& source);

    Orvantide::IPtr<FCompressionEngine> m_engine;
    FResourceArchiveListener* m_listener = nullptr;
    Error m_lastError = kErrorNone;
    int32_t m_version = 0;
    int32_t m_readVersion = 0;
    bool m_showErrors = false;
};
