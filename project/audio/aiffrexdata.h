#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"

// One slice of a sliced loop: its frames and its musical position in ticks of the loop's base.
struct AiffRexSlice {
    int32_t position = 0;
    int32_t length = 0;
    double ppq = 0.0;
    bool operator==(const AiffRexSlice& other) const = default;
};

// The description of a sliced loop (a REX file, or audio that the slice function cut): tempo,
// ticks per quarter note of the slice positions and the slices in the order added. A clip keeps it
// under "RexAttribute" and mirrors it into its first file's attributes. Plain data of one thread.
class AiffRexData : public CmObject {
    CM_DECLARE_CLASS(AiffRexData, CmObject)
public:
    explicit AiffRexData(int32_t capacity = 0);
    AiffRexData(const AiffRexData& other) = default;

    double getTempo() const { return m_tempo; }
    void setTempo(double tempo) { m_tempo = tempo; }
    int32_t getPpqBase() const { return m_ppqBase; }
    void setPpqBase(int32_t base) { m_ppqBase = base; }
    const std::vector<AiffRexSlice>& slices() const { return m_slices; }
    void addSlice(const AiffRexSlice& slice) { m_slices.push_back(slice); }
    int32_t countSlices() const { return static_cast<int32_t>(m_slices.size()); }

    bool isEqualTo(const AiffRexData& other) const;
    bool isEqual(const CmObject* other) const override;

    // Tempo (double), base (int32), count (int32), then per slice position, length (int32) and
    // ppq (double). Reading appends; a count the archive cannot hold is a record error.
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    // "Tempo", "PPQBase", and per slice an "AIFREXSlice" set of "Position", "Length", "PPQ";
    // restoring appends after the slices already present.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    double m_tempo = 0.0;
    int32_t m_ppqBase = 0;
    std::vector<AiffRexSlice> m_slices;
};
