#include "studio/ports/pconndesc.h"

#include "studio/ports/aspeakerarrangement.h"

PConnDesc::PConnDesc(const char* name) : m_kind(kName), m_firstName(name) {}

PConnDesc::PConnDesc(const char* name, int32_t number) : m_kind(kNameAndNumber), m_firstName(name), m_number(number)
{
}

PConnDesc::PConnDesc(const char* firstName, const char* secondName)
    : m_kind(kTwoNames), m_firstName(firstName), m_secondName(secondName)
{
}

PConnDesc::PConnDesc(const PConnDesc& other)
    : m_kind(other.m_kind), m_firstName(other.m_firstName), m_secondName(other.m_secondName),
      m_number(other.m_number)
{
    setArrangement(other.m_arrangement);
}

PConnDesc& PConnDesc::operator=(const PConnDesc& other)
{
    if (this == &other)
        return *this;
    m_kind = other.m_kind;
    m_firstName = other.m_firstName;
    m_secondName = other.m_secondName;
    m_number = other.m_number;
    setArrangement(other.m_arrangement);
    return *this;
}

PConnDesc::~PConnDesc() { setArrangement(nullptr); }

bool PConnDesc::isEqual(const PConnDesc& other) const
{
    if (m_kind != other.m_kind || m_kind == kNone)
        return false;
    return m_firstName.compareString(other.m_firstName, Orvantide::kCompareByDefault) == 0 &&
           m_secondName.compareString(other.m_secondName, Orvantide::kCompareByDefault) == 0;
}

void PConnDesc::setArrangement(ASpeakerArrangement* arrangement)
{
    // Take the new reference first: the new arrangement may be the old one.
    if (arrangement)
        arrangement->addReference();
    if (m_arrangement)
        m_arrangement->releaseReference();
    m_arrangement = arrangement;
}
