#include "project/audio/mregionmarker.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fintidattributelist.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(MRegionMarker, 2)
CM_REGISTER_PERSISTENT(MRegionMarker)

MRegionMarker::MRegionMarker(const char* name) : m_name(name ? name : "") {}

MRegionMarker::MRegionMarker(const MRegionMarker& other)
    : MEvent(other), m_origin(other.m_origin), m_name(other.m_name), m_start(other.m_start),
      m_length(other.m_length), m_snap(other.m_snap)
{
}

double MRegionMarker::getClampedSnap() const
{
    if (m_snap < m_start)
        return m_start;
    return std::min(m_snap, m_start + m_length);
}

bool MRegionMarker::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeStringWithLength(m_name.c_str()) || !stream->writeDouble(m_start) ||
        !stream->writeDouble(m_length) || !stream->writeDouble(m_origin) || !stream->writeDouble(m_snap)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    const bool written = getAttributes() ? getAttributes()->write(archive) : stream->writeInt32(0);
    return written && archive.getError() == FObjectArchiveBase::kNoError;
}

bool MRegionMarker::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    const std::unique_ptr<char[]> name = stream->readStringWithLength();
    double start = 0.0, length = 0.0, origin = m_origin, snap = m_snap;
    const int16_t version = archive.getClassVersion(kClassName);
    bool ok = name && stream->readDouble(start) && stream->readDouble(length);
    if (ok && version > 0)
        ok = stream->readDouble(origin);
    if (ok && version > 1)
        ok = stream->readDouble(snap);
    if (!ok) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (!std::isfinite(start) || !std::isfinite(length) || !std::isfinite(origin) || !std::isfinite(snap)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    if (version > 1 && !attributes().read(archive))
        return false;
    m_name = name.get();
    m_start = start;
    m_length = length;
    m_origin = origin;
    m_snap = snap;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool MRegionMarker::storeAttributes(FAttributes& attributes)
{
    attributes.setString("Name", Orvantide::String(m_name.c_str()));
    attributes.setDouble("Start", m_start);
    attributes.setDouble("Length", m_length);
    attributes.setDouble("Origin", m_origin);
    attributes.setDouble("Snap", m_snap);
    return true;
}

bool MRegionMarker::restoreAttributes(FAttributes& attributes)
{
    Orvantide::String name;
    if (attributes.contains("Name") && attributes.getString("Name", name))
        m_name = name.isEmpty() ? "" : name.getText();
    const auto restore = [&](const char* key, double& field) {
        double value = 0.0;
        if (attributes.contains(key) && attributes.getDouble(key, value) && std::isfinite(value))
            field = value;
    };
    restore("Start", m_start);
    restore("Length", m_length);
    restore("Origin", m_origin);
    restore("Snap", m_snap);
    return true;
}
