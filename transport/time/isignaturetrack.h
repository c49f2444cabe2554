#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"

namespace Orvantide {

// Where a tick position lies in bars. Bars count from 0 at the project start, negative before it;
// beats count from 0 within the bar. An interface structure: the layout is fixed.
struct BarPosition {
    int64_t barStart = 0;              // ticks
    int64_t nextBarStart = 0;          // ticks; not beyond the next signature change
    int64_t bar = 0;
    int32_t beat = 0;
    int32_t reserved = 0;              // alignment
    double tick = 0.0;                 // ticks within the beat, fraction included
    int64_t signaturePosition = 0;     // the governing signature change, in ticks
    int64_t nextSignaturePosition = 0; // INT64_MAX when none follows
    int16_t numerator = 4;
    int16_t denominator = 4;
};

// The older interface's form of the same record.
struct BarPosition32 {
    int32_t barStart = 0;
    int32_t nextBarStart = 0;
    int32_t bar = 0;
    int32_t beat = 0;
    double tick = 0.0;
    int32_t signaturePosition = 0;
    int32_t nextSignaturePosition = 0;
    int16_t numerator = 4;
    int16_t denominator = 4;
};

// A signature map: time signatures over ticks (480 per quarter note, a beat is 1920 / denominator
// ticks). The project's signature track implements it (in project/, registered as a host class under
// this identifier); the transport's fixed signature implements it below that layer. The 32-bit
// operations of the older interface come first, so the slot order is fixed.
//
// Queries may be called from any thread. A track that is a CmObject announces every change of its
// content with changed(1).
class ISignatureTrack : public FUnknown {
public:
    virtual bool ticksToBars32(double ticks, BarPosition32* out) = 0;
    virtual double barsToTicks32(int32_t bar, int32_t beat, double tick) = 0;
    virtual void setSignatureAt32(int32_t position, int32_t numerator, int32_t denominator) = 0;
    virtual int32_t snapToBar32(int32_t position, int32_t mode, int32_t threshold) = 0;
    virtual bool isSignatureMapModified32() = 0;

    // The bar, beat and ticks within the beat of a position, with the signature in force; false when
    // the map cannot answer (then out is not to be read).
    virtual bool getBarPosition(double ticks, BarPosition* out) = 0;
    // The tick position of a bar, a beat in it and ticks within that beat.
    virtual double barsToTicks(int64_t bar, int32_t beat, double tick) = 0;
    virtual void setSignatureAt(int64_t position, int32_t numerator, int32_t denominator) = 0;
    // Moves a position to a bar line.
    virtual int64_t snapToBar(int64_t position, int32_t mode, int32_t threshold) = 0;
    virtual bool isSignatureMapModified() = 0;

    static const TUID iid;         // 563A1D42 6C144D83 A7DB1CDB 979367F5
    // The older interface's identifier; implementations answer it alike.
    static const TUID obsoleteIid; // C59B6D20 C6DC11D5 BECC00A0 C9A636BC
};

} // namespace Orvantide
