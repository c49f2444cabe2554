#include "studio/ports/aspeakerarrangement.h"

#include <algorithm>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/attributevariant.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"

CM_REGISTER_CLASS(ASpeakerArrangement, 0)
CM_REGISTER_PERSISTENT(ASpeakerArrangement)

namespace {

struct ArrangementRow {
    std::vector<int32_t> speakers;
    const char* longName;
    const char* shortName;
};

const ArrangementRow kArrangements[32] = {
    {{0}, "Mono", "M"},
    {{1, 2}, "Stereo", "L R"},
    {{5, 6}, "Stereo (Ls Rs)", "Ls Rs"},
    {{7, 8}, "Stereo (Lc Rc)", "Lc Rc"},
    {{10, 11}, "Stereo (Sl Sr)", "Sl Sr"},
    {{3, 4}, "Stereo (C Lfe)", "C Lfe"},
    {{1, 2, 3}, "LRC", "L R C"},
    {{1, 2, 9}, "LRS", "L R S"},
    {{1, 2, 3, 4}, "LRC+Lfe", "L R C Lfe"},
    {{1, 2, 4, 9}, "LRS+Lfe", "L R Lfe S"},
    {{1, 2, 3, 9}, "LRCS", "L R C S"},
    {{1, 2, 5, 6}, "Quadro", "L R Ls Rs"},
    {{1, 2, 3, 4, 9}, "LRCS+Lfe", "L R C Lfe S"},
    {{1, 2, 4, 5, 6}, "Quadro+Lfe", "L R Lfe Ls Rs"},
    {{1, 2, 3, 5, 6}, "5.0", "L R C Ls Rs"},
    {{1, 2, 3, 4, 5, 6}, "5.1", "L R C Lfe Ls Rs"},
    {{1, 2, 3, 5, 6, 9}, "6.0 Cine", "L R C Ls Rs Cs"},
    {{1, 2, 5, 6, 10, 11}, "6.0 Music", "L R Ls Rs Sl Sr"},
    {{1, 2, 3, 4, 5, 6, 9}, "6.1 Cine", "L R C Lfe Ls Rs Cs"},
    {{1, 2, 4, 5, 6, 10, 11}, "6.1 Music", "L R Lfe Ls Rs Sl Sr"},
    {{1, 2, 3, 5, 6, 7, 8}, "7.0 Cine", "L R C Ls Rs Lc Rc"},
    {{1, 2, 3, 5, 6, 10, 11}, "7.0 Music", "L R C Ls Rs Sl Sr"},
    {{1, 2, 3, 4, 5, 6, 7, 8}, "7.1 Cine", "L R C Lfe Ls Rs Lc Rc"},
    {{1, 2, 3, 4, 5, 6, 10, 11}, "7.1 Music", "L R C Lfe Ls Rs Sl Sr"},
    {{1, 2, 3, 5, 6, 7, 8, 9}, "8.0 Cine", "L R C Ls Rs Lc Rc Cs"},
    {{1, 2, 3, 5, 6, 9, 10, 11}, "8.0 Music", "L R C Ls Rs Cs Sl Sr"},
    {{1, 2, 3, 4, 5, 6, 7, 8, 9}, "8.1 Cine", "L R C Lfe Ls Rs Lc Rc Cs"},
    {{1, 2, 3, 4, 5, 6, 9, 10, 11}, "8.1 Music", "L R C Lfe Ls Rs Cs Sl Sr"},
    {{1, 2, 3, 4, 5, 6, 13, 14, 15, 16, 18, 19}, "10.2", "L R C Lfe Ls Rs Tfl Tfc Tfr Trl Trr Lfe2"},
    {{}, nullptr, nullptr},
    {{}, "12.2", "L R C Lfe Ls Rs Lc Rc Tfl Tfc Tfr Trl Trr Lfe2"},
    {{}, "Cube", "L R Ls Rs Tfl Tfr Trl Trr"},
};

// A stored arrangement never holds more speakers than any layout has; larger counts are damage.
constexpr int32_t kMaxStoredSpeakers = 4096;

} // namespace

ASpeakerArrangement::ASpeakerArrangement(int32_t type)
{
    setArrangementType(type);
}

ASpeakerArrangement::ASpeakerArrangement(const ASpeakerArrangement& other) : CmObject(other)
{
    for (const auto& speaker : other.m_speakers)
        m_speakers.push_back(
            Orvantide::IPtr<ASpeakerProperty>::adopt(new ASpeakerProperty(speaker->getType())));
}

void ASpeakerArrangement::announce()
{
    changed(1);
}

void ASpeakerArrangement::setArrangementType(int32_t type)
{
    m_speakers.clear();
    if (type >= 0 && type <= kLastBuiltType)
        for (int32_t speaker : kArrangements[type].speakers)
            insertSorted(speaker);
    announce();
}

int32_t ASpeakerArrangement::getArrangementType() const
{
    const auto has = [this](int32_t t) { return hasSpeaker(t); };
    const bool lfe = has(4), center = has(3), side = has(10);
    switch (getSpeakerCount()) {
    case 1:
        return 0;
    case 2:
        if (has(1))
            return 1;
        if (has(5))
            return 2;
        if (has(7))
            return 3;
        if (has(10))
            return 4;
        if (has(4))
            return 5;
        return -1;
    case 3:
        return center ? 6 : 7;
    case 4:
        if (lfe)
            return center ? 8 : 9;
        return center ? 10 : 11;
    case 5:
        if (!lfe)
            return 14;
        return center ? 12 : 13;
    case 6:
        if (lfe)
            return 15;
        return side ? 17 : 16;
    case 7:
        if (lfe)
            return side ? 19 : 18;
        return side ? 21 : 20;
    case 8:
        if (lfe)
            return side ? 23 : 22;
        if (side)
            return 25;
        return has(13) ? 31 : 24;
    case 9:
        return side ? 27 : 26;
    case 12:
        return 28;
    case 14:
        return 30;
    default:
        return -1;
    }
}

const char* ASpeakerArrangement::getArrangementName() const
{
    return arrangementName(getArrangementType(), false);
}

const char* ASpeakerArrangement::arrangementName(int32_t type, bool shortName)
{
    if (type < 0 || type > 31)
        return nullptr;
    const char* name = shortName ? kArrangements[type].shortName : kArrangements[type].longName;
    return name ? translateText(name) : nullptr;
}

void ASpeakerArrangement::insertSorted(int32_t type)
{
    auto speaker = Orvantide::IPtr<ASpeakerProperty>::adopt(new ASpeakerProperty(type));
    auto at = std::find_if(m_speakers.begin(), m_speakers.end(),
                           [&](const auto& s) { return s->compare(speaker.get()) > 0; });
    m_speakers.insert(at, speaker);
}

void ASpeakerArrangement::addSpeaker(int32_t type)
{
    if (!hasSpeaker(type))
        insertSorted(type);
    announce();
}

void ASpeakerArrangement::appendSpeaker(int32_t type)
{
    m_speakers.push_back(Orvantide::IPtr<ASpeakerProperty>::adopt(new ASpeakerProperty(type)));
    announce();
}

void ASpeakerArrangement::removeSpeaker(int32_t type)
{
    const int32_t index = indexOfSpeaker(type);
    if (index >= 0)
        removeSpeakerAt(index);
}

bool ASpeakerArrangement::hasSpeaker(int32_t type) const
{
    return indexOfSpeaker(type) >= 0;
}

int32_t ASpeakerArrangement::indexOfSpeaker(int32_t type) const
{
    const int64_t wanted = ASpeakerProperty::normalise(type);
    for (size_t i = 0; i < m_speakers.size(); ++i)
        if (ASpeakerProperty::normalise(m_speakers[i]->getType()) == wanted)
            return static_cast<int32_t>(i);
    return -1;
}

ASpeakerProperty* ASpeakerArrangement::getSpeaker(int32_t index) const
{
    return index >= 0 && index < getSpeakerCount() ? m_speakers[size_t(index)].get() : nullptr;
}

void ASpeakerArrangement::removeSpeakerAt(int32_t index)
{
    if (index < 0 || index >= getSpeakerCount())
        return;
    m_speakers.erase(m_speakers.begin() + index);
    announce();
}

void ASpeakerArrangement::moveSpeaker(int32_t type, int32_t newIndex)
{
    const int32_t index = indexOfSpeaker(type);
    if (index < 0 || newIndex == index || newIndex < 0 || newIndex >= getSpeakerCount())
        return;
    auto speaker = m_speakers[size_t(index)];
    m_speakers.erase(m_speakers.begin() + index);
    m_speakers.insert(m_speakers.begin() + newIndex, speaker);
    announce();
}

void ASpeakerArrangement::sortSpeakers()
{
    // Insertion sort: stable, in place, and a handful of speakers at most.
    for (size_t i = 1; i < m_speakers.size(); ++i)
        for (size_t j = i; j > 0 && m_speakers[j]->compare(m_speakers[j - 1].get()) < 0; --j)
            std::swap(m_speakers[j], m_speakers[j - 1]);
    announce();
}

void ASpeakerArrangement::clearSpeakers()
{
    m_speakers.clear();
    announce();
}

std::vector<int32_t> ASpeakerArrangement::types() const
{
    std::vector<int32_t> result;
    for (const auto& s : m_speakers)
        result.push_back(s->getType());
    return result;
}

void ASpeakerArrangement::assign(const ASpeakerArrangement& other)
{
    if (&other != this && differsFrom(other)) {
        const auto wanted = other.types();
        m_speakers.clear();
        for (int32_t type : wanted)
            m_speakers.push_back(Orvantide::IPtr<ASpeakerProperty>::adopt(new ASpeakerProperty(type)));
    }
    announce();
}

bool ASpeakerArrangement::isSameAs(const ASpeakerArrangement& other) const
{
    if (getSpeakerCount() != other.getSpeakerCount())
        return false;
    return std::all_of(m_speakers.begin(), m_speakers.end(),
                       [&](const auto& s) { return other.hasSpeaker(s->getType()); });
}

void ASpeakerArrangement::setDifference(const ASpeakerArrangement& a, const ASpeakerArrangement& b)
{
    const auto fromA = a.types();
    m_speakers.clear();
    for (int32_t type : fromA)
        if (!b.hasSpeaker(type))
            addSpeaker(type);
    announce();
}

void ASpeakerArrangement::setIntersection(const ASpeakerArrangement& a, const ASpeakerArrangement& b)
{
    const auto fromA = a.types();
    m_speakers.clear();
    for (int32_t type : fromA)
        if (b.hasSpeaker(type))
            addSpeaker(type);
    announce();
}

void ASpeakerArrangement::setUnion(const ASpeakerArrangement& a, const ASpeakerArrangement& b)
{
    const auto fromA = a.types();
    const auto fromB = b.types();
    m_speakers.clear();
    for (int32_t type : fromA)
        addSpeaker(type);
    for (int32_t type : fromB)
        addSpeaker(type);
    announce();
}

uint32_t ASpeakerArrangement::getChannelMask() const
{
    uint32_t mask = 0;
    for (const auto& s : m_speakers)
        mask |= ASpeakerProperty::channelMaskBit(s->getType());
    return mask;
}

void ASpeakerArrangement::setFromChannelMask(uint32_t mask)
{
    m_speakers.clear();
    for (int32_t type = 1; type <= ASpeakerProperty::kLastNamedType; ++type)
        if (mask & ASpeakerProperty::channelMaskBit(type))
            insertSorted(type);
    announce();
}

void ASpeakerArrangement::setFromChannelMaskMono(uint32_t mask)
{
    constexpr uint32_t kMonoBit = 0x80000;
    if (mask == kMonoBit) {
        setArrangementType(kMono);
        return;
    }
    setFromChannelMask(mask & ~kMonoBit);
    if (mask & kMonoBit)
        addSpeaker(0);
}

void ASpeakerArrangement::setGeneric(int32_t channels)
{
    m_speakers.clear();
    announce();
    int32_t type = -1;
    for (int32_t i = 0; i < channels; ++i, --type)
        m_speakers.push_back(Orvantide::IPtr<ASpeakerProperty>::adopt(new ASpeakerProperty(type)));
    if (channels > 0)
        announce();
}

void ASpeakerArrangement::setForChannelCount(int32_t channels)
{
    switch (channels) {
    case 1:
        setArrangementType(kMono);
        break;
    case 2:
        setArrangementType(kStereo);
        break;
    case 6:
        setArrangementType(k51);
        break;
    case 8:
        setArrangementType(k71Cine);
        break;
    default:
        setGeneric(channels);
        break;
    }
}

bool ASpeakerArrangement::isEqual(const CmObject* other) const
{
    return other == this || (other != nullptr && other->isA(kClassName) &&
                             isSameAs(*static_cast<const ASpeakerArrangement*>(other)));
}

bool ASpeakerArrangement::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t count = 0;
    if (stream == nullptr || !stream->readInt32(count)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    // A count that the rest of the record cannot hold is damage: refuse before allocating.
    if (count < 0 || count > kMaxStoredSpeakers || int64_t(count) * 4 > archive.getBytesLeft()) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    std::vector<int32_t> read(static_cast<size_t>(count));
    if (count > 0 && !stream->readInt32Array(read.data(), count)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_speakers.clear();
    for (int32_t type : read)
        m_speakers.push_back(Orvantide::IPtr<ASpeakerProperty>::adopt(new ASpeakerProperty(type)));
    if (count > 2)
        setArrangementType(kStereo);
    else
        announce();
    return true;
}

bool ASpeakerArrangement::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    bool ok = stream != nullptr && stream->writeInt32(getSpeakerCount());
    for (const auto& s : m_speakers)
        ok = ok && stream->writeInt32(s->getType());
    if (!ok)
        archive.setError(FObjectArchiveBase::kStreamError);
    return ok;
}

bool ASpeakerArrangement::storeAttributes(FAttributes& attributes)
{
    for (const auto& s : m_speakers) {
        AttributeVariant value;
        value.setInt(s->getType());
        (void)attributes.queue("Type", value);
    }
    return true;
}

bool ASpeakerArrangement::restoreAttributes(FAttributes& attributes)
{
    std::vector<int32_t> read;
    AttributeVariant value;
    while (attributes.unqueue("Type", value) == Orvantide::kResultOk) {
        const int64_t type = value.getInt();
        if (type < INT32_MIN || type > INT32_MAX)
            return false;
        read.push_back(static_cast<int32_t>(type));
        if (read.size() > size_t(kMaxStoredSpeakers))
            return false;
    }
    m_speakers.clear();
    for (int32_t type : read)
        m_speakers.push_back(Orvantide::IPtr<ASpeakerProperty>::adopt(new ASpeakerProperty(type)));
    if (read.size() > 2)
        setArrangementType(kStereo);
    else
        announce();
    return true;
}
