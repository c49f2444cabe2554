#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/graphics/ufontdesc.h"
#include "foundation/object/cmobject.h"

class UStringListValue;
namespace platform {
struct FontFamily;
}

// The program's font table: every face the system offers, sorted by name, with "Arial" as the
// default description when there is one; and the fonts in use, whose positions are the 16-bit font
// numbers documents refer to fonts by. Made on first request, gone at shutdown. UI thread.
class UFontTable : public CmObject {
    CM_DECLARE_CLASS(UFontTable, CmObject)
public:
    using Filter = std::function<bool(const UFont&)>;

    // The faces the platform reports, with those of the program's "Fonts" folder while it lives.
    UFontTable();
    // The same with the fonts of another folder.
    explicit UFontTable(const std::string& fontsFolder);
    // A table of exactly these faces, for callers that know them.
    explicit UFontTable(const std::vector<UFontDesc>& faces);
    UFontTable(const UFontTable&) = delete;
    UFontTable& operator=(const UFontTable&) = delete;
    ~UFontTable() override;

    static UFontTable& get();
    // The program table's findFace: what UFont::fromLogFont looks faces up with.
    static const UFont* lookupFace(const char* name) { return get().findFace(name); }
    // Drops the program's table; the next get makes a new one.
    static bool deleteFontTable();

    int32_t countFaces() const;
    // Null outside the range.
    const UFontDesc* getFace(int32_t index) const;
    const UFontDesc* getDefaultDesc() const;
    // The face of exactly that name (bytes); -1 for an empty or null name or a missing face.
    int16_t indexOfFace(const char* name) const;
    // The face of that name ignoring case; else the first face whose name the text holds.
    const UFontDesc* findFace(const char* text) const;

    // Null for a number outside the used list.
    UFont* getUsedFont(int32_t number) const;
    int32_t countUsed() const { return int32_t(m_used.size()); }
    bool clearUsed();
    bool usedFontHasName(int32_t number, const char* name) const;
    // Appends the font unless an equal one is there (announcing a change); answers the position of
    // the first equal font. Null stands for the default description; without one (no "Arial") the
    // answer is -1 and nothing changes.
    int32_t addToUsed(const UFont* font);
    // The font number of a face: 0 for a font without face name or a null name. A face the system
    // lacks is numbered all the same.
    int16_t useFont(const UFont* font);
    int16_t useFace(const char* name);
    // The used fonts that are system faces, the separator "~-~" when the value has a maximum, then
    // every system face; each only when the filter (null: all) accepts it.
    bool fillNameList(UStringListValue& value, const Filter& filter) const;

    // The face word of a family: character set (0 Western, 2 symbol, 1 other) high, generic family
    // and pitch low.
    static uint16_t faceWordOf(const platform::FontFamily& family);

private:
    // What a build leaves to the first use: the classic faces under their alias names, and the
    // face words of families fontconfig's rules have not been asked about yet.
    struct Pending;

    void addFaces();
    const UFontDesc* findEqual(const UFont& font) const;
    // The classic faces sorted in and the default found; once.
    void completeFaces() const;
    // The face with its face word complete; null stays null.
    const UFontDesc* completeWord(const UFontDesc* face) const;

    mutable std::vector<Orvantide::IPtr<UFontDesc>> m_faces;
    std::vector<Orvantide::IPtr<UFont>> m_used;
    mutable const UFontDesc* m_default = nullptr; // one of m_faces
    mutable std::unique_ptr<Pending> m_pending;   // null when nothing is left
    std::string m_fontsFolder;            // added to the platform's fonts while the table lives
};
