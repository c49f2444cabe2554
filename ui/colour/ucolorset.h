#pragma once

#include <cstdint>
#include <vector>

#include "foundation/graphics/ucolor.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"

// A named, ordered list of named colours with a second list of defaults it can be reset to. Colours
// are kept packed as 0x00RRGGBB. Every change sets a flag and, unless announcements are suspended,
// announces change code 1 once; while suspended the flags accumulate into one announcement at the
// end. An entry added takes the look scheme's named colour "ColorSet.<set>.<index>.<entry>" (names
// untranslated) when the scheme has one. UI thread.
class UColorSet : public CmObject {
    CM_DECLARE_CLASS(UColorSet, CmObject)
public:
    static constexpr uint16_t kFixedSize = 0x1;
    static constexpr uint16_t kColorsChanged = 0x2;
    static constexpr uint16_t kEntriesChanged = 0x4;
    static constexpr uint16_t kNameChanged = 0x8;
    static constexpr uint16_t kSuspended = 0x10;

    explicit UColorSet(const char* name = nullptr);
    // Copies everything, the flag word included.
    UColorSet(const UColorSet& other);
    UColorSet& operator=(const UColorSet&) = delete;
    static UColorSet* create() { return new UColorSet; }

    int32_t getCount() const { return static_cast<int32_t>(m_colors.size()); }
    int32_t getDefaultCount() const { return static_cast<int32_t>(m_defaultColors.size()); }
    const Orvantide::String& getName() const { return m_name; }
    uint16_t getFlags() const { return m_flags; }
    bool isFixedSize() const { return (m_flags & kFixedSize) != 0; }
    void setFixedSize(bool fixed);
    uint32_t getPackedColor(int32_t index) const;
    uint32_t getPackedDefault(int32_t index) const;
    const Orvantide::String& getDefaultName(int32_t index) const;

    // An index outside 0..count-1 appends.
    void addColor(const char* name, const UColor* color, int32_t index);
    void removeAll();
    void removeAt(int32_t index);
    void resetToDefaults();
    void increaseSaturation(int32_t delta);
    void decreaseSaturation(int32_t delta);
    void increaseLuminance(int32_t delta);
    void decreaseLuminance(int32_t delta);

    // -1 when no entry has the name.
    bool findColorIndex(const char* name, int32_t* index) const;
    // A shared colour the next call overwrites; table entry 1 (white) out of range.
    UColor& getColor(int32_t index) const;
    UColor& getColorByName(const char* name) const;
    // "Index out of range!" out of range.
    const Orvantide::String& getColorName(int32_t index) const;
    int32_t indexOfColor(const UColor* color) const;
    void setColor(int32_t index, const UColor* color);
    void setColorByName(const char* name, const UColor* color);
    void setColorName(int32_t index, const char* text);
    void setName(const char* name);
    void storeAsDefaults();
    void suspendChanges(bool on);
    void flushChanges();

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // Reading checks every count against the bytes left and stops at the first failed read: the
    // answer is false then and the set keeps what it held.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;

private:
    enum class HlsPart { Saturation, Luminance };
    void shiftHls(HlsPart part, int32_t delta);
    void applySchemeOverride(int32_t index, const char* entryName);

    std::vector<uint32_t> m_colors;
    std::vector<uint32_t> m_defaultColors;
    std::vector<Orvantide::String> m_names;
    std::vector<Orvantide::String> m_defaultNames;
    Orvantide::String m_name;
    uint16_t m_flags = 0;
};
