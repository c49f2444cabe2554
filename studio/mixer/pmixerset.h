#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/object/funknown.h"

// One folder of a mixer set: which of the folder's channels a mixer view shows. One flag word per
// channel, bit 0x1 meaning "shown"; words are made on demand and a new word starts shown.
// User-interface thread.
class PMixerSetFolder : public CmObject {
    CM_DECLARE_CLASS(PMixerSetFolder, CmObject)
public:
    static constexpr uint32_t kShown = 0x1;

    PMixerSetFolder() = default;
    // The clone holds its own copy of the flag words.
    PMixerSetFolder(const PMixerSetFolder& other) = default;

    int32_t getChannelCount() const { return m_channelCount; }
    // Keeps the existing words, fills new ones with kShown and never shrinks the allocation.
    // False for a negative count.
    bool resize(int32_t channels);
    bool hasFlagWords() const { return !m_words.empty(); }
    // 0 outside the folder or without flag words.
    int32_t getChannelFlags(int32_t channel) const;
    // False outside the folder (the folder is resized first when the index is new).
    bool setChannelFlags(int32_t channel, int32_t flags);
    bool isChannelShown(int32_t channel) const;
    int32_t getShownCount() const;

    int32_t getFlags() const { return m_flags; }
    void setFlags(int32_t flags) { m_flags = flags; }
    const FString& getTitle() const { return m_title; }
    void setTitle(const char* title) { m_title = title; }

    // "Flags", "NumChannels", the integer list "ChannelFlags" (one entry per channel), "Title".
    bool storeAttributes(FAttributes& attributes) override;
    // All or nothing: a missing "ChannelFlags" entry or a bad count leaves the folder unchanged.
    bool restoreAttributes(FAttributes& attributes) override;
    // Channel count, Flags, one word per channel (1 without flag words), title.
    bool writeObject(FObjectArchiveBase& archive) override;
    // All or nothing; a channel count the record cannot hold is refused before anything is made.
    bool readObject(FObjectArchiveBase& archive) override;

private:
    // The read words replace the first ones; the allocation never shrinks.
    void takeWords(const std::vector<int32_t>& words);

    int32_t m_channelCount = 0;
    int32_t m_flags = 0;
    std::vector<int32_t> m_words; // at least m_channelCount words once any exists
    FString m_title;
};

// The remembered state of a mixer view: its window position, size, scroll and zoom, and per folder of
// channels which channels it shows. Registered by class name so archives can create it; owns its
// folders. User-interface thread.
class PMixerSet : public CmObject {
    CM_DECLARE_CLASS(PMixerSet, CmObject)
public:
    // The integer fields, in stored order.
    enum Field : int32_t {
        kX = 0,
        kY,
        kWidth,
        kHeight,
        kHorizontalScroll,
        kVerticalScroll,
        kHorizontalZoom,
        kVerticalZoom,
        kFlags,
        kFieldCount
    };
    // Refused by the readers: no mixer has that many folders, and the allocation stays bounded.
    static constexpr int32_t kMaxFolders = 4096;

    PMixerSet();
    // Clones the folders.
    PMixerSet(const PMixerSet& other);
    ~PMixerSet() override;

    int32_t getField(Field field) const;
    void setField(Field field, int32_t value);
    static const char* fieldName(Field field);
    const FString& getTitle() const { return m_title; }
    void setTitle(const char* title) { m_title = title; }

    int32_t getFolderCount() const { return static_cast<int32_t>(m_folders.size()); }
    // No reference added; null outside the set.
    PMixerSetFolder* getFolder(int32_t index) const;
    // Takes over the caller's reference; false for null.
    bool addFolder(PMixerSetFolder* folder);
    void removeAllFolders();

    // 0 for a folder outside the set.
    int32_t getChannelCount(int32_t folder) const;
    bool isChannelShown(int32_t folder, int32_t channel) const;
    int32_t getShownCount(int32_t folder) const;
    // The position, over all channels of all folders in order, of the n-th shown channel (from 0);
    // -1 when fewer are shown.
    virtual int32_t shownToChannelIndex(int32_t n) const;

    // The nine integers (64-bit), "Title", then the sub-list "Folders".
    bool storeAttributes(FAttributes& attributes) override;
    // All or nothing: on failure the set keeps what it had.
    bool restoreAttributes(FAttributes& attributes) override;
    // Folder count, the nine integers, title, then each folder in its own form.
    bool writeObject(FObjectArchiveBase& archive) override;
    // All or nothing; counts are checked against the record before anything is made.
    bool readObject(FObjectArchiveBase& archive) override;

private:
    int32_t m_fields[kFieldCount];
    FString m_title;
    std::vector<Orvantide::IPtr<PMixerSetFolder>> m_folders;
};
