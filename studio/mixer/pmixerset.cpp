#include "studio/mixer/pmixerset.h"

#include <algorithm>
#include <utility>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

using Orvantide::IPtr;

CM_REGISTER_CLASS(PMixerSetFolder, 1)
CM_REGISTER_PERSISTENT(PMixerSetFolder)
CM_REGISTER_CLASS(PMixerSet, 1)
CM_REGISTER_PERSISTENT(PMixerSet)

namespace {

constexpr const char* kFieldNames[PMixerSet::kFieldCount] = {
    "X", "Y", "Width", "Height", "Horizontal Scroll", "Vertical Scroll", "Horizontal Zoom", "Vertical Zoom", "Flags",
};
constexpr int32_t kFieldDefaults[PMixerSet::kFieldCount] = {40, 100, 200, 400, 0, 0, 0, 0, 0};

// The smallest stored folder: channel count, flags and an empty title's length.
constexpr int64_t kMinFolderBytes = 12;

// A whole-number attribute that must fit 32 bits; absent leaves the value as it is.
bool readInt32Attribute(const FAttributes& attributes, const char* name, int32_t& value)
{
    int64_t wide = 0;
    if (!attributes.getInt64(name, wide))
        return true;
    if (wide < INT32_MIN || wide > INT32_MAX)
        return false;
    value = static_cast<int32_t>(wide);
    return true;
}

} // namespace

// --- PMixerSetFolder

bool PMixerSetFolder::resize(int32_t channels)
{
    if (channels < 0)
        return false;
    if (static_cast<size_t>(channels) > m_words.size())
        m_words.resize(static_cast<size_t>(channels), static_cast<int32_t>(kShown));
    m_channelCount = channels;
    return true;
}

int32_t PMixerSetFolder::getChannelFlags(int32_t channel) const
{
    if (channel < 0 || channel >= m_channelCount || static_cast<size_t>(channel) >= m_words.size())
        return 0;
    return m_words[static_cast<size_t>(channel)];
}

bool PMixerSetFolder::setChannelFlags(int32_t channel, int32_t flags)
{
    if (channel < 0 || channel >= m_channelCount)
        return false;
    if (static_cast<size_t>(channel) >= m_words.size())
        m_words.resize(static_cast<size_t>(m_channelCount), static_cast<int32_t>(kShown));
    m_words[static_cast<size_t>(channel)] = flags;
    return true;
}

bool PMixerSetFolder::isChannelShown(int32_t channel) const
{
    return (static_cast<uint32_t>(getChannelFlags(channel)) & kShown) != 0;
}

int32_t PMixerSetFolder::getShownCount() const
{
    int32_t shown = 0;
    for (int32_t i = 0; i < m_channelCount; ++i)
        shown += isChannelShown(i) ? 1 : 0;
    return shown;
}

void PMixerSetFolder::takeWords(const std::vector<int32_t>& words)
{
    if (m_words.size() < words.size())
        m_words.resize(words.size());
    std::copy(words.begin(), words.end(), m_words.begin());
}

bool PMixerSetFolder::storeAttributes(FAttributes& attributes)
{
    attributes.setInt64("Flags", m_flags);
    attributes.setInt64("NumChannels", m_channelCount);
    for (int32_t i = 0; i < m_channelCount; ++i)
        attributes.addListInt("ChannelFlags", hasFlagWords() ? getChannelFlags(i) : 1);
    attributes.setString("Title", m_title);
    return true;
}

bool PMixerSetFolder::restoreAttributes(FAttributes& attributes)
{
    int32_t flags = m_flags;
    if (!readInt32Attribute(attributes, "Flags", flags))
        return false;
    int64_t channels = 0;
    if (!attributes.getInt64("NumChannels", channels) || channels < 0)
        return false;
    // The list must hold an entry per channel; checking first keeps a hostile count from allocating.
    attributes.rewindList("ChannelFlags");
    if (channels > attributes.getListCount("ChannelFlags"))
        return false;
    std::vector<int32_t> words(static_cast<size_t>(channels));
    for (auto& word : words) {
        if (!attributes.getNextListInt32("ChannelFlags", word))
            return false;
    }
    m_flags = flags;
    takeWords(words);
    m_channelCount = static_cast<int32_t>(channels);
    Orvantide::String title;
    if (attributes.getString("Title", title))
        m_title = title;
    return true;
}

bool PMixerSetFolder::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(m_channelCount) || !stream->writeInt32(m_flags))
        return false;
    for (int32_t i = 0; i < m_channelCount; ++i) {
        if (!stream->writeInt32(hasFlagWords() ? getChannelFlags(i) : 1))
            return false;
    }
    return m_title.writeToStream(*stream);
}

bool PMixerSetFolder::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t channels = 0;
    int32_t flags = 0;
    if (!stream || !stream->readInt32(channels) || !stream->readInt32(flags))
        return false;
    // Each channel takes one word, and the title's length follows them.
    if (channels < 0 || static_cast<int64_t>(channels) * 4 + 4 > archive.getBytesLeft()) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    std::vector<int32_t> words(static_cast<size_t>(channels));
    if (channels > 0 && !stream->readInt32Array(words.data(), channels))
        return false;
    FString title;
    if (!title.readFromStream(*stream))
        return false;
    m_channelCount = channels;
    m_flags = flags;
    takeWords(words);
    m_title = std::move(title);
    return true;
}

// --- PMixerSet

PMixerSet::PMixerSet() : m_title("Default")
{
    for (int32_t i = 0; i < kFieldCount; ++i)
        m_fields[i] = kFieldDefaults[i];
}

PMixerSet::PMixerSet(const PMixerSet& other) : CmObject(other), m_title(other.m_title)
{
    for (int32_t i = 0; i < kFieldCount; ++i)
        m_fields[i] = other.m_fields[i];
    m_folders.reserve(other.m_folders.size());
    for (const auto& folder : other.m_folders)
        m_folders.push_back(IPtr<PMixerSetFolder>::adopt(new PMixerSetFolder(*folder)));
}

PMixerSet::~PMixerSet() = default;

int32_t PMixerSet::getField(Field field) const
{
    return field >= 0 && field < kFieldCount ? m_fields[field] : 0;
}

void PMixerSet::setField(Field field, int32_t value)
{
    if (field >= 0 && field < kFieldCount)
        m_fields[field] = value;
}

const char* PMixerSet::fieldName(Field field)
{
    return field >= 0 && field < kFieldCount ? kFieldNames[field] : "";
}

PMixerSetFolder* PMixerSet::getFolder(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_folders.size())
        return nullptr;
    return m_folders[static_cast<size_t>(index)].get();
}

bool PMixerSet::addFolder(PMixerSetFolder* folder)
{
    if (!folder)
        return false;
    m_folders.push_back(IPtr<PMixerSetFolder>::adopt(folder));
    return true;
}

void PMixerSet::removeAllFolders() { m_folders.clear(); }

int32_t PMixerSet::getChannelCount(int32_t folder) const
{
    const PMixerSetFolder* entry = getFolder(folder);
    return entry ? entry->getChannelCount() : 0;
}

bool PMixerSet::isChannelShown(int32_t folder, int32_t channel) const
{
    const PMixerSetFolder* entry = getFolder(folder);
    return entry && entry->isChannelShown(channel);
}

int32_t PMixerSet::getShownCount(int32_t folder) const
{
    const PMixerSetFolder* entry = getFolder(folder);
    return entry ? entry->getShownCount() : 0;
}

int32_t PMixerSet::shownToChannelIndex(int32_t n) const
{
    if (n < 0)
        return -1;
    int32_t position = 0;
    int32_t shown = 0;
    for (const auto& folder : m_folders) {
        for (int32_t i = 0; i < folder->getChannelCount(); ++i, ++position) {
            if (folder->isChannelShown(i) && shown++ == n)
                return position;
        }
    }
    return -1;
}

bool PMixerSet::storeAttributes(FAttributes& attributes)
{
    for (int32_t i = 0; i < kFieldCount; ++i)
        attributes.setInt64(kFieldNames[i], m_fields[i]);
    attributes.setString("Title", m_title);
    for (const auto& folder : m_folders) {
        if (!attributes.addObjectToSubList("Folders", folder.get()))
            return false;
    }
    return true;
}

bool PMixerSet::restoreAttributes(FAttributes& attributes)
{
    int32_t fields[kFieldCount];
    for (int32_t i = 0; i < kFieldCount; ++i) {
        fields[i] = m_fields[i];
        if (!readInt32Attribute(attributes, kFieldNames[i], fields[i]))
            return false;
    }
    Orvantide::String title(m_title);
    if (attributes.contains("Title") && !attributes.getString("Title", title))
        return false;
    const int32_t count = attributes.getListCount("Folders");
    if (count > kMaxFolders)
        return false;
    attributes.rewindList("Folders");
    std::vector<IPtr<PMixerSetFolder>> folders;
    folders.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto folder = IPtr<PMixerSetFolder>::adopt(new PMixerSetFolder);
        if (!attributes.restoreNextFromSubList("Folders", folder.get()))
            return false;
        folders.push_back(std::move(folder));
    }
    for (int32_t i = 0; i < kFieldCount; ++i)
        m_fields[i] = fields[i];
    m_title = title;
    m_folders = std::move(folders);
    return true;
}

bool PMixerSet::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(getFolderCount()))
        return false;
    for (int32_t i = 0; i < kFieldCount; ++i) {
        if (!stream->writeInt32(m_fields[i]))
            return false;
    }
    if (!m_title.writeToStream(*stream))
        return false;
    for (const auto& folder : m_folders) {
        if (!folder->writeObject(archive))
            return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool PMixerSet::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t count = 0;
    int32_t fields[kFieldCount];
    if (!stream || !stream->readInt32(count) || !stream->readInt32Array(fields, kFieldCount))
        return false;
    FString title;
    if (!title.readFromStream(*stream))
        return false;
    if (count < 0 || count > kMaxFolders || count * kMinFolderBytes > archive.getBytesLeft()) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    std::vector<IPtr<PMixerSetFolder>> folders;
    folders.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto folder = IPtr<PMixerSetFolder>::adopt(new PMixerSetFolder);
        if (!folder->readObject(archive))
            return false;
        folders.push_back(std::move(folder));
    }
    for (int32_t i = 0; i < kFieldCount; ++i)
        m_fields[i] = fields[i];
    m_title = std::move(title);
    m_folders = std::move(folders);
    return true;
}
