#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/value/ufloatdefvalue.h"

// What a plug-in parameter's host value needs of the device that owns it. The device forwards to the
// plug-in's edit controller; every answer is true or false.
class IZykParamValueOwner {
public:
    virtual ~IZykParamValueOwner() = default;
    // Set when the edit controller offers its own parameter texts.
    virtual bool hasParameterTextExtension() const = 0;
    // Through the controller's conversions; textToNormalized answers within [0, 1].
    virtual bool normalizedToText(int32_t tag, double normalized, std::string& text) = 0;
    virtual bool textToNormalized(int32_t tag, const std::string& text, double& normalized) = 0;
    // Through the parameter text extension: the current value's text, and a normalized value from text.
    virtual bool currentText(int32_t tag, std::string& text) = 0;
    virtual bool extensionTextToNormalized(int32_t tag, const std::string& text, double& normalized) = 0;
};

// The host value of one plug-in parameter, known under the tag 4201 + parameter ID. The queued mark
// and a copy of the normalized state are atomic: the block thread clears the mark and reads the
// state while the user-interface thread moves the value.
class ZykParamValue : public UFloatDefValue {
    CM_DECLARE_CLASS(ZykParamValue, UFloatDefValue)
public:
    static constexpr int32_t kTagBase = 4201;
    static constexpr uint32_t kAutomatable = 0x1;
    static constexpr uint32_t kReadOnly = 0x2;
    static constexpr uint32_t kProgramChange = 0x8000;
    static constexpr uint32_t kBypass = 0x10000;
    static constexpr uint32_t kQueued = 0x1;
    static constexpr uint32_t kRegistered = 0x2;

    // Unbound: range 0..1, default 0, empty texts.
    ZykParamValue();
    // Bound to a parameter: range, default and mode follow the step count (below 1 continuous over
    // 0..32767, 1 a switch, more a list of steps). Texts are cut at 128 characters.
    ZykParamValue(IZykParamValueOwner* owner, uint32_t parameterId, const std::string& title,
                  const std::string& units, int32_t stepCount, double defaultNormalized, uint32_t flags,
                  int32_t index, int32_t unitId);

    int32_t getParameterTag() const { return m_parameterTag; }
    uint32_t getParameterId() const { return static_cast<uint32_t>(m_parameterTag - kTagBase); }
    uint32_t getParamFlags() const { return m_paramFlags; }
    int32_t getIndex() const { return m_index; }
    int32_t getUnitId() const { return m_unitId; }
    const std::string& getTitle() const { return m_title; }
    const std::string& getUnits() const { return m_units; }
    IZykParamValueOwner* getOwner() const { return m_owner; }
    void forgetOwner() { m_owner = nullptr; }

    // The queued mark: true when this call set it (the caller then writes the value into the ring).
    bool markQueued() { return (m_state.fetch_or(kQueued, std::memory_order_acq_rel) & kQueued) == 0; }
    void clearQueued() { m_state.fetch_and(~kQueued, std::memory_order_acq_rel); }
    bool isQueued() const { return (m_state.load(std::memory_order_acquire) & kQueued) != 0; }
    // Any thread: the normalized state as last set on the user-interface thread.
    float getSharedNormalized() const { return m_shared.load(std::memory_order_acquire); }

    void setFloat(float value) override;
    int32_t getValueType() override;
    void stringForNormalized(float x, Orvantide::String& text) override;
    // Through the owner when there is one (its text extension while the value is bound to its
    // parameter); a refused conversion leaves the text, or the value, unchanged.
    void toString(Orvantide::String& text) const override;
    void setString(const char* text) override;

private:
    void publish();

    IZykParamValueOwner* m_owner = nullptr;
    uint32_t m_paramFlags = 0;
    std::string m_title;
    std::string m_units;
    int32_t m_parameterTag = kTagBase;
    int32_t m_index = 0;
    int32_t m_unitId = 0;
    std::atomic<uint32_t> m_state{0};
    std::atomic<float> m_shared{0.0f};
};
