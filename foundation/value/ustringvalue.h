#pragma once

#include "foundation/object/fstring.h"
#include "foundation/value/uvalue.h"

// An 8-bit text. Its whole-number state is 1 when the text is not empty. Texts are compared by the
// program's default text comparison, so a text that differs only as that rule allows is no change.
// User-interface thread.
class UStringValue : public UValue {
    CM_DECLARE_CLASS(UStringValue, UValue)
public:
    // Null gives an empty text.
    explicit UStringValue(const char* text = nullptr);
    UStringValue(const UStringValue& other) = default;

    // No copy.
    virtual const FString& getText() const { return m_text; }

    // Store a different text; dependents hear of it.
    UStringValue& operator=(const char* text);
    void setText(const char* text);
    // setText, then always sendChange.
    void setTextAndSend(const char* text);

    int32_t getValue() const override { return m_text.isEmpty() ? 0 : 1; }
    // Only from another text value; always sends.
    void copyValue(UValue* other) override;
    void toString(Orvantide::String& text) const override;
    // The text in its stored form (a length counting the terminator, then the bytes). Reading sends
    // the change; a text that does not read leaves the value as it was.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;
    // The text attribute "String".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    void setString(const char* text) override { setTextAndSend(text); }
    int32_t getValueType() override { return 3; }

protected:
    FString m_text;
};
