#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

class FIntIDAttributeList;
class PTrackMixerDevice;
class UValue;

// Four-character codes as stored: the first character in the most significant byte.
constexpr uint32_t trackMixerTag(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

// The track mixer's remembered view settings: one attribute list (keyed by four-character IDs) per
// channel and one for the track mixer device itself. While the channels exist the lists are keyed
// by the channel objects; settings loaded from a project or a preset are keyed by ID path texts
// (node paths in the studio) and resolved to objects on first use. While locked (a project switch
// or load in progress) nothing resolves and lookups answer null.
//
// Key objects are not owned; the lists are. Owned by the track mixer device. User-interface thread.
// Restored in place only, into an object its owner made: files never create one.
class PTrackMixerAttributesSet : public CmObject {
    CM_DECLARE_CLASS(PTrackMixerAttributesSet, CmObject)
public:
    static constexpr int32_t kVersion = 2;
    static constexpr uint32_t kTagEntry = trackMixerTag('v', 'c', 'f', 'g');
    static constexpr uint32_t kTagEnd = trackMixerTag('v', 'e', 'n', 'd');

    // Settings of the track mixer device's own list.
    static constexpr uint32_t kViewType = trackMixerTag('x', 't', 'n', 'd');
    static constexpr uint32_t kFilter = trackMixerTag('d', 'F', 'l', 't');
    static constexpr uint32_t kOutputsShown = trackMixerTag('m', 's', 't', 'r');
    static constexpr uint32_t kInputsShown = trackMixerTag('i', 'n', 'p', 'u');
    static constexpr uint32_t kScrollPosition = trackMixerTag('h', 'P', 'o', 's');
    static constexpr uint32_t kInputsWidth = trackMixerTag('i', 'W', 'i', 'd');
    static constexpr uint32_t kInputsPosition = trackMixerTag('i', 'P', 'o', 's');
    static constexpr uint32_t kOutputsWidth = trackMixerTag('o', 'W', 'i', 'd');
    static constexpr uint32_t kOutputsPosition = trackMixerTag('o', 'P', 'o', 's');
    // Settings of a channel's list.
    static constexpr uint32_t kStripSize = trackMixerTag('s', 'i', 'z', 'e');
    static constexpr uint32_t kStripView = trackMixerTag('v', 'i', 'e', 'w');
    static constexpr uint32_t kCanHide = trackMixerTag('h', 'i', 'd', 'e');
    static constexpr uint32_t kDevicePanel = trackMixerTag('D', 'v', 'P', 'l');

    // Change told to dependents just before the set is stored into a preset.
    static constexpr int32_t kMessageAboutToStore = 1021;

    // For creation by class name: no owner, no preset value.
    PTrackMixerAttributesSet();
    // Makes the preset value over the owner's preset list when the presets layer supplies one.
    explicit PTrackMixerAttributesSet(PTrackMixerDevice* owner);
    // Copies every entry and the state; shares the preset value.
    PTrackMixerAttributesSet(const PTrackMixerAttributesSet& other);
    PTrackMixerAttributesSet& operator=(const PTrackMixerAttributesSet&) = delete;
    // Announces change 2.
    ~PTrackMixerAttributesSet() override;

    // The list of the key (by identity), resolving first when needed; with create a missing list is
    // added. Null while the set cannot resolve (locked), or when missing and not created.
    FIntIDAttributeList* lookup(CmObject* key, bool create);
    // Path keys become the nodes they name in the studio; entries whose path names nothing are
    // dropped. Nothing while locked.
    void resolve();
    // Every entry becomes keyed by its path (entries whose key has none are lost).
    void detachToPaths();
    void setLocked(bool locked) { m_locked = locked; }
    bool isLocked() const { return m_locked; }
    bool isUnresolved() const { return m_unresolved; }
    int32_t countEntries() const { return static_cast<int32_t>(m_entries.size()); }
    // The path text of an unresolved entry, else null.
    const char* getEntryPath(int32_t index) const;
    PTrackMixerDevice* getOwner() const { return m_owner; }
    UValue* getPresetValue() const { return m_presetValue; }

    // A device node's path in the studio; false for anything else, or a node outside the studio.
    [[nodiscard]] static bool getIDPath(CmObject* key, FString& path);

    // Version 2 (path texts); version 1 (node IDs) is read too.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "DataQueue" of {"IDPath", "Attributes"}; reading also takes "NodeID".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    struct Entry {
        CmObject* key = nullptr; // not owned; null while keyed by path
        FString path;
        std::unique_ptr<FIntIDAttributeList> list;
    };
    // Owner first, then its channels; or, when unresolved, the path-keyed entries as they are.
    void collectForWriting(std::vector<FString>& paths, std::vector<const FIntIDAttributeList*>& lists);
    void clearForReading();

    PTrackMixerDevice* m_owner = nullptr; // not owned
    std::vector<Entry> m_entries;
    bool m_unresolved = false;
    bool m_locked = false;
    UValue* m_presetValue = nullptr; // one reference
};
