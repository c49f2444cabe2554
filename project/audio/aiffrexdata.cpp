#include "project/audio/aiffrexdata.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(AiffRexData, 1)
CM_REGISTER_PERSISTENT(AiffRexData)

namespace {
constexpr int64_t kAiffRexSliceBytes = 4 + 4 + 8;
}

AiffRexData::AiffRexData(int32_t capacity)
{
    if (capacity > 0)
        m_slices.reserve(static_cast<size_t>(capacity));
}

bool AiffRexData::isEqualTo(const AiffRexData& other) const
{
    return m_tempo == other.m_tempo && m_ppqBase == other.m_ppqBase && m_slices == other.m_slices;
}

bool AiffRexData::isEqual(const CmObject* other) const
{
    const auto* that = castTo<AiffRexData>(const_cast<CmObject*>(other));
    return that && isEqualTo(*that);
}

bool AiffRexData::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    bool ok = stream && stream->writeDouble(m_tempo) && stream->writeInt32(m_ppqBase) &&
              stream->writeInt32(countSlices());
    for (size_t i = 0; ok && i < m_slices.size(); ++i)
        ok = stream->writeInt32(m_slices[i].position) && stream->writeInt32(m_slices[i].length) &&
             stream->writeDouble(m_slices[i].ppq);
    if (!ok)
        archive.setError(FObjectArchiveBase::kStreamError);
    return ok && archive.getError() == FObjectArchiveBase::kNoError;
}

bool AiffRexData::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    double tempo = 0.0;
    int32_t base = 0, count = 0;
    if (!stream || !stream->readDouble(tempo) || !stream->readInt32(base) || !stream->readInt32(count)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    const int64_t left = archive.getBytesLeft();
    if (count < 0 || (left >= 0 && static_cast<int64_t>(count) * kAiffRexSliceBytes > left)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    std::vector<AiffRexSlice> read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        AiffRexSlice slice;
        if (!stream->readInt32(slice.position) || !stream->readInt32(slice.length) || !stream->readDouble(slice.ppq)) {
            archive.setError(FObjectArchiveBase::kStreamError);
            return false;
        }
        read.push_back(slice);
    }
    m_tempo = tempo;
    m_ppqBase = base;
    m_slices.insert(m_slices.end(), read.begin(), read.end());
    return true;
}

bool AiffRexData::storeAttributes(FAttributes& attributes)
{
    attributes.setDouble("Tempo", m_tempo);
    attributes.setInt64("PPQBase", m_ppqBase);
    for (const AiffRexSlice& slice : m_slices) {
        auto set = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
        set->setInt64("Position", slice.position);
        set->setInt64("Length", slice.length);
        set->setDouble("PPQ", slice.ppq);
        if (!attributes.addListObject("AIFREXSlice", std::move(set)))
            return false;
    }
    return true;
}

bool AiffRexData::restoreAttributes(FAttributes& attributes)
{
    double tempo = 0.0;
    if (attributes.getDouble("Tempo", tempo))
        m_tempo = tempo;
    int32_t base = 0;
    if (attributes.getInt32("PPQBase", base))
        m_ppqBase = base;
    (void)attributes.rewindList("AIFREXSlice");
    const int32_t count = attributes.getListCount("AIFREXSlice");
    for (int32_t i = 0; i < count; ++i) {
        auto set = castTo<FAttributes>(attributes.getNextListObject("AIFREXSlice"));
        if (!set)
            continue;
        AiffRexSlice slice;
        (void)set->getInt32("Position", slice.position);
        (void)set->getInt32("Length", slice.length);
        (void)set->getDouble("PPQ", slice.ppq);
        m_slices.push_back(slice);
    }
    return true;
}
