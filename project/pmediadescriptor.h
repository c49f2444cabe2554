#pragma once

#include <cstdint>
#include <string>

#include "foundation/archive/fstringidattributelist.h"
#include "project/mlistnode.h"

class MRootPool;
namespace Orvantide {
class String;
}

// One medium of a project's pool (an audio clip, a video): a list node (its children are the
// markers and hitpoints of the medium) with the file it stands for, a named attribute list that is
// stored with it, an asset identifier and the time-code origin. The pool owns it; events and
// commands hold further references. User-interface thread; children under the root's lock.
class PMediaDescriptor : public MListNode {
    CM_DECLARE_CLASS(PMediaDescriptor, MListNode)
public:
    // Medium flags.
    enum MediumFlag : uint32_t {
        kMediumMarked = 0x1,
        kMediumAccessed = 0x2,   // kept for stored flag words; clips count their accessors
        kMediumRendered = 0x4,   // rendered to a new file
        kMediumFromArchive = 0x8,
        kMediumChecked = 0x10,   // availability has been checked
        kMediumAvailable = 0x20,
    };
    // Change bits of the descriptor.
    static constexpr uint32_t kChangeAvailability = 0x400 | 0x1;
    static constexpr uint32_t kChangeOriginTime = 0x800;

    PMediaDescriptor() = default;
    // Takes a reference to the path (any object that names the medium's source; may be null).
    explicit PMediaDescriptor(CmObject* path);
    // Name, path, attribute list, asset identifier and origin time; history number 0.
    PMediaDescriptor(const PMediaDescriptor& other);
    ~PMediaDescriptor() override;

    // ---- the medium's files, refined by the media kinds
    virtual int64_t getLength() { return 0; }
    virtual double getSampleRate() { return 0.0; }
    virtual int32_t getFileCount() { return 1; }
    // Index 0 is the primary path; borrowed.
    virtual CmObject* getFilePath(int32_t index) { return index == 0 ? m_path.get() : nullptr; }
    // Only index 0; a reference is taken, null clears.
    virtual bool setFilePath(CmObject* path, int32_t index);
    // -1: the whole medium.
    virtual bool isFileAvailable(int32_t index) { (void)index; return m_path != nullptr; }

    // Asks the files once and keeps the answer (flags 0x10 and 0x20) until checkAvailability; a
    // changed answer sets change bits 0x401.
    bool isAvailable();
    bool checkAvailability();

    // Same length, same file count and equal paths.
    bool isEqual(const CmObject* other) const override;

    uint32_t getMediumFlags() const { return m_mediumFlags; }
    bool hasMediumFlag(uint32_t flag) const { return (m_mediumFlags & flag) != 0; }
    void setMediumFlag(uint32_t flag, bool on) { m_mediumFlags = on ? (m_mediumFlags | flag) : (m_mediumFlags & ~flag); }

    int32_t getHistoryNumber() const { return m_historyNumber; }
    void setHistoryNumber(int32_t number) { m_historyNumber = number; }
    const std::string& getAssetId() const { return m_assetId; }
    void setAssetId(const char* text) { m_assetId = text ? text : ""; }
    double getOriginTime() const { return m_originTime; }
    // Non-finite seconds are refused; a change sets change bit 0x800 and is announced.
    virtual bool setOriginTime(double seconds);

    MRootPool* getPool() const { return m_pool; }
    virtual void setPool(MRootPool* pool) { m_pool = pool; }

    FStringIDAttributeList& attributeList() { return m_attributeList; }
    const FStringIDAttributeList& attributeList() const { return m_attributeList; }

    // "base (n)", the form the pool gives a second medium of the same name.
    static std::string numberedName(const char* base, int32_t number);
    // Below 60 s "%.3lf s"; below an hour "m:ss m"; else "h:mm:ss h".
    static void durationText(double seconds, Orvantide::String& out);
    // The medium's length at its rate as a duration text; empty without a rate.
    void getDurationText(Orvantide::String& out);

    // The list node, then "Path", "History Number", "Origin Time", "AssetOID" and the attribute
    // list ("Attributes"). Binary: the node, the path object, history number (int32), origin time
    // (double), asset text, attribute list.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    FStringIDAttributeList m_attributeList;
    int32_t m_historyNumber = 0;
    uint32_t m_mediumFlags = 0;
    Orvantide::IPtr<CmObject> m_path;
    MRootPool* m_pool = nullptr; // the pool owns the descriptor
    std::string m_assetId;
    double m_originTime = 0.0;
};
