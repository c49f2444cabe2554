#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/value/uvalue.h"
#include "foundation/value/uvaluecontainer.h"

class PArrangement;
class TTimeDomain;

// The frame rates the setup offers, by index: the codes 2, 3, 4, 6, 5, 7 ("24 fps" to "30 dfps").
class TFrameRateValue : public UValue {
    CM_DECLARE_CLASS(TFrameRateValue, UValue)
public:
    static constexpr int32_t kCount = 6;
    static constexpr int32_t kCodes[kCount] = {2, 3, 4, 6, 5, 7};

    explicit TFrameRateValue(int32_t code = 2) : m_code(code) {}
    TFrameRateValue(const TFrameRateValue& other) = default;

    // Below 0 the first entry, above the last the last; a changed code announces a change.
    void setValue(int32_t index) override;
    // 2 for a code that has no entry.
    int32_t getValue() const override;
    int32_t getMin() const override { return 0; }
    int32_t getMax() const override { return kCount - 1; }
    void toString(Orvantide::String& text) const override;

    int32_t getCode() const { return m_code; }
    void setCode(int32_t code);

private:
    int32_t m_code;
};

// The values of the project setup of one document, as the setup dialog shows them. Without an audio
// device of the studio the sample-rate menu is empty and applying leaves the rate alone, and there is
// no record-file-type value. Belongs to the user-interface thread.
class PArrangeSetupController : public CmObject, public UValueContainer {
public:
    enum Tag : int32_t {
        kStart = 1000,
        kLength = 1001,
        kDisplayOffset = 1002,
        kBarOffset = 1003,
        kTimeFormat = 1005,
        kFrameRate = 1006,
        kSampleRate = 1007,
        kSampleSize = 1009,
        kRecordFileType = 1010,
        kPanLaw = 1011,
        kFrameTypeFromVideo = 1012,
        kUserModified = 1014,
        kApplyChanges = 1015,
    };
    static constexpr double kMinLength = 15.0;
    static constexpr double kMaxLength = 2592000.0;

    // The document must outlive the controller.
    explicit PArrangeSetupController(PArrangement& document);

    // The domain the three times display in: musical for 0, samples for 10, else the format's own.
    void applyFrameType(int32_t code);
    // Writes the values into the setup, stores them as defaults, applies them to the active project
    // and marks the document modified.
    void apply();

    // Pan-law code to the entry of the dialog's list and back.
    static int32_t panLawEntryOf(int32_t code);
    static int32_t panLawCodeOf(int32_t entry);

    void update(CmObject* sender, int32_t message) override;
    int32_t handleMessage(FMessage& message) override;
    bool checkCondition(const char* name) override;

private:
    PArrangement& m_document;
};
