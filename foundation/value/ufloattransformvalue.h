#pragma once

#include "foundation/value/ivaluetransform.h"
#include "foundation/value/ufloatdefvalue.h"

// A float value whose normalized form passes through a transform object (a logarithmic scale, for
// instance): controls move in the transform's normalized range while the state stays plain. Without
// a transform it behaves as UFloatDefValue. Holds a reference to the transform; a clone shares it.
// Made by its users (no class-registry creator). User-interface thread.
class UFloatTransformValue : public UFloatDefValue {
    CM_DECLARE_CLASS(UFloatTransformValue, UFloatDefValue)
public:
    // Range 0.0..1.0, default 0.0, no transform.
    UFloatTransformValue();
    UFloatTransformValue(const UFloatTransformValue& other);
    ~UFloatTransformValue() override;

    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    // Borrowed.
    IValueTransform* getTransform() const { return m_transform; }
    // Keeps the new transform with a reference, gives back the old one, then sets the bounds to the
    // transform's images of 0 and 1.
    void setTransform(IValueTransform* transform);

    void setNormalized(float x) override;
    float getNormalized() override;

    // The embedded IValueTransformHolder part; no reference added.
    IValueTransformHolder* getTransformHolder() { return &m_holder; }

private:
    class Holder final : public Orvantide::InnerInterface<IValueTransformHolder> {
    public:
        explicit Holder(UFloatTransformValue* owner) : InnerInterface(*owner), m_owner(owner) {}
        IValueTransform* getTransform() override { return m_owner->getTransform(); }
        void setTransform(IValueTransform* transform) override { m_owner->setTransform(transform); }

    private:
        UFloatTransformValue* m_owner;
    };

    Holder m_holder{this};
    IValueTransform* m_transform = nullptr;
};
