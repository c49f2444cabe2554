#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "files/system/ffilesystem.h"
#include "foundation/stream/fstream.h"
#include "foundation/object/funknown.h"

class FFileArchiveNode;
class FNPath;

// A file system whose files live inside one archive file. A tree of nodes in memory says which
// entries exist and where their bytes lie; entries are read straight out of the archive through
// window streams. An entry opened for writing (or created) is copied out to a cache folder on disk
// and served from there from then on; nothing changes the archive file until a subclass rewrites
// it. This class knows no file format: subclasses make the nodes, read and write the archive.
//
// Paths inside the archive are generic paths ("/Sounds/Kick.wav"; '/' separates, a '\' read from
// older texts too). Names compare ignoring case. Every entry name that comes from outside is
// checked with isSafeEntryName before it is joined to a real folder, so that nothing is ever read
// or written outside the cache or target folder.
//
// Used on the user-interface thread.
class FFileArchive : public FFileSystem {
    CM_DECLARE_CLASS(FFileArchive, FFileSystem)
public:
    static constexpr uint32_t kPersistentCache = 0x1; // stable cache name, kept, searched for missing entries
    static constexpr uint32_t kOwnHandles = 0x2;      // each entry stream opens the archive file again
    // The longest real path made for an entry.
    static constexpr int32_t kMaxRealPath = 260;

    FFileArchive();
    // archivePath may be null; it is copied.
    explicit FFileArchive(const FNPath* archivePath);
    // Over a stream the caller opened (a reference is held).
    explicit FFileArchive(FStream* stream);
    FFileArchive(const FFileArchive&) = delete;
    FFileArchive& operator=(const FFileArchive&) = delete;
    // Closes; a cache folder of this archive alone is removed with its contents.
    ~FFileArchive() override;

    // --- FFileSystem
    Orvantide::IPtr<FStream> createFile(const FPath& path, uint32_t mode, int32_t* error) override;
    Orvantide::IPtr<FStream> openFile(const FPath& path, uint32_t mode, int32_t* error) override;
    [[nodiscard]] bool closeStream(FStream& stream) override;
    [[nodiscard]] bool removeFile(const FPath& path) override;
    bool fileExists(const FPath& path) override;
    // A plain name only: a name that is unsafe, or already taken by a sibling, is refused.
    [[nodiscard]] bool renameEntry(FPath& path, const char* newName) override;
    bool getFileTimes(const FPath& path, int64_t* modified, int64_t* created) override;
    int64_t getStreamSize(FStream& stream) override;
    int64_t getFileSize(const FPath& path) override;
    Orvantide::IPtr<FFileIterator> newIterator(const FPath& folder, int32_t flags) override;

    // --- archive operations
    [[nodiscard]] virtual bool build(const FPath& folder, uint32_t flags, UProgressHook* progress,
                                     const char* engineClassId);
    // Closes first, then opens the archive file for reading.
    [[nodiscard]] virtual bool open();
    // Writes a new archive of the entries not removed; subclasses.
    [[nodiscard]] virtual bool rewrite(uint32_t flags, const FNPath* target, UProgressHook* progress);
    virtual void close();
    // Attaches every file in the folder beside the archive (named as the archive without its
    // extension) to the entry of the same relative path; with create, missing entries are made.
    // True when that folder exists.
    virtual bool adoptLooseFiles(bool create);
    // Copies one entry into the target folder (an FNPath), keeping its name.
    [[nodiscard]] virtual bool extractFile(const FPath& entry, const FPath& targetFolder, UProgressHook* progress);
    // Copies a folder's tree into the target folder (a folder of the folder's name is made there
    // unless it is the root). Stops at a cancel; false when any copy failed.
    [[nodiscard]] virtual bool extractFolder(const FPath& folder, const FPath& targetFolder, UProgressHook* progress);
    [[nodiscard]] bool extractAll(const FPath& targetFolder, UProgressHook* progress);
    // Finds or makes the entry and serves it from the real file from now on.
    [[nodiscard]] virtual bool redirect(const FPath& path, FNPath* realPath);
    // A new node of the subclass's kind, or null.
    virtual FFileArchiveNode* createNode(bool folder);
    // The entry's bytes as a stream, or null.
    virtual Orvantide::IPtr<FStream> openEntryStream(FFileArchiveNode& node);

    // The node for a path inside the archive, the root for the root path; null when missing.
    FFileArchiveNode* findNode(const FPath& path) const;
    // Makes the folders (and for a file path the file node) of a path; null when a component is
    // not a safe name or no node can be made.
    FFileArchiveNode* makeNodes(const FPath& path);
    // The real file of an entry: its real file, or the path below the cache folder; null when the
    // text would be too long or the path holds an unsafe component.
    Orvantide::IPtr<FNPath> getRealPath(const FPath& path, FFileArchiveNode* node);
    // The cache folder, made on first use; null when it cannot be made.
    FNPath* getCacheFolder();
    // The tree as text, for debugging.
    void dump(std::string& out) const;

    FNPath* getArchivePath() const { return m_archivePath.get(); }
    FStream* getStream() const { return m_stream.get(); }
    FFileArchiveNode* getRoot() const { return m_root.get(); }
    uint32_t getFlags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    int32_t getOpenEntries() const { return m_openEntries; }
    void setExtra(CmObject* extra);

    // Called by the entry streams of their own handle.
    void entryOpened() { ++m_openEntries; }
    void entryClosed() { --m_openEntries; }

protected:
    void setRoot(FFileArchiveNode* root);   // takes the caller's reference
    void setStream(Orvantide::IPtr<FStream> stream, bool ownStream);
    // Hands the stream over without closing it.
    Orvantide::IPtr<FStream> takeStream()
    {
        m_streamFromPath = false;
        return std::move(m_stream);
    }
    // The extraction walk below an existing target folder.
    bool extractChildren(FFileArchiveNode& folder, const FNPath& target, UProgressHook* progress, bool& cancelled);
    // Opens a progress phase over `total` bytes, scaled by powers of ten into the 32-bit range.
    static void beginByteProgress(UProgressHook& progress, int64_t total);

private:
    Orvantide::IPtr<FNPath> m_archivePath;
    Orvantide::IPtr<FStream> m_stream;
    Orvantide::IPtr<FFileArchiveNode> m_root;
    Orvantide::IPtr<CmObject> m_extra;
    Orvantide::IPtr<FNPath> m_cacheFolder;
    uint32_t m_flags = 0;
    int32_t m_openEntries = 0;
    bool m_streamFromPath = false;
};
