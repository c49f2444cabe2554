#include "studio/ports/aspeakerproperty.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"
#include "foundation/text/ftranslationtable.h"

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

struct SpeakerNames {
    const char* stored;
    const char* shortName;
    const char* longName;
};

// Codes 0 to 19; the stored-name search begins with "undefined".
const SpeakerNames kNames[20] = {
    {"mono", "M", "Mono"},
    {"left", "L", "Left"},
    {"right", "R", "Right"},
    {"center", "C", "Center"},
    {"lfe", "Lfe", "Lfe"},
    {"left surround", "Ls", "Left Surround"},
    {"right surround", "Rs", "Right Surround"},
    {"left of center", "Lc", "Left of Center"},
    {"right of center", "Rc", "Right of Center"},
    {"center surround", "S", "Center Surround"},
    {"side left", "Sl", "Side Left"},
    {"side right", "Sr", "Side Right"},
    {"top middle", "Tm", "Top Middle"},
    {"top front left", "Tfl", "Top Front Left"},
    {"top front center", "Tfc", "Top Front Center"},
    {"top front right", "Tfr", "Top Front Right"},
    {"top rear left", "Trl", "Top Rear Left"},
    {"top rear center", "Trc", "Top Rear Center"},
    {"top rear right", "Trr", "Top Rear Right"},
    {"lfe2", "Lfe2", "Lfe2"},
};

constexpr int32_t kUndefined = INT32_MAX;

bool equalIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? char(*a + 32) : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? char(*b + 32) : *b;
        if (x != y)
            return false;
    }
    return *a == *b;
}

std::string unnamed(int32_t type)
{
    char text[16];
    std::snprintf(text, sizeof text, "U%lld", -static_cast<long long>(type));
    return text;
}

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

std::string ASpeakerProperty::getShortName() const
{
    if (m_type < 0)
        return unnamed(m_type);
    if (!named(m_type))
        return "XXX";
    return m_type <= 3 ? kNames[m_type].shortName : translateText(kNames[m_type].shortName);
}

std::string ASpeakerProperty::getLongName() const
{
    if (m_type < 0)
        return unnamed(m_type);
    if (!named(m_type))
        return "XXX";
    return translateText(kNames[m_type].longName);
}

const char* ASpeakerProperty::getDisplayName() const
{
    if (named(m_type))
        return translateText(kNames[m_type].longName);
    return m_type == kUndefined ? translateText("Undefined") : nullptr;
}

const char* ASpeakerProperty::getStoredName() const
{
    if (named(m_type))
        return kNames[m_type].stored;
    return m_type == kUndefined ? "undefined" : nullptr;
}

bool ASpeakerProperty::setFromStoredName(const char* name)
{
    if (!name)
        return false;
    if (equalIgnoringCase(name, "undefined")) {
        m_type = kUndefined;
        return true;
    }
    for (int32_t code = 0; code <= kLastNamedType; ++code)
        if (equalIgnoringCase(name, kNames[code].stored)) {
            m_type = code;
            return true;
        }
    return false;
}

int32_t ASpeakerProperty::arrangementRank() const
{
    if (m_type == 0)
        return 2;
    if (m_type == kUndefined)
        return 0;
    return m_type < 0 ? m_type - 1 : m_type + 1;
}
