#include "project/mtimesignatureevent.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cminterfaces.h"
#include "project/msignaturemap.h"
#include "project/msignaturetracknode.h"

CM_REGISTER_CLASS(MTimeSignatureEvent, 0)
CM_REGISTER_PERSISTENT(MTimeSignatureEvent)

MTimeSignatureEvent::MTimeSignatureEvent(int64_t position, int16_t numerator, int16_t denominator)
    : m_numerator(numerator), m_denominator(denominator)
{
    setPosition(position);
}

MTimeSignatureEvent::MTimeSignatureEvent(const MTimeSignatureEvent& other)
    : MEvent(other), m_position(other.m_position), m_numerator(other.m_numerator),
      m_denominator(other.m_denominator), m_subdivision(other.m_subdivision)
{
}

Orvantide::tresult MTimeSignatureEvent::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(
            iid, obj, static_cast<CmObject*>(this),
            {{Orvantide::ISignatureObject::iid, static_cast<Orvantide::ISignatureObject*>(this)}}))
        return Orvantide::kResultOk;
    return MEvent::queryInterface(iid, obj);
}

void MTimeSignatureEvent::setStart(double position)
{
    // Out of range or not a number: the nearest end, never undefined behaviour.
    const double shifted = position + 0.5;
    if (std::isnan(shifted))
        setPosition(0);
    else if (shifted >= 9.2e18)
        setPosition(INT64_MAX);
    else if (shifted <= -9.2e18)
        setPosition(INT64_MIN);
    else
        setPosition(static_cast<int64_t>(shifted));
}

void MTimeSignatureEvent::setPosition(int64_t position)
{
    m_position = position;
    changeFlags(kPermanent | kPositionLocked, m_position == 0);
}

bool MTimeSignatureEvent::setSignature(int16_t numerator, int16_t denominator)
{
    if (!MSignatureMap::isValidSignature(numerator, denominator))
        return false;
    m_numerator = numerator;
    m_denominator = denominator;
    if (auto* node = castTo<MSignatureTrackNode>(getParentNode()))
        node->eventChanged(this);
    return true;
}

int64_t MTimeSignatureEvent::getBarLength() const
{
    return MSignatureMap::barLength(m_numerator, m_denominator);
}

Orvantide::tresult MTimeSignatureEvent::setSignature(Orvantide::FUnknown* context, int16_t numerator,
                                                     int16_t denominator, Orvantide::FUnknown* edit)
{
    (void)context;
    (void)edit;
    return setSignature(numerator, denominator) ? Orvantide::kResultOk : Orvantide::kInvalidArgument;
}

bool MTimeSignatureEvent::storeAttributes(FAttributes& attributes)
{
    attributes.setInt64("Position", m_position);
    attributes.setInt64("Numerator", m_numerator);
    attributes.setInt64("Denominator", m_denominator);
    const std::pair<const char*, int64_t> optional[] = {{"SubNumerator1", m_subdivision.subNumerator1},
                                                        {"SubNumerator2", m_subdivision.subNumerator2},
                                                        {"SubNumerator3", m_subdivision.subNumerator3},
                                                        {"Flags", m_subdivision.flags}};
    for (const auto& [name, value] : optional)
        if (value != 0)
            attributes.setInt64(name, value);
    return true;
}

bool MTimeSignatureEvent::restoreAttributes(FAttributes& attributes)
{
    int64_t position = 0;
    int16_t numerator = 0;
    int16_t denominator = 0;
    SignatureSubdivision subdivision;
    // Each value stays 0 when absent; one that is there but does not fit 16 bits is refused.
    auto read = [&attributes](const char* name, auto& value) {
        using Value = std::remove_reference_t<decltype(value)>;
        int64_t wide = 0;
        if (!attributes.contains(name))
            return true;
        if (!attributes.getInt64(name, wide) || wide < std::numeric_limits<Value>::min() ||
            wide > std::numeric_limits<Value>::max())
            return false;
        value = static_cast<Value>(wide);
        return true;
    };
    if ((attributes.contains("Position") && !attributes.getInt64("Position", position)) ||
        !read("Numerator", numerator) || !read("Denominator", denominator) ||
        !read("SubNumerator1", subdivision.subNumerator1) ||
        !read("SubNumerator2", subdivision.subNumerator2) ||
        !read("SubNumerator3", subdivision.subNumerator3) || !read("Flags", subdivision.flags))
        return false;
    if (!MSignatureMap::isValidSignature(numerator, denominator))
        return false;
    m_numerator = numerator;
    m_denominator = denominator;
    m_subdivision = subdivision;
    setPosition(position);
    return true;
}
