#include "ui/colour/ucolorset.h"

#include <algorithm>
#include <cstdio>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(UColorSet, 0)
CM_REGISTER_PERSISTENT(UColorSet)

namespace ucolorset_detail {

// Stored texts longer than this are skipped and read as empty.
constexpr int32_t kMaxStoredText = 50000;

const char* untranslated(const char* text)
{
    const char* key = findKey(text);
    return key ? key : text;
}

bool writeSetText(FStream& stream, const Orvantide::String& text)
{
    const char* chars = text.getText();
    if (!chars || !*chars)
        return stream.writeInt32(0);
    return stream.writeStringWithLength(chars);
}

bool readSetText(FObjectArchiveBase& archive, FStream& stream, Orvantide::String& text)
{
    int32_t length = 0;
    if (!stream.readInt32(length) || length < 0 || length > archive.getBytesLeft())
        return false;
    if (length == 0 || length > kMaxStoredText) {
        char skip[256];
        for (int32_t left = length; left > 0;) {
            const int32_t part = std::min<int32_t>(left, sizeof skip);
            if (stream.read(skip, part) != part)
                return false;
            left -= part;
        }
        text = "";
        return true;
    }
    std::vector<char> bytes(static_cast<size_t>(length));
    if (stream.read(bytes.data(), length) != length)
        return false;
    bytes.back() = 0;
    text = bytes.data();
    return true;
}

struct StoredEntry {
    Orvantide::String name;
    uint32_t color = 0;
};

// The smallest an entry takes in the binary form: a text length and a colour.
constexpr int64_t kMinEntryBytes = 8;

bool readEntries(FObjectArchiveBase& archive, FStream& stream, std::vector<StoredEntry>& entries)
{
    uint32_t count = 0;
    if (!stream.readUInt32(count) || int64_t(count) > archive.getBytesLeft() / kMinEntryBytes)
        return false;
    entries.resize(count);
    for (auto& entry : entries) {
        if (!readSetText(archive, stream, entry.name) || !stream.readUInt32(entry.color))
            return false;
    }
    return true;
}

} // namespace ucolorset_detail

UColorSet::UColorSet(const char* name) : m_name(name ? name : "") {}

UColorSet::UColorSet(const UColorSet& other)
    : CmObject(other),
      m_colors(other.m_colors),
      m_defaultColors(other.m_defaultColors),
      m_names(other.m_names),
      m_defaultNames(other.m_defaultNames),
      m_name(other.m_name),
      m_flags(other.m_flags)
{
}

void UColorSet::setFixedSize(bool fixed)
{
    m_flags = fixed ? (m_flags | kFixedSize) : (m_flags & ~kFixedSize);
}

uint32_t UColorSet::getPackedColor(int32_t index) const
{
    return index >= 0 && index < getCount() ? m_colors[size_t(index)] : 0;
}

uint32_t UColorSet::getPackedDefault(int32_t index) const
{
    return index >= 0 && index < getDefaultCount() ? m_defaultColors[size_t(index)] : 0;
}

const Orvantide::String& UColorSet::getDefaultName(int32_t index) const
{
    static const Orvantide::String s_none;
    return index >= 0 && index < getDefaultCount() ? m_defaultNames[size_t(index)] : s_none;
}

void UColorSet::flushChanges()
{
    if (m_flags & kSuspended)
        return;
    if (m_flags & (kColorsChanged | kEntriesChanged | kNameChanged)) {
        m_flags &= ~(kColorsChanged | kEntriesChanged | kNameChanged);
        changed(1);
    }
}

void UColorSet::suspendChanges(bool on)
{
    if (on) {
        m_flags |= kSuspended;
    } else if (m_flags & kSuspended) {
        m_flags &= ~kSuspended;
        flushChanges();
    }
}

void UColorSet::applySchemeOverride(int32_t index, const char* entryName)
{
    const char* setName = ucolorset_detail::untranslated(m_name.getText() ? m_name.getText() : "");
    const char* itemName = ucolorset_detail::untranslated(entryName ? entryName : "");
    std::string key = "ColorSet.";
    key.append(setName ? setName : "").append(".").append(std::to_string(index)).append(".");
    key.append(itemName ? itemName : "");
    UColor found;
    if (UScheme::defaultScheme().findSkinColor(key.c_str(), found) && index >= 0 && index < getCount()) {
        m_colors[size_t(index)] = found.getRGB();
        m_flags |= kColorsChanged;
        flushChanges();
    }
}

void UColorSet::addColor(const char* name, const UColor* color, int32_t index)
{
    const uint32_t packed = color ? color->getRGB() : 0;
    if (index >= 0 && index < getCount()) {
        m_colors.insert(m_colors.begin() + index, packed);
        m_names.insert(m_names.begin() + index, Orvantide::String(name ? name : ""));
    } else {
        index = getCount();
        m_colors.push_back(packed);
        m_names.emplace_back(name ? name : "");
    }
    applySchemeOverride(index, name);
    m_flags |= kEntriesChanged;
    flushChanges();
}

void UColorSet::removeAll()
{
    const bool wasSuspended = (m_flags & kSuspended) != 0;
    suspendChanges(true);
    if (!m_colors.empty()) {
        m_colors.clear();
        m_names.clear();
        m_flags |= kEntriesChanged;
    }
    if (!wasSuspended)
        suspendChanges(false);
}

void UColorSet::removeAt(int32_t index)
{
    if (index < 0 || index >= getCount())
        return;
    m_colors.erase(m_colors.begin() + index);
    m_names.erase(m_names.begin() + index);
    m_flags |= kEntriesChanged;
    flushChanges();
}

void UColorSet::resetToDefaults()
{
    const bool wasSuspended = (m_flags & kSuspended) != 0;
    suspendChanges(true);
    if (getCount() == getDefaultCount()) {
        for (int32_t i = 0; i < getCount(); ++i) {
            m_colors[size_t(i)] = m_defaultColors[size_t(i)];
            m_flags |= kColorsChanged;
            setColorName(i, m_defaultNames[size_t(i)].getText());
        }
        m_flags &= ~kEntriesChanged;
    } else {
        // addColor reads the defaults while the entries change: work on copies.
        const auto colors = m_defaultColors;
        const auto names = m_defaultNames;
        removeAll();
        for (size_t i = 0; i < colors.size(); ++i) {
            const UColor color = UColor::UColorWithRGB(colors[i]);
            addColor(names[i].getText(), &color, -1);
        }
        m_flags |= kEntriesChanged;
    }
    if (!wasSuspended)
        suspendChanges(false);
}

void UColorSet::shiftHls(HlsPart part, int32_t delta)
{
    const int32_t count = getCount();
    for (int32_t i = 0; i < count && i < getCount(); ++i) {
        UColor color = UColor::UColorWithRGB(m_colors[size_t(i)]);
        int32_t hue = 0, luminance = 0, saturation = 0;
        color.getHLS(hue, luminance, saturation);
        int32_t& component = part == HlsPart::Saturation ? saturation : luminance;
        component = delta >= 0 ? std::min(component + delta, 255) : std::max(component + delta, 0);
        color.setHLS(hue, luminance, saturation);
        m_colors[size_t(i)] = color.getRGB();
        m_flags |= kColorsChanged;
        flushChanges();
    }
}

void UColorSet::increaseSaturation(int32_t delta) { shiftHls(HlsPart::Saturation, delta); }
void UColorSet::decreaseSaturation(int32_t delta) { shiftHls(HlsPart::Saturation, -delta); }
void UColorSet::increaseLuminance(int32_t delta) { shiftHls(HlsPart::Luminance, delta); }
void UColorSet::decreaseLuminance(int32_t delta) { shiftHls(HlsPart::Luminance, -delta); }

bool UColorSet::findColorIndex(const char* name, int32_t* index) const
{
    for (int32_t i = 0; i < getCount(); ++i) {
        if (name && m_names[size_t(i)].compare(name, Orvantide::kCompareByDefault) == 0) {
            if (index)
                *index = i;
            return true;
        }
    }
    if (index)
        *index = -1;
    return false;
}

UColor& UColorSet::getColor(int32_t index) const
{
    static UColor s_color;
    s_color = index >= 0 && index < getCount() ? UColor::UColorWithRGB(m_colors[size_t(index)])
                                               : UColor::UColorFromTable(1);
    return s_color;
}

UColor& UColorSet::getColorByName(const char* name) const
{
    int32_t index = -1;
    findColorIndex(name, &index);
    return getColor(index);
}

const Orvantide::String& UColorSet::getColorName(int32_t index) const
{
    static const Orvantide::String s_outOfRange("Index out of range!");
    return index >= 0 && index < getCount() ? m_names[size_t(index)] : s_outOfRange;
}

int32_t UColorSet::indexOfColor(const UColor* color) const
{
    if (!color)
        return -1;
    for (int32_t i = 0; i < getCount(); ++i) {
        if (UColor::UColorWithRGB(m_colors[size_t(i)]).equals(*color))
            return i;
    }
    return -1;
}

void UColorSet::setColor(int32_t index, const UColor* color)
{
    if (!color || index < 0 || index >= getCount())
        return;
    m_colors[size_t(index)] = color->getRGB();
    m_flags |= kColorsChanged;
    flushChanges();
}

void UColorSet::setColorByName(const char* name, const UColor* color)
{
    int32_t index = -1;
    if (findColorIndex(name, &index))
        setColor(index, color);
}

void UColorSet::setColorName(int32_t index, const char* text)
{
    if (index >= 0 && index < getCount())
        m_names[size_t(index)] = text ? text : "";
    m_flags |= kColorsChanged;
    flushChanges();
}

void UColorSet::setName(const char* name)
{
    m_name = name ? name : "";
    m_flags |= kNameChanged;
    flushChanges();
}

void UColorSet::storeAsDefaults()
{
    m_defaultColors = m_colors;
    m_defaultNames = m_names;
}

bool UColorSet::storeAttributes(FAttributes& attributes)
{
    attributes.setText("SetName", m_name.getText() ? m_name.getText() : "");
    auto storeList = [&attributes](const char* key, const std::vector<Orvantide::String>& names,
                                   const std::vector<uint32_t>& colors) {
        for (size_t i = 0; i < colors.size(); ++i) {
            auto entry = Orvantide::IPtr<CmObject>::adopt(new FAttributes);
            auto* fields = static_cast<FAttributes*>(entry.get());
            fields->setText("Name", names[i].getText() ? names[i].getText() : "");
            fields->setInt64("Color", int64_t(colors[i]));
            attributes.addToSubList(key, std::move(entry));
        }
    };
    storeList("Set", m_names, m_colors);
    storeList("DefSet", m_defaultNames, m_defaultColors);
    if (isFixedSize())
        attributes.setInt64("FixedSize", 1);
    return true;
}

bool UColorSet::restoreAttributes(FAttributes& attributes)
{
    if (const char* setName = attributes.getText("SetName"))
        m_name = setName;
    const bool wasSuspended = (m_flags & kSuspended) != 0;
    suspendChanges(true);
    removeAll();
    m_defaultColors.clear();
    m_defaultNames.clear();
    attributes.rewindList("Set");
    while (auto object = attributes.getNextFromSubList("Set")) {
        auto* entry = castTo<FAttributes>(object.get());
        int64_t color = 0;
        const char* entryName = entry ? entry->getText("Name") : nullptr;
        if (entryName && entry->getInt64("Color", color)) {
            const UColor value = UColor::UColorWithRGB(uint32_t(color));
            addColor(entryName, &value, -1);
        }
    }
    attributes.rewindList("DefSet");
    while (auto object = attributes.getNextFromSubList("DefSet")) {
        auto* entry = castTo<FAttributes>(object.get());
        int64_t color = 0;
        const char* entryName = entry ? entry->getText("Name") : nullptr;
        if (entryName && entry->getInt64("Color", color)) {
            m_defaultColors.push_back(uint32_t(color) & 0xFFFFFFu);
            m_defaultNames.emplace_back(entryName);
        }
    }
    int64_t fixed = 0;
    setFixedSize(attributes.getInt64("FixedSize", fixed) && fixed != 0);
    m_flags |= kEntriesChanged;
    if (!wasSuspended)
        suspendChanges(false);
    return true;
}

bool UColorSet::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !ucolorset_detail::writeSetText(*stream, m_name) || !stream->writeUInt32(uint32_t(m_colors.size())))
        return false;
    for (size_t i = 0; i < m_colors.size(); ++i) {
        if (!ucolorset_detail::writeSetText(*stream, m_names[i]) || !stream->writeUInt32(m_colors[i]))
            return false;
    }
    if (!stream->writeUInt32(uint32_t(m_defaultColors.size())))
        return false;
    for (size_t i = 0; i < m_defaultColors.size(); ++i) {
        if (!ucolorset_detail::writeSetText(*stream, m_defaultNames[i]) || !stream->writeUInt32(m_defaultColors[i]))
            return false;
    }
    return stream->writeBool(isFixedSize());
}

bool UColorSet::readObject(FObjectArchiveBase& archive)
{
    using namespace ucolorset_detail;
    FStream* stream = archive.getStream();
    Orvantide::String newName;
    std::vector<StoredEntry> entries;
    std::vector<StoredEntry> defaults;
    bool fixed = false;
    // Everything is read before the set changes, so a cut or hostile archive leaves it as it was.
    if (!stream || !readSetText(archive, *stream, newName) || !readEntries(archive, *stream, entries) ||
        !readEntries(archive, *stream, defaults) || !stream->readBool(fixed)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    const bool wasSuspended = (m_flags & kSuspended) != 0;
    suspendChanges(true);
    m_name = newName;
    m_flags |= kNameChanged;
    removeAll();
    for (const auto& entry : entries) {
        const UColor color = UColor::UColorWithRGB(entry.color);
        addColor(entry.name.getText(), &color, -1);
    }
    m_defaultColors.clear();
    m_defaultNames.clear();
    for (const auto& entry : defaults) {
        m_defaultColors.push_back(entry.color);
        m_defaultNames.push_back(entry.name);
    }
    setFixedSize(fixed);
    if (!wasSuspended)
        suspendChanges(false);
    return true;
}
