#include "studio/ports/aspeakerproperty.h"

#include <cstdlib>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(ASpeakerProperty, 0)
CM_REGISTER_PERSISTENT(ASpeakerProperty)

namespace {

struct SpeakerRow {
    const char* name;
    bool front;
    bool rear;
    uint32_t mask;
};

const SpeakerRow kSpeakers[20] = {
    {"speaker:mono", true, false, 0x1},
    {"speaker:front:left", true, false, 0x1},
    {"speaker:front:right", true, false, 0x2},
    {"speaker:front:center", true, false, 0x4},
    {"speaker:subbass", false, false, 0x8},
    {"speaker:rear:left", false, true, 0x10},
    {"speaker:rear:right", false, true, 0x20},
    {"speaker:front:midleft", true, false, 0x40},
    {"speaker:front:midright", true, false, 0x80},
    {"speaker:rear:center", false, true, 0x100},
    {"speaker:side:left", false, false, 0x200},
    {"speaker:side:right", false, false, 0x400},
    {"speaker:top:middle", false, false, 0x800},
    {"speaker:top:front:left", true, false, 0x1000},
    {"speaker:top:front:center", true, false, 0x2000},
    {"speaker:top:front:right", true, false, 0x4000},
    {"speaker:top:rear:left", false, true, 0x8000},
    {"speaker:top:rear:center", false, true, 0x10000},
    {"speaker:top:rear:right", false, true, 0x20000},
    {"speaker:subbass2", false, false, 0x40000},
};

bool named(int32_t type)
{
    return type >= 0 && type <= ASpeakerProperty::kLastNamedType;
}

} // namespace

int64_t ASpeakerProperty::normalise(int32_t type)
{
    if (type == 0)
        return 1;
    return type < 0 ? -int64_t(type) : int64_t(type);
}

uint32_t ASpeakerProperty::channelMaskBit(int32_t type)
{
    const int64_t t = type < 0 ? -int64_t(type) : type;
    return t <= kLastNamedType ? kSpeakers[t].mask : 0x7FFC0000u;
}

int32_t ASpeakerProperty::nextType(int32_t type)
{
    if (type == 0)
        return 2;
    if (type == INT32_MAX)
        return 0;
    return type < 0 ? type - 1 : type + 1;
}

const char* ASpeakerProperty::valueName(int32_t type)
{
    return named(type) ? kSpeakers[type].name : nullptr;
}
bool ASpeakerProperty::isFront(int32_t type)
{
    return named(type) && kSpeakers[type].front;
}
bool ASpeakerProperty::isRear(int32_t type)
{
    return named(type) && kSpeakers[type].rear;
}

bool ASpeakerProperty::isEqual(const CmObject* other) const
{
    return other != nullptr && other->isA(kClassName) &&
           normalise(static_cast<const ASpeakerProperty*>(other)->m_type) == normalise(m_type);
}

int32_t ASpeakerProperty::compare(const CmObject* other) const
{
    if (other == nullptr || !other->isA(kClassName))
        return 0;
    // INT32_MAX stands below every real type.
    const auto key = [](int32_t type) { return type == INT32_MAX ? int64_t(-1) : normalise(type); };
    const int64_t a = key(m_type);
    const int64_t b = key(static_cast<const ASpeakerProperty*>(other)->m_type);
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool ASpeakerProperty::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    int32_t type = 0;
    if (stream == nullptr || !stream->readInt32(type)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_type = type;
    return true;
}

bool ASpeakerProperty::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (stream == nullptr || !stream->writeInt32(m_type)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}
