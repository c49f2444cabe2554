#pragma once

#include <array>
#include <cstdint>

// What the transpose setup of the MIDI functions and the inspector's scale value ask of the scales.
class IMidiScaleProcessor {
public:
    virtual ~IMidiScaleProcessor() = default;
    virtual int32_t snapToScale(int32_t scaleIndex, int32_t note, int32_t root) const = 0;
    virtual int32_t mappedNote(int32_t unused, int32_t note, int32_t unusedToo) const = 0;
    virtual bool isInScale(int32_t scaleIndex, int32_t note, int32_t root) const = 0;
    virtual int32_t noScaleIndex() const = 0;
    virtual int32_t scaleIndexOfName(const char* name) const = 0;
    virtual const char* scaleNameOfIndex(int32_t index) const = 0;
};

// The program's 28 scales by name and 12-note pattern (bit n: the pitch class n semitones above the
// root belongs to the scale), with snapping of notes onto a scale and a 128-note map that moves
// notes into a scale or from one scale into another. Names are text keys, shown and compared
// translated. A plain value; the table is constant, so any thread may use its own processor.
class MScaleProcessor : public IMidiScaleProcessor {
public:
    static constexpr int32_t kScaleCount = 28;
    static constexpr int32_t kNoScale = 27;
    static constexpr int32_t kUnknownName = 255;

    MScaleProcessor();

    // The note moved onto the scale with the given root, by the scale's table of nearest degrees;
    // an answer beyond 0..127 moves by octaves back into it (still in the scale). An unknown scale
    // leaves the note as it is.
    int32_t snapToScale(int32_t scaleIndex, int32_t note, int32_t root) const override;
    // The map's entry; a note outside 0..127 is answered as it is.
    int32_t mappedNote(int32_t unused, int32_t note, int32_t unusedToo) const override;
    bool isInScale(int32_t scaleIndex, int32_t note, int32_t root) const override;
    // Callers use it as the number of real scales.
    int32_t noScaleIndex() const override;
    // 0 to 27, or kUnknownName.
    int32_t scaleIndexOfName(const char* name) const override;
    // Any index outside the real scales answers "No Scale".
    const char* scaleNameOfIndex(int32_t index) const override;

    // The pattern word (0 for an index outside the table).
    static uint32_t scaleMaskOfIndex(int32_t index);
    // The key of the first real scale whose word is mask; null when none.
    static const char* scaleKeyOfMask(uint32_t mask);

    // Fills the map: every note snapped onto the source scale; then, unless the target is "No
    // Scale", re-expressed as a move from the source scale's pitch classes into the target scale's
    // (transposed by shift), monotone within each octave and clamped to 0..127.
    void buildNoteMap(int32_t sourceScale, int32_t sourceRoot, int32_t targetRoot, int32_t targetScale,
                      int32_t shift);
    const std::array<int32_t, 128>& noteMap() const { return m_noteMap; }

private:
    std::array<int32_t, 128> m_noteMap{};
};
