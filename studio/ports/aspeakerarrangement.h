#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"
#include "studio/ports/aspeakerproperty.h"

// The speaker arrangement (channel layout) of a bus, channel, pin or file: an ordered list of
// speakers, the channel order being the list's order. Built from a standard type (0 mono, 1 stereo
// ... 15 5.1 ... 28 10.2), a channel count or a WAVE extensible channel mask. A value object
// compared by its speakers; holders keep it by reference. Every change announces itself to the
// dependents. One thread at a time.
class ASpeakerArrangement : public CmObject {
    CM_DECLARE_CLASS(ASpeakerArrangement, CmObject)
public:
    static constexpr int32_t kMono = 0;
    static constexpr int32_t kStereo = 1;
    static constexpr int32_t k51 = 15;
    static constexpr int32_t k71Cine = 22;
    static constexpr int32_t kLastBuiltType = 28;

    ASpeakerArrangement() = default;
    // -1 (or any type outside 0 to 28) gives an empty arrangement.
    explicit ASpeakerArrangement(int32_t type);
    ASpeakerArrangement(const ASpeakerArrangement& other);
    ~ASpeakerArrangement() override = default;

    void setArrangementType(int32_t type);
    // The standard type these speakers form, or -1.
    int32_t getArrangementType() const;
    // The translated long name of getArrangementType, or null.
    const char* getArrangementName() const;
    // The translated long or short name of a type, null for a type without one.
    static const char* arrangementName(int32_t type, bool shortName);

    // Inserts at the sorted place unless the same normalised type is present; announces either way.
    void addSpeaker(int32_t type);
    void appendSpeaker(int32_t type);
    void removeSpeaker(int32_t type);
    bool hasSpeaker(int32_t type) const;
    int32_t indexOfSpeaker(int32_t type) const;
    // Null outside 0 to count - 1.
    ASpeakerProperty* getSpeaker(int32_t index) const;
    int32_t getSpeakerCount() const { return static_cast<int32_t>(m_speakers.size()); }
    void removeSpeakerAt(int32_t index);
    void moveSpeaker(int32_t type, int32_t newIndex);
    void sortSpeakers();
    void clearSpeakers();
    // The types in channel order.
    std::vector<int32_t> types() const;

    void assign(const ASpeakerArrangement& other);
    // The same speakers, order ignored.
    bool isSameAs(const ASpeakerArrangement& other) const;
    bool differsFrom(const ASpeakerArrangement& other) const { return !isSameAs(other); }
    void setDifference(const ASpeakerArrangement& a, const ASpeakerArrangement& b);
    void setIntersection(const ASpeakerArrangement& a, const ASpeakerArrangement& b);
    void setUnion(const ASpeakerArrangement& a, const ASpeakerArrangement& b);

    uint32_t getChannelMask() const;
    void setFromChannelMask(uint32_t mask);
    // As setFromChannelMask, except that bit 0x80000 stands for mono.
    void setFromChannelMaskMono(uint32_t mask);
    // n unnamed channels, types -1 to -n.
    void setGeneric(int32_t channels);
    // Mono, stereo, 5.1 and 7.1 (cine) for 1, 2, 6 and 8 channels; unnamed channels otherwise.
    void setForChannelCount(int32_t channels);

    bool isEqual(const CmObject* other) const override;
    // A count, then each type (32-bit). An arrangement of more than two speakers reads as stereo.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // Each type queued under "Type"; more than two speakers restore as stereo.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    void announce();
    void insertSorted(int32_t type);

    std::vector<Orvantide::IPtr<ASpeakerProperty>> m_speakers;
};
