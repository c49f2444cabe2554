#include "project/pmediadescriptor.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(PMediaDescriptor, 1)
CM_REGISTER_PERSISTENT(PMediaDescriptor)

namespace {
constexpr const char* kMediaDescriptorAttributesKey = "Attributes";
}

PMediaDescriptor::PMediaDescriptor(CmObject* path) : m_path(Orvantide::IPtr<CmObject>::share(path)) {}

PMediaDescriptor::PMediaDescriptor(const PMediaDescriptor& other)
    : MListNode(other), m_mediumFlags(other.m_mediumFlags & ~(kMediumChecked | kMediumAvailable)),
      m_path(Orvantide::IPtr<CmObject>::share(other.m_path.get())), m_assetId(other.m_assetId),
      m_originTime(other.m_originTime)
{
    m_attributeList = other.m_attributeList;
}

PMediaDescriptor::~PMediaDescriptor() = default;

bool PMediaDescriptor::setFilePath(CmObject* path, int32_t index)
{
    if (index != 0)
        return false;
    m_path = Orvantide::IPtr<CmObject>::share(path);
    setMediumFlag(kMediumChecked, false);
    return true;
}

bool PMediaDescriptor::isAvailable()
{
    if (!hasMediumFlag(kMediumChecked))
        return checkAvailability();
    return hasMediumFlag(kMediumAvailable);
}

bool PMediaDescriptor::checkAvailability()
{
    const bool wasChecked = hasMediumFlag(kMediumChecked);
    const bool before = hasMediumFlag(kMediumAvailable);
    bool available = isFileAvailable(-1);
    for (int32_t i = 0, n = getFileCount(); available && i < n; ++i)
        available = isFileAvailable(i);
    setMediumFlag(kMediumChecked, true);
    setMediumFlag(kMediumAvailable, available);
    if (wasChecked && before != available)
        addFlags(kChangeAvailability);
    return available;
}

bool PMediaDescriptor::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    auto* that = castTo<PMediaDescriptor>(const_cast<CmObject*>(other));
    if (!that)
        return false;
    // The queries are not const in the media kinds (they may read a header); they change no state
    // that equality depends on.
    auto* self = const_cast<PMediaDescriptor*>(this);
    if (self->getLength() != that->getLength() || self->getFileCount() != that->getFileCount())
        return false;
    for (int32_t i = 0, n = self->getFileCount(); i < n; ++i) {
        CmObject* a = self->getFilePath(i);
        CmObject* b = that->getFilePath(i);
        if (a != b && (!a || !b || !a->isEqual(b)))
            return false;
    }
    return true;
}

bool PMediaDescriptor::setOriginTime(double seconds)
{
    if (!std::isfinite(seconds))
        return false;
    if (seconds == m_originTime)
        return true;
    m_originTime = seconds;
    addFlags(kChangeOriginTime);
    deferChanged(1);
    return true;
}

std::string PMediaDescriptor::numberedName(const char* base, int32_t number)
{
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, " (%d)", static_cast<int>(number));
    return std::string(base ? base : "") + suffix;
}

void PMediaDescriptor::durationText(double seconds, Orvantide::String& out)
{
    char text[64];
    if (!std::isfinite(seconds) || seconds < 0.0)
        seconds = 0.0;
    if (seconds < 60.0) {
        std::snprintf(text, sizeof text, "%.3lf s", seconds);
    } else {
        // The time value without its last four characters (".mmm").
        const auto whole = static_cast<int64_t>(seconds);
        const int64_t hours = whole / 3600, minutes = (whole / 60) % 60, secs = whole % 60;
        if (seconds < 3600.0)
            std::snprintf(text, sizeof text, "%lld:%02lld m", static_cast<long long>(minutes),
                          static_cast<long long>(secs));
        else
            std::snprintf(text, sizeof text, "%lld:%02lld:%02lld h", static_cast<long long>(hours),
                          static_cast<long long>(minutes), static_cast<long long>(secs));
    }
    out = text;
}

void PMediaDescriptor::getDurationText(Orvantide::String& out)
{
    const double rate = getSampleRate();
    if (!(rate > 0.0)) {
        out = "";
        return;
    }
    durationText(static_cast<double>(getLength()) / rate, out);
}

bool PMediaDescriptor::writeObject(FObjectArchiveBase& archive)
{
    if (!MListNode::writeObject(archive) || !archive.writeObject(m_path.get()))
        return false;
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeInt32(m_historyNumber) || !stream->writeDouble(m_originTime) ||
        !stream->writeStringWithLength(m_assetId.c_str())) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return m_attributeList.write(archive) && archive.getError() == FObjectArchiveBase::kNoError;
}

bool PMediaDescriptor::readObject(FObjectArchiveBase& archive)
{
    if (!MListNode::readObject(archive))
        return false;
    auto path = archive.readObject(nullptr);
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    FStream* stream = archive.getStream();
    int32_t history = 0;
    double origin = 0.0;
    if (!stream || !stream->readInt32(history) || !stream->readDouble(origin)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    const std::unique_ptr<char[]> asset = stream->readStringWithLength();
    if (!asset) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (!std::isfinite(origin)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    if (!m_attributeList.read(archive))
        return false;
    m_path = std::move(path);
    m_historyNumber = history;
    m_originTime = origin;
    m_assetId = asset.get();
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool PMediaDescriptor::storeAttributes(FAttributes& attributes)
{
    if (!MListNode::storeAttributes(attributes))
        return false;
    if (m_path)
        attributes.setObject("Path", m_path);
    attributes.setInt64("History Number", m_historyNumber);
    attributes.setDouble("Origin Time", m_originTime);
    if (!m_assetId.empty())
        attributes.setText("AssetOID", m_assetId.c_str());
    if (!m_attributeList.isEmpty())
        attributes.storeIdAttributes(m_attributeList, kMediaDescriptorAttributesKey);
    return true;
}

bool PMediaDescriptor::restoreAttributes(FAttributes& attributes)
{
    if (!MListNode::restoreAttributes(attributes))
        return false;
    if (attributes.contains("Path"))
        m_path = attributes.getObject("Path");
    int32_t history = 0;
    if (attributes.getInt32("History Number", history))
        m_historyNumber = history;
    double origin = 0.0;
    if (attributes.getDouble("Origin Time", origin) && std::isfinite(origin))
        m_originTime = origin;
    if (const char* asset = attributes.getText("AssetOID"))
        m_assetId = asset;
    (void)attributes.restoreIdAttributes(m_attributeList, kMediaDescriptorAttributesKey, true);
    return true;
}
