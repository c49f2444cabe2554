#pragma once

#include <cstdint>
#include <string>

#include "files/image/upoint.h"
#include "files/image/urect.h"
#include "foundation/object/funknown.h"

class CmArray;
class CmContainer;
class UColor;

// Numbers in skin texts come from files anyone may hand the program: every reader below checks for
// overflow, computes in 64 bits and saturates to the 32-bit field instead of wrapping.
namespace uivalue {

// Decimal: optional white space and sign, then the leading digits. False when there is no digit;
// `end` (when given) receives the first character after the number.
[[nodiscard]] bool readDecimal(const char* text, int32_t& value, const char** end = nullptr);
// Hexadecimal digits at the start of the text, as a 32-bit word (values above 0xFFFFFFFF saturate
// there); false when there is none.
[[nodiscard]] bool readHex(const char* text, int32_t& value);
// Right minus left (or any a - b) without wrapping.
int32_t saturatedDifference(int32_t a, int32_t b);
int32_t saturate(int64_t value);

} // namespace uivalue

// One row of a word table; a table ends with a row whose word is null.
struct UIWordRow {
    const char* word;
    int64_t value;
};

// The OR of the low 32 bits of the values of the rows whose word is a whole word of the text (its
// first occurrence only); 0 for a null or empty text.
uint32_t uiParseWords(const char* text, const UIWordRow* table);
// The value of the first row whose word is a whole word of the text; 0 when none.
int64_t uiParseChoice(const char* text, const UIWordRow* table);
// The words of every row sharing a bit with the field (sign-extended), joined by "|"; rows of value
// 0 are never written.
std::string uiFormatWords(int32_t field, const UIWordRow* table);
// The word of the first row equal to the value, or empty text.
std::string uiFormatChoice(int64_t value, const UIWordRow* table);
// "center" exactly gives 0; otherwise the alignment words, else the default (also for null).
int32_t uiParseAlignment(const char* text, int32_t defaultValue);
// "all" exactly gives 0xF00, else the four edge words; written back as "all" for 0xF00.
int32_t uiParseAttach(const char* text);
std::string uiFormatAttach(int32_t attach);
// The option-menu style with its "popdown" rule: the bit is set when the text is absent or names
// neither "popdown" nor "nopopdown".
uint32_t uiParseOptionMenuStyle(const char* text);

extern const UIWordRow kUIAlignmentWords[];
extern const UIWordRow kUIAttachWords[];
extern const UIWordRow kUITextStyleWords[];
extern const UIWordRow kUIEditStyleWords[];
extern const UIWordRow kUIOptionMenuStyleWords[];

// The attribute list of one element: FXmlAttribute objects in document order. A view over a
// container it does not own (the parser's list during readAttributes, or a fresh owned CmArray for
// writeAttributes). Names compare by the program's default rule (case-sensitive unless switched).
// UI thread.
class UIAttributeList {
public:
    explicit UIAttributeList(CmContainer& list) : m_list(list) {}

    // A fresh list that owns its attributes (growth step 10).
    static Orvantide::IPtr<CmArray> makeOwnedList();

    // Null when there is none; an empty value is empty text.
    const char* getAttribute(const char* name) const;
    // "#" then hex digits, else decimal; absent or unreadable leaves the default.
    int32_t getIntAttribute(const char* name, int32_t defaultValue) const;
    // "%d,%d"; false with the point unchanged unless both parse.
    bool getPointAttribute(const char* name, UPoint& point) const;
    // Every "*" is 2147483647; "%d,%d,%d,%d" as left, top, right, bottom.
    bool getRectAttribute(const char* name, URect& rect) const;
    // As getRectAttribute, but x, y, width, height.
    bool getSizeAttribute(const char* name, UPoint& position, int32_t& width, int32_t& height) const;
    // A colour text, a scheme colour name, or a colour the current look knows by that name.
    bool getColorAttribute(const char* name, UColor& colour) const;

    // Replaces the first value of that name, else appends. Appending needs a list that owns or counts
    // its attributes (an empty plain list becomes an owning one); false when it cannot keep one.
    bool setAttribute(const char* name, const char* value);
    // The separator goes between only when both texts are non-empty and it is not 0.
    void appendAttribute(const char* name, const char* text, char separator);
    void setRectAttribute(const char* name, const URect& rect);
    void setSizeAttribute(const char* name, const UPoint& position, int32_t width, int32_t height);
    void setColorAttribute(const char* name, const UColor& colour);

    int32_t getAttributeCount() const;
    const char* getAttributeName(int32_t index) const;
    // An owned list holding copies of every attribute.
    Orvantide::IPtr<CmArray> cloneAttributes() const;

    CmContainer& list() const { return m_list; }

private:
    CmContainer& m_list;
};

// Reads of the attribute list a "control" or "animation" node keeps; a missing list or attribute
// reads as empty text.
class UIKeptAttributes {
public:
    explicit UIKeptAttributes(const CmContainer* kept) : m_kept(kept) {}

    bool getKeptString(const char* name, std::string& out) const;
    const char* getKeptText(const char* name) const;
    // A non-empty value without a leading number stores 0.
    bool getKeptInt(const char* name, int32_t& out) const;
    bool getKeptAlignment(int32_t& out) const;
    bool getKeptStyle(int32_t& out) const;
    bool getKeptStyleAndNotify(int32_t& out) const;

private:
    const CmContainer* m_kept;
};
