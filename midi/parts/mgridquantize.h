#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"

// A quantize grid preset: a base note value 1/2^grid with a type (straight, triplet, dotted), swing,
// a capture range, a tuplet divisor and three options kept for the quantize functions. Parts own one
// each; copies copy every setting. Stored in the attribute form only. User-interface thread.
class MGridQuantize : public CmObject {
    CM_DECLARE_CLASS(MGridQuantize, CmObject)
public:
    MGridQuantize() = default;
    explicit MGridQuantize(int16_t grid) : m_grid(grid) {}
    MGridQuantize(const MGridQuantize& other) = default;
    MGridQuantize& operator=(const MGridQuantize&) = delete;

    void assign(const MGridQuantize& other);
    // Grid, type, swing, capture range and tuplet; the options take no part.
    bool hasSameSettings(const MGridQuantize& other) const;
    bool isEqual(const CmObject* other) const override;

    int16_t getGrid() const { return m_grid; }
    void setGrid(int16_t grid) { m_grid = grid; }
    int16_t getType() const { return m_type; }
    void setType(int16_t type) { m_type = type; }
    double getSwing() const { return m_swing; }
    void setSwing(double swing) { m_swing = swing; }
    double getMaxDiff() const { return m_maxDiff; }
    void setMaxDiff(double maxDiff) { m_maxDiff = maxDiff; }
    int16_t getTuplet() const { return m_tuplet; }
    void setTuplet(int16_t tuplet) { m_tuplet = tuplet; }
    bool movesControllers() const { return m_moveCC; }
    void setMovesControllers(bool on) { m_moveCC = on; }
    bool keepsUnquantized() const { return m_unquantized; }
    void setKeepsUnquantized(bool on) { m_unquantized = on; }
    int16_t getLegato() const { return m_legato; }

    // A freshly recorded part keeps its timing feel out of the preset: swing and capture range off.
    void clearForRecordedPart();

    // Keys "Grid", "Type", "Swing", "MaxDiff", "Tuplet", "Move CC", "Unquantized", "Legato", each
    // written when it differs from its default; a missing key reads as the default.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    int16_t m_grid = 4;
    int16_t m_type = 0;
    double m_swing = 0.0;
    double m_maxDiff = 0.0;
    int16_t m_tuplet = 1;
    bool m_moveCC = false;
    bool m_unquantized = false;
    int16_t m_legato = 50;
};
