#include "ui/draw/ufonttable.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>
#include <unordered_map>

#include "foundation/object/cmclassinfo.h"
#include "foundation/startup/fterminator.h"
#include "foundation/value/ustringlistvalue.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/text.h"

CM_CLASS_WITHOUT_RECORD(UFontTable)

namespace {

std::unique_ptr<UFontTable, void (*)(UFontTable*)> s_fontTable(nullptr,
                                                               [](UFontTable* table) { table->release(); });

const FTerminator s_fontTableStop(&UFontTable::deleteFontTable, nullptr);

// Pitch in the low bits of the face word: 1 fixed, 2 variable; the generic family above it.
constexpr uint16_t kFontTableFixedPitch = 1;
constexpr uint16_t kFontTableVariablePitch = 2;
constexpr uint16_t kFontTableRoman = 0x10;
constexpr uint16_t kFontTableSwiss = 0x20;
constexpr uint16_t kFontTableModern = 0x30;
constexpr uint16_t kFontTableScript = 0x40;
constexpr uint16_t kFontTableDecorative = 0x50;
constexpr uint16_t kFontTableWesternSet = 0;
constexpr uint16_t kFontTableDefaultSet = 1;
constexpr uint16_t kFontTableSymbolSet = 2;

// The faces listed under a name of their own when fontconfig holds a metric-compatible family.
constexpr const char* kFontTableAliasedFaces[] = {"Arial", "Times New Roman", "Courier New"};

bool fontTableNameContains(const char* text, const char* name)
{
    const size_t length = std::strlen(name);
    if (length == 0)
        return false;
    for (const char* p = text; *p; ++p)
        if (strncasecmp(p, name, length) == 0)
            return true;
    return false;
}

} // namespace

UFontTable::UFontTable() : UFontTable(platform::joinPath(platform::programFolder(), "Fonts")) {}

UFontTable::UFontTable(const std::string& fontsFolder)
{
    // The program's own faces first, so that the list below holds them too. No folder: none.
    if (platform::addFontFolder(fontsFolder))
        m_fontsFolder = fontsFolder;
    addFaces();
}

UFontTable::UFontTable(const std::vector<UFontDesc>& faces)
{
    for (const UFontDesc& face : faces)
        m_faces.push_back(Orvantide::IPtr<UFontDesc>::adopt(new UFontDesc(face)));
    std::stable_sort(m_faces.begin(), m_faces.end(),
                     [](const auto& a, const auto& b) { return a->compare(b.get()) < 0; });
    for (const auto& face : m_faces)
        if (!m_default && std::strcmp(face->getFaceName(), "Arial") == 0)
            m_default = face.get();
}

UFontTable::~UFontTable()
{
    m_used.clear();
    if (!m_fontsFolder.empty())
        (void)platform::removeFontFolder(m_fontsFolder);
}

uint16_t UFontTable::faceWordOf(const platform::FontFamily& family)
{
    uint16_t set = kFontTableDefaultSet;
    if (family.symbol)
        set = kFontTableSymbolSet;
    else if (family.coversWestern)
        set = kFontTableWesternSet;
    uint16_t kind = 0;
    if (family.symbol || family.generic == "fantasy")
        kind = kFontTableDecorative;
    else if (family.generic == "monospace")
        kind = kFontTableModern;
    else if (family.generic == "serif")
        kind = kFontTableRoman;
    else if (family.generic == "sans-serif")
        kind = kFontTableSwiss;
    else if (family.generic == "cursive")
        kind = kFontTableScript;
    else if (family.fixedPitch)
        kind = kFontTableModern;
    const uint16_t pitch = family.fixedPitch ? kFontTableFixedPitch : kFontTableVariablePitch;
    return uint16_t(set << 8 | kind | pitch);
}

struct UFontTable::Pending {
    std::vector<platform::FontFamily> families; // the listing
    bool aliases = true;                         // the classic faces still to add
    std::unordered_map<const UFontDesc*, size_t> words; // face → its family in the listing
};

void UFontTable::addFaces()
{
    // One listing of the families: what fontconfig's rules say of them (a tenth of a millisecond a
    // family to learn) waits until a face is first used.
    auto pending = std::make_unique<Pending>();
    pending->families = platform::listFontFamilies();
    m_faces.reserve(pending->families.size() + std::size(kFontTableAliasedFaces));
    for (size_t i = 0; i < pending->families.size(); ++i) {
        const platform::FontFamily& family = pending->families[i];
        m_faces.push_back(Orvantide::IPtr<UFontDesc>::adopt(new UFontDesc(faceWordOf(family), family.name.c_str())));
        if (!family.factsKnown)
            pending->words.emplace(m_faces.back().get(), i);
    }
    m_pending = std::move(pending);
}

void UFontTable::completeFaces() const
{
    if (!m_pending || !m_pending->aliases)
        return;
    m_pending->aliases = false;
    const std::vector<platform::FontFamily>& families = m_pending->families;
    // Documents name the classic faces; a metric-compatible family stands in under their names.
    for (const char* face : kFontTableAliasedFaces) {
        const auto held = [&](const std::string& name) {
            return std::any_of(families.begin(), families.end(),
                               [&](const platform::FontFamily& f) { return f.name == name; });
        };
        if (held(face))
            continue;
        const std::string alias = platform::metricAlias(face);
        if (alias.empty())
            continue;
        for (size_t i = 0; i < families.size(); ++i)
            if (families[i].name == alias) {
                m_faces.push_back(Orvantide::IPtr<UFontDesc>::adopt(new UFontDesc(faceWordOf(families[i]), face)));
                if (!families[i].factsKnown)
                    m_pending->words.emplace(m_faces.back().get(), i);
                break;
            }
    }
    std::stable_sort(m_faces.begin(), m_faces.end(),
                     [](const auto& a, const auto& b) { return a->compare(b.get()) < 0; });
    for (const auto& face : m_faces)
        if (!m_default && std::strcmp(face->getFaceName(), "Arial") == 0)
            m_default = face.get();
}

const UFontDesc* UFontTable::completeWord(const UFontDesc* face) const
{
    if (!face || !m_pending)
        return face;
    auto found = m_pending->words.find(face);
    if (found == m_pending->words.end())
        return face;
    platform::FontFamily& family = m_pending->families[found->second];
    platform::completeFontFamily(family);
    m_pending->words.erase(found);
    // The table owns its faces: the word is completed in place.
    auto* owned = const_cast<UFontDesc*>(face);
    const std::string name = owned->getFaceName();
    owned->setFace(int16_t(faceWordOf(family)), name.c_str());
    return face;
}

int32_t UFontTable::countFaces() const
{
    completeFaces();
    return int32_t(m_faces.size());
}

const UFontDesc* UFontTable::getDefaultDesc() const
{
    completeFaces();
    return completeWord(m_default);
}

UFontTable& UFontTable::get()
{
    if (!s_fontTable)
        s_fontTable.reset(new UFontTable());
    return *s_fontTable;
}

bool UFontTable::deleteFontTable()
{
    s_fontTable.reset();
    return true;
}

const UFontDesc* UFontTable::getFace(int32_t index) const
{
    if (index < 0 || index >= countFaces())
        return nullptr;
    return completeWord(m_faces[size_t(index)].get());
}

int16_t UFontTable::indexOfFace(const char* name) const
{
    if (!name || !*name)
        return -1;
    completeFaces();
    for (size_t i = 0; i < m_faces.size() && i < 0x7fff; ++i)
        if (std::strcmp(m_faces[i]->getFaceName(), name) == 0)
            return int16_t(i);
    return -1;
}

const UFontDesc* UFontTable::findFace(const char* text) const
{
    if (!text)
        return nullptr;
    completeFaces();
    for (const auto& face : m_faces)
        if (strcasecmp(face->getFaceName(), text) == 0)
            return completeWord(face.get());
    for (const auto& face : m_faces)
        if (fontTableNameContains(text, face->getFaceName()))
            return completeWord(face.get());
    return nullptr;
}

const UFontDesc* UFontTable::findEqual(const UFont& font) const
{
    completeFaces();
    for (const auto& face : m_faces)
        if (font.isEqual(face.get()))
            return completeWord(face.get());
    return nullptr;
}

UFont* UFontTable::getUsedFont(int32_t number) const
{
    const int32_t index = int16_t(number);
    if (index < 0 || index >= countUsed())
        return nullptr;
    return m_used[size_t(index)].get();
}

bool UFontTable::clearUsed()
{
    m_used.clear();
    return true;
}

bool UFontTable::usedFontHasName(int32_t number, const char* name) const
{
    const UFont* font = getUsedFont(number);
    const char* face = font ? font->getFaceName() : nullptr;
    return face && name && std::strcmp(face, name) == 0;
}

int32_t UFontTable::addToUsed(const UFont* font)
{
    if (!font)
        font = getDefaultDesc();
    if (!font)
        return -1;
    for (size_t i = 0; i < m_used.size(); ++i)
        if (m_used[i]->isEqual(font) || font->isEqual(m_used[i].get()))
            return int32_t(i);
    m_used.push_back(Orvantide::IPtr<UFont>::adopt(static_cast<UFont*>(font->clone())));
    changed(1);
    return int32_t(m_used.size() - 1);
}

int16_t UFontTable::useFont(const UFont* font)
{
    const char* name = font ? font->getFaceName() : nullptr;
    if (!name || !*name)
        return 0;
    const UFontDesc probe(0, name);
    if (const UFontDesc* face = findEqual(probe))
        return int16_t(addToUsed(face));
    // A face the system lacks still gets a number: appended without a change notice.
    m_used.push_back(Orvantide::IPtr<UFont>::adopt(new UFontDesc(0, name)));
    return int16_t(addToUsed(m_used.back().get()));
}

int16_t UFontTable::useFace(const char* name)
{
    if (!name)
        return 0;
    const UFontDesc probe(0, name);
    return useFont(&probe);
}

bool UFontTable::fillNameList(UStringListValue& value, const Filter& filter) const
{
    for (const auto& used : m_used) {
        const char* name = used->getFaceName();
        if (name && findEqual(*used) && (!filter || filter(*used)))
            value.addItem(name);
    }
    if (value.getMax() != 0)
        value.addItem("~-~");
    completeFaces();
    for (const auto& face : m_faces)
        if (!filter || filter(*completeWord(face.get())))
            value.addItem(face->getFaceName());
    return true;
}
