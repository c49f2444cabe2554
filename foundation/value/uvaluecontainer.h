#pragma once

#include <cstdint>

#include "foundation/object/cmarray.h"
#include "foundation/object/fstring.h"
#include "foundation/value/icontroller.h"

class CmObject;
class FAttributes;
class FDefaults;
class UValueProxy;

// A named set of values for a dialog, panel or small controller: it owns its values, answers the
// user-interface description's requests by name, and hands its values out by tag or name. Values are
// kept in the order they were added; a name may be empty (such a value is reached by tag only).
//
// Values bound to a controller object hold it as a plain target: the container's owner keeps that
// object alive for as long as the values are used. Destruction releases every value.
// User-interface thread only.
class UValueContainer : public IController {
public:
    UValueContainer();
    UValueContainer(const UValueContainer&) = delete;
    UValueContainer& operator=(const UValueContainer&) = delete;
    ~UValueContainer() override;

    // --- building: each appends the value with a copy of the name and answers it. The container
    // takes over the reference of a value handed in.
    // With a controller the value's target becomes the controller (not owned) with the tag; without
    // one only the tag is set.
    UValue* addValue(UValue* value, CmObject* controller, int32_t tag, const char* name);
    UValue* addNamedValue(UValue* value, const char* name);
    UValue* addBoolValue(CmObject* controller, int32_t tag, const char* name);
    UValue* addStringValue(CmObject* controller, int32_t tag, const char* name);
    UValue* addStringListValue(CmObject* controller, int32_t tag, const char* name);
    UValue* addProxyValue(CmObject* controller, int32_t tag, const char* name);
    UValue* addAliasValue(CmObject* controller, int32_t tag, const char* name);
    // At its minimum.
    UValue* addIntValue(int32_t minimum, int32_t maximum, CmObject* controller, int32_t tag, const char* name);
    UValue* addIntDefValue(int32_t minimum, int32_t maximum, int32_t defaultValue, CmObject* controller,
                           int32_t tag, const char* name);
    UValue* addFloatValue(float minimum, float maximum, CmObject* controller, int32_t tag, const char* name);
    UValue* addFloatDefValue(float minimum, float maximum, float defaultValue, CmObject* controller,
                             int32_t tag, const char* name);
    // An on/off value whose target is the command of the command table (tag 0); no target when the
    // table has no such command.
    UValue* addCommandValue(const char* category, const char* commandName, const char* valueName);

    // --- finding and listing
    // The first value with a non-empty name equal to the given one byte for byte; null when none.
    UValue* findValue(const char* name) override;
    // The first value with the tag; null when none.
    virtual UValue* findValueByTag(int32_t tag);
    // The value of the tag when it is a proxy, else null.
    UValueProxy* getProxyByTag(int32_t tag);
    int32_t countValues() const { return m_values.count(); }
    void removeAllValues();
    UValue* getValueAt(int32_t index) const;
    // 0 outside the range.
    int32_t getTagAt(int32_t index) const;
    // Null for an empty name or outside the range.
    const char* getNameAt(int32_t index) const;
    // -1 when absent (identity, not equality).
    int32_t indexOfValue(const UValue* value) const;
    // "" for a value without a name; null when the value is not here.
    const char* getNameOf(const UValue* value) const;
    // The name of the first value with the tag ("" without a name); null when none has the tag.
    const char* getNameByTag(int32_t tag) const;
    void setAllEnabled(bool enabled);

    // --- access by tag: nothing happens, or the stated default is answered, for an unknown tag.
    // Setters not named "send" inform dependents only; the target does not hear of the change.
    int32_t getIntValue(int32_t tag);
    void setIntValue(int32_t tag, int32_t value);
    // Stores and sends to the target.
    void setValueAndSend(int32_t tag, int32_t value);
    float getNormalizedValue(int32_t tag);
    void setNormalizedValue(int32_t tag, float x);
    // -1 when the value is missing or no float value.
    float getFloatValue(int32_t tag);
    void setFloatValue(int32_t tag, float value);
    // Only for a string value.
    void setStringValue(int32_t tag, const char* text);
    void setValueEnabled(int32_t tag, bool enabled);
    // Leaves the text alone for an unknown tag.
    void getValueText(int32_t tag, Orvantide::String& text);
    // Through the value's text parsing; sends.
    void setValueText(int32_t tag, const char* text);
    void setValueTextNotify(int32_t tag, const char* text, bool notifyTarget);
    // 0 becomes 1, anything else 0; sends.
    void toggleValue(int32_t tag);

    // --- access by name: as by tag, except that getFloatValue answers 0 for a missing or non-float value.
    int32_t getIntValue(const char* name);
    void setIntValue(const char* name, int32_t value);
    void setValueAndSend(const char* name, int32_t value);
    float getFloatValue(const char* name);
    void setFloatValue(const char* name, float value);
    void setStringValue(const char* name, const char* text);
    void setValueEnabled(const char* name, bool enabled);
    void getValueText(const char* name, Orvantide::String& text);
    void setValueText(const char* name, const char* text);
    void toggleValue(const char* name);

    // --- stored settings: string values as texts, float values as doubles, all others as integers.
    // False, nothing changed, when the key is not stored.
    static bool loadValue(UValue* value, FDefaults& settings, const char* key);
    // The key defaults to the name; false for an empty key or when no value has the name.
    bool loadNamedValue(const char* name, FDefaults& settings, const char* key = nullptr);
    // In order, each under its name; stops at the first missing key and answers false.
    bool loadAllValues(FDefaults& settings);
    static void saveValue(UValue* value, FDefaults& settings, const char* key);
    bool saveNamedValue(const char* name, FDefaults& settings, const char* key = nullptr);
    bool saveAllValues(FDefaults& settings);

    // --- attribute archives, each value under its name: texts, doubles, 64-bit integers.
    bool storeToAttributes(FAttributes& attributes);
    // Values whose attribute is missing (or of another form) stay as they are.
    bool restoreFromAttributes(FAttributes& attributes);

private:
    UValue* append(UValue* value, const char* name);
    UValue* bind(UValue* value, CmObject* controller, int32_t tag, const char* name);

    CmArray m_values; // UValue, owned
    CmArray m_names;  // CmString, owned; same length as m_values
};
