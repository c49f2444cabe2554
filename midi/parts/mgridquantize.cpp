#include "midi/parts/mgridquantize.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(MGridQuantize, 0)
CM_REGISTER_PERSISTENT(MGridQuantize)

namespace {

constexpr int16_t kGridQuantizeDefaultGrid = 4;
constexpr int16_t kGridQuantizeDefaultTuplet = 1;
constexpr int16_t kGridQuantizeDefaultLegato = 50;

} // namespace

void MGridQuantize::assign(const MGridQuantize& other)
{
    m_grid = other.m_grid;
    m_type = other.m_type;
    m_swing = other.m_swing;
    m_maxDiff = other.m_maxDiff;
    m_tuplet = other.m_tuplet;
    m_moveCC = other.m_moveCC;
    m_unquantized = other.m_unquantized;
    m_legato = other.m_legato;
}

bool MGridQuantize::hasSameSettings(const MGridQuantize& other) const
{
    return m_grid == other.m_grid && m_type == other.m_type && m_swing == other.m_swing &&
           m_maxDiff == other.m_maxDiff && m_tuplet == other.m_tuplet;
}

bool MGridQuantize::isEqual(const CmObject* other) const
{
    const auto* grid = other && other->isA(kClassName) ? static_cast<const MGridQuantize*>(other) : nullptr;
    return grid && hasSameSettings(*grid);
}

void MGridQuantize::clearForRecordedPart()
{
    m_swing = 0.0;
    m_maxDiff = 0.0;
}

bool MGridQuantize::storeAttributes(FAttributes& attributes)
{
    if (m_grid != kGridQuantizeDefaultGrid)
        attributes.setInt64("Grid", m_grid);
    if (m_type != 0)
        attributes.setInt64("Type", m_type);
    if (m_swing != 0.0)
        attributes.setDouble("Swing", m_swing);
    if (m_maxDiff != 0.0)
        attributes.setDouble("MaxDiff", m_maxDiff);
    if (m_tuplet != kGridQuantizeDefaultTuplet)
        attributes.setInt64("Tuplet", m_tuplet);
    if (m_moveCC)
        attributes.setInt64("Move CC", 1);
    if (m_unquantized)
        attributes.setInt64("Unquantized", 1);
    if (m_legato != kGridQuantizeDefaultLegato)
        attributes.setInt64("Legato", m_legato);
    return true;
}

bool MGridQuantize::restoreAttributes(FAttributes& attributes)
{
    m_grid = kGridQuantizeDefaultGrid;
    m_type = 0;
    m_swing = 0.0;
    m_maxDiff = 0.0;
    m_tuplet = kGridQuantizeDefaultTuplet;
    m_moveCC = false;
    m_unquantized = false;
    m_legato = kGridQuantizeDefaultLegato;
    (void)attributes.getInt16("Grid", m_grid);
    (void)attributes.getInt16("Type", m_type);
    (void)attributes.getDouble("Swing", m_swing);
    (void)attributes.getDouble("MaxDiff", m_maxDiff);
    (void)attributes.getInt16("Tuplet", m_tuplet);
    int32_t flag = 0;
    if (attributes.getInt32("Move CC", flag))
        m_moveCC = flag != 0;
    flag = 0;
    if (attributes.getInt32("Unquantized", flag))
        m_unquantized = flag != 0;
    (void)attributes.getInt16("Legato", m_legato);
    return true;
}
