#include "midi/scales/mscaleprocessor.h"

#include <algorithm>

#include "foundation/object/fstring.h"
#include "foundation/text/ftranslationtable.h"

namespace {

struct ScaleRow {
    const char* name;
    uint32_t word;
    // Where each degree above the root goes; the degrees of the scale go to themselves, ties
    // between two degrees are settled per scale (so not always upward).
    int8_t target[12];
};

constexpr ScaleRow kScaleRows[MScaleProcessor::kScaleCount] = {
    {"Major", 0xB5AB5AB5, {0, 2, 2, 4, 4, 5, 7, 7, 9, 9, 9, 11}},
    {"Harmonic Minor", 0xAD9AD9AD, {0, 2, 2, 3, 3, 5, 7, 7, 8, 8, 11, 11}},
    {"Melodic Minor", 0xADAADAAD, {0, 2, 2, 3, 3, 5, 7, 7, 9, 9, 9, 11}},
    {"Blues 1", 0xED6ED6ED, {0, 2, 2, 3, 3, 5, 6, 7, 9, 9, 10, 10}},
    {"Pentatonic", 0x95295295, {0, 2, 2, 4, 4, 4, 7, 7, 9, 9, 9, 9}},
    {"Myxolydic9/11", 0xD36D36D3, {0, 1, 1, 4, 4, 4, 6, 7, 9, 9, 10, 10}},
    {"Lydic diminished", 0xCDACDACD, {0, 2, 2, 3, 3, 3, 6, 7, 9, 9, 9, 11}},
    {"Blues2", 0x9D29D29D, {0, 2, 2, 3, 4, 4, 7, 7, 9, 9, 9, 9}},
    {"Major Augmented", 0x99999999, {0, 0, 3, 3, 4, 4, 7, 7, 8, 8, 11, 11}},
    {"Arabian", 0x75575575, {0, 2, 2, 4, 4, 5, 6, 6, 8, 10, 10, 10}},
    {"Balinese", 0x8D18D18D, {0, 2, 2, 3, 3, 3, 7, 7, 8, 8, 12, 12}},
    {"Hungarian", 0xCD9CD9CD, {0, 2, 2, 3, 3, 3, 6, 7, 8, 8, 11, 11}},
    {"Oriental", 0x73573573, {0, 1, 1, 4, 4, 5, 6, 6, 8, 10, 10, 10}},
    {"RagaTodi", 0xCB5CB5CB, {0, 1, 1, 3, 3, 3, 6, 7, 8, 10, 10, 10}},
    {"Chinese", 0xD18D18D1, {0, 0, 4, 4, 4, 4, 6, 7, 7, 11, 11, 11}},
    {"Hungarian 2", 0xD96D96D9, {0, 0, 3, 3, 4, 4, 6, 7, 9, 9, 10, 10}},
    {"Japanese 1", 0xA31A31A3, {0, 1, 1, 5, 5, 5, 7, 7, 8, 8, 12, 12}},
    {"Japanese 2", 0xA51A51A5, {0, 2, 2, 2, 5, 5, 7, 7, 8, 8, 12, 12}},
    {"Persian", 0x73973973, {0, 1, 1, 4, 4, 5, 6, 6, 8, 8, 11, 11}},
    {"Diminished", 0x6DB6DB6D, {0, 2, 2, 3, 3, 5, 6, 6, 8, 9, 9, 11}},
    {"Whole Tone", 0x55555555, {0, 2, 2, 4, 4, 4, 6, 6, 8, 10, 10, 10}},
    {"Dorian", 0xED6AD6AD, {0, 2, 2, 3, 3, 5, 7, 7, 9, 9, 10, 10}},
    {"Phrygian", 0xFB5AB5AB, {0, 1, 1, 3, 3, 5, 7, 7, 8, 10, 10, 10}},
    {"Lydian", 0xFDAD5AD5, {0, 2, 2, 4, 4, 4, 6, 7, 9, 9, 9, 11}},
    {"Myxolydian", 0xFF6B56B5, {0, 2, 2, 4, 4, 5, 7, 7, 9, 9, 10, 10}},
    {"Aeolian (nat. minor)", 0xFFDAD5AD, {0, 2, 2, 3, 3, 5, 7, 7, 8, 10, 10, 10}},
    {"Locrian", 0xFFF6B56B, {0, 1, 1, 3, 3, 5, 6, 6, 8, 10, 10, 10}},
    {"No Scale", 0xFFFFFFFF, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
};

int32_t scalePitchClassOf(int32_t value)
{
    return ((value % 12) + 12) % 12;
}

} // namespace

MScaleProcessor::MScaleProcessor()
{
    for (int32_t i = 0; i < 128; ++i)
        m_noteMap[static_cast<size_t>(i)] = i;
}

int32_t MScaleProcessor::snapToScale(int32_t scaleIndex, int32_t note, int32_t root) const
{
    if (scaleIndex < 0 || scaleIndex >= kScaleCount)
        return note;
    const int32_t degree = (note - root + 12) % 12;
    if (degree < 0)
        return note;
    int32_t snapped = note + (kScaleRows[scaleIndex].target[degree] - degree);
    // A whole octave keeps the pitch class, so the folded note stays in the scale.
    if (note >= 0 && note <= 127) {
        while (snapped > 127)
            snapped -= 12;
        while (snapped < 0)
            snapped += 12;
    }
    return snapped;
}

int32_t MScaleProcessor::mappedNote(int32_t unused, int32_t note, int32_t unusedToo) const
{
    (void)unused;
    (void)unusedToo;
    if (note < 0 || note > 127)
        return note;
    return m_noteMap[static_cast<size_t>(note)];
}

bool MScaleProcessor::isInScale(int32_t scaleIndex, int32_t note, int32_t root) const
{
    return snapToScale(scaleIndex, note, root) == note;
}

int32_t MScaleProcessor::noScaleIndex() const
{
    return scaleIndexOfName(translateText("No Scale"));
}

int32_t MScaleProcessor::scaleIndexOfName(const char* name) const
{
    if (!name)
        return kUnknownName;
    const Orvantide::String text(name);
    for (int32_t i = 0; i < kScaleCount; ++i) {
        if (text.compare(translateText(kScaleRows[i].name), Orvantide::kCompareByDefault) == 0)
            return i;
    }
    return kUnknownName;
}

const char* MScaleProcessor::scaleNameOfIndex(int32_t index) const
{
    if (index < 0 || index >= kNoScale)
        index = kNoScale;
    return translateText(kScaleRows[index].name);
}

uint32_t MScaleProcessor::scaleMaskOfIndex(int32_t index)
{
    return index >= 0 && index < kScaleCount ? kScaleRows[index].word : 0;
}

const char* MScaleProcessor::scaleKeyOfMask(uint32_t mask)
{
    for (int32_t i = 0; i < kNoScale; ++i) {
        if (kScaleRows[i].word == mask)
            return kScaleRows[i].name;
    }
    return nullptr;
}

void MScaleProcessor::buildNoteMap(int32_t sourceScale, int32_t sourceRoot, int32_t targetRoot,
                                   int32_t targetScale, int32_t shift)
{
    for (int32_t i = 0; i < 128; ++i)
        m_noteMap[static_cast<size_t>(i)] = snapToScale(sourceScale, i, sourceRoot);
    if (targetScale == noScaleIndex())
        return;
    const uint32_t sourceWord = scaleMaskOfIndex(sourceScale);
    const uint32_t targetWord = scaleMaskOfIndex(targetScale);
    bool inSource[12] = {};
    bool inTarget[12] = {};
    for (int32_t j = 0; j < 12; ++j) {
        if (sourceWord & (1u << j))
            inSource[scalePitchClassOf(sourceRoot + j)] = true;
        if (targetWord & (1u << j))
            inTarget[scalePitchClassOf(targetRoot + j + shift + 132)] = true;
    }
    int32_t assign[12];
    std::fill(std::begin(assign), std::end(assign), -1);
    bool assigned[12] = {};
    for (int32_t p = 0; p < 12; ++p) {
        if (inSource[p] && inTarget[p]) {
            assign[p] = p;
            assigned[p] = true;
        }
    }
    auto pick = [&](int32_t p) {
        bool counted[12] = {};
        for (int32_t q = 0; q < 12; ++q) {
            if (assigned[q])
                counted[scalePitchClassOf(assign[q])] = true;
        }
        for (const int32_t candidate : {p, p - 1, p + 1, p + 2, p - 2}) {
            const int32_t cls = scalePitchClassOf(candidate);
            if (inSource[cls] && !counted[cls])
                return candidate;
        }
        for (int32_t i = 0; i <= 7; ++i) {
            if (inSource[scalePitchClassOf(p - i)])
                return p - i;
        }
        return p;
    };
    for (int32_t p = 0; p < 12; ++p) {
        if (!assigned[p] && inTarget[p]) {
            assign[p] = pick(p);
            assigned[p] = true;
        }
    }
    for (int32_t p = 0; p < 12; ++p) {
        if (!assigned[p]) {
            assign[p] = pick(p);
            assigned[p] = true;
        }
    }
    std::sort(std::begin(assign), std::end(assign));
    for (int32_t k = 0; k < 128; ++k)
        m_noteMap[static_cast<size_t>(k)] = std::clamp(12 * (k / 12) + assign[k % 12], 0, 127);
}
