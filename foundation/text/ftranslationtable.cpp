#include "foundation/text/ftranslationtable.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/dialog/ialerthandler.h"
#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/startup/fapplicationidentity.h"
#include "foundation/text/fdataresource.h"
#include "foundation/text/ftranslationparser.h"
#include "foundation/text/ulanguageinfo.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/settings.h"

// Byte layout of FUID(BAA3B8AD, 4C64430A, 96965596, F49206ED) and FUID(739A30DB, 22644812, 8FE9297A, 89EEF4FC).
const Orvantide::TUID Orvantide::ITranslationTable::iid = {0xAD, 0xB8, 0xA3, 0xBA, 0x64, 0x4C, 0x0A, 0x43,
                                                           0x96, 0x96, 0x55, 0x96, 0xF4, 0x92, 0x06, 0xED};
const Orvantide::TUID Orvantide::ITranslationTable::secondIid = {0xDB, 0x30, 0x9A, 0x73, 0x64, 0x22, 0x12, 0x48,
                                                                 0x8F, 0xE9, 0x29, 0x7A, 0x89, 0xEE, 0xF4, 0xFC};

namespace {

constexpr const char* kDocumentName = "translation.xml";
constexpr const char* kLanguageValue = "Language";
constexpr const char* kEnglish = "us";
// A translation document this large is no translation document.
constexpr int64_t kMaxDocumentSize = 64 * 1024 * 1024;

Orvantide::FUnknown* tableInterface()
{
    return &FTranslationTable::instance();
}

[[maybe_unused]] const int32_t s_ftranslationtableRegistration = registerStartupFunction(0, [] {
    (void)registerHostClass(FUID(Orvantide::ITranslationTable::iid), &tableInterface);
    (void)registerHostClass(FUID(Orvantide::ITranslationTable::secondIid), &tableInterface);
});

using Orvantide::sameIid;

} // namespace

FTranslationTable& FTranslationTable::instance()
{
    static FTranslationTable s_table;
    return s_table;
}

FTranslationTable::FTranslationTable() : m_translations(std::make_unique<std::vector<Bucket>>(kBucketCount)) {}

FTranslationTable::~FTranslationTable() = default;

uint32_t FTranslationTable::bucketOf(const char* key)
{
    uint32_t h = 0;
    if (!key)
        return 0;
    for (int32_t i = 0; i < 30 && key[i]; ++i)
        h = (h * 63 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(key[i])))) % kBucketCount;
    return h;
}

const char* FTranslationTable::store(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    if (size > UINT32_MAX)
        return nullptr;
    FByteBuffer* block = m_stringBlocks.empty() ? nullptr : m_stringBlocks.back().get();
    if (!block || block->getCapacity() - block->getLength() < size) {
        auto fresh = std::make_unique<FByteBuffer>(std::max<uint32_t>(kBlockSize, static_cast<uint32_t>(size)));
        if (fresh->getCapacity() == 0)
            return nullptr;
        m_stringBlocks.push_back(std::move(fresh));
        block = m_stringBlocks.back().get();
    }
    // There is room, so the block does not move: every pointer handed out stays valid.
    const char* stored = reinterpret_cast<const char*>(block->getData()) + block->getLength();
    if (!block->append(text, static_cast<uint32_t>(size)))
        return nullptr;
    return stored;
}

const char* FTranslationTable::lookup(const char* key) const
{
    if (!m_translations || !key)
        return nullptr;
    for (const Pair& pair : (*m_translations)[bucketOf(key)])
        if (std::strcmp(pair.first, key) == 0)
            return pair.second;
    return nullptr;
}

const char* FTranslationTable::translate(const char* text) const
{
    if (!text)
        return nullptr;
    if (const char* translated = lookup(text))
        return translated;
    if (m_fallback)
        for (const Pair& pair : *m_fallback)
            if (std::strcmp(pair.first, text) == 0)
                return pair.second;
    return text;
}

const char* FTranslationTable::translateFormat(const char* format) const
{
    if (!format)
        return nullptr;
    const char* english = format;
    if (m_fallback)
        for (const Pair& pair : *m_fallback)
            if (std::strcmp(pair.first, format) == 0) {
                english = pair.second;
                break;
            }
    const char* translated = translate(format);
    return sameFormatConversions(english, translated) ? translated : english;
}

const char* FTranslationTable::findKey(const char* translated) const
{
    if (!translated)
        return nullptr;
    if (m_translations)
        for (const Bucket& bucket : *m_translations)
            for (const Pair& pair : bucket)
                if (std::strcmp(pair.second, translated) == 0)
                    return pair.first;
    // translate also hands out the English texts beside a dictionary.
    if (m_fallback)
        for (const Pair& pair : *m_fallback)
            if (std::strcmp(pair.second, translated) == 0)
                return pair.first;
    return nullptr;
}

bool FTranslationTable::isDeclared(const char* code) const
{
    return std::any_of(m_languages.begin(), m_languages.end(),
                       [code](const Pair& language) { return std::strncmp(language.first, code, 2) == 0; });
}

void FTranslationTable::declareLanguage(const char* code, const char* name)
{
    if (!code || !name || isDeclared(code))
        return;
    // A double-byte language is offered only on a system of that language.
    const int32_t index = ULanguageInfo::findCode(code);
    if (ULanguageInfo::isDoubleByteLanguage(index) && index != ULanguageInfo::getSystemLanguage())
        return;
    const char* storedCode = store(code);
    const char* storedName = storedCode ? store(name) : nullptr;
    if (storedName)
        m_languages.push_back({storedCode, storedName});
}

void FTranslationTable::addTranslation(const char* key, const char* code, const char* text)
{
    if (!key || !code || !text)
        return;
    // "=" stands for the key in every language; never show the sign itself.
    if (std::strcmp(text, "=") == 0)
        text = key;
    if (m_translations && m_currentLanguage && std::strcmp(code, m_currentLanguage) == 0) {
        // The first translation of a key wins, so the main document overrides later ones.
        if (lookup(key))
            return;
        const char* storedKey = store(key);
        if (!storedKey)
            return;
        const char* storedText = std::strcmp(text, key) == 0 ? storedKey : store(text);
        if (storedText)
            (*m_translations)[bucketOf(storedKey)].push_back({storedKey, storedText});
        return;
    }
    // English texts serve as fallback whenever no dictionary takes them, including after the
    // dictionary was dropped for an undeclared language.
    if (std::strcmp(code, kEnglish) == 0 && std::strcmp(text, key) != 0) {
        if (!m_fallback)
            m_fallback = std::make_unique<std::vector<Pair>>();
        const char* storedKey = store(key);
        const char* storedText = storedKey ? store(text) : nullptr;
        if (storedText)
            m_fallback->push_back({storedKey, storedText});
    }
}

bool FTranslationTable::loadDocument(const char* document, uint32_t length, bool mayDeclareLanguages)
{
    FTranslationParser parser(this, document, document ? document + length : nullptr, mayDeclareLanguages);
    if (parser.parse())
        return true;
    FByteBuffer report;
    if (!report.appendText("An error occurred while parsing translation:\n") || !parser.writeErrorReport(report))
        showMessageBox("Translation Error", parser.getErrorMessage().c_str(), IAlertHandler::Icon::Warning);
    else
        showMessageBox("Translation Error", reinterpret_cast<const char*>(report.getData()),
                       IAlertHandler::Icon::Warning);
    return false;
}

void FTranslationTable::load()
{
    load(platform::Settings::user(), platform::programFolder());
}

void FTranslationTable::load(platform::Settings& settings, const std::string& folder)
{
    std::string setting;
    m_languageSetting[0] = 0;
    if (settings.getText(FApplicationIdentity::settingsKey(), kLanguageValue, setting) && setting.size() == 2) {
        m_languageSetting[0] = setting[0];
        m_languageSetting[1] = setting[1];
        m_languageSetting[2] = 0;
        m_currentLanguage = m_languageSetting;
    } else {
        m_currentLanguage = ULanguageInfo::getCode(ULanguageInfo::getSystemLanguage());
    }

    std::string contents;
    bool loaded = false;
    if (platform::readWholeFile(platform::joinPath(folder, kDocumentName), contents, kMaxDocumentSize) &&
        !contents.empty())
        loaded = loadDocument(contents.data(), static_cast<uint32_t>(contents.size()), true);
    if (!loaded) {
        const FDataResource resource(kDocumentName);
        if (resource.exists())
            (void)loadDocument(reinterpret_cast<const char*>(resource.getData()), resource.getSize(), true);
    }

    if (!isDeclared(m_currentLanguage)) {
        m_translations.reset();
        m_currentLanguage = kEnglish;
    }
    ULanguageInfo::setLanguage(ULanguageInfo::findCode(m_currentLanguage));
}

void FTranslationTable::clear()
{
    m_languages.clear();
    m_translations = std::make_unique<std::vector<Bucket>>(kBucketCount);
    m_fallback.reset();
    m_currentLanguage = nullptr;
    m_languageSetting[0] = 0;
    m_loadedResources.clear();
}

const char* FTranslationTable::getLanguage() const
{
    return m_currentLanguage ? m_currentLanguage : ULanguageInfo::getCode(ULanguageInfo::getSystemLanguage());
}

bool FTranslationTable::setLanguage(int32_t index)
{
    return setLanguage(index, platform::Settings::user());
}

bool FTranslationTable::setLanguage(int32_t index, platform::Settings& settings)
{
    const char* code = languageCode(index);
    if (!code)
        return false;
    if (std::strcmp(code, getLanguage()) == 0)
        return true;
    if (!settings.setText(FApplicationIdentity::settingsKey(), kLanguageValue, code))
        return false;
    runWarningAlert(translate("You must restart the application for the language switch to take effect."));
    return true;
}

int32_t FTranslationTable::indexOfLanguage() const
{
    const char* current = getLanguage();
    for (size_t i = 0; i < m_languages.size(); ++i)
        if (std::strncmp(m_languages[i].first, current, 2) == 0)
            return static_cast<int32_t>(i);
    return 0;
}

const char* FTranslationTable::languageCode(int32_t index) const
{
    return index >= 0 && index < languageCount() ? m_languages[static_cast<size_t>(index)].first : nullptr;
}

const char* FTranslationTable::languageName(int32_t index) const
{
    return index >= 0 && index < languageCount() ? m_languages[static_cast<size_t>(index)].second : nullptr;
}

bool FTranslationTable::hasTranslations() const
{
    return m_translations &&
           std::any_of(m_translations->begin(), m_translations->end(), [](const Bucket& b) { return !b.empty(); });
}

Orvantide::tresult FTranslationTable::queryInterface(const Orvantide::TUID iid, void** obj)
{
    auto* table = static_cast<Orvantide::ITranslationTable*>(this);
    return Orvantide::answerInterface(iid, obj, Orvantide::kUncounted,
                                      {{Orvantide::FUnknown::iid, table},
                                       {Orvantide::ITranslationTable::iid, table},
                                       {Orvantide::ITranslationTable::secondIid, table}});
}

Orvantide::tresult FTranslationTable::loadTranslations(const char* document, int32_t length, int32_t* outWord)
{
    if (outWord)
        *outWord = 0;
    if (!document || length < 0)
        return Orvantide::kResultFalse;
    return loadDocument(document, static_cast<uint32_t>(length), false) ? Orvantide::kResultOk
                                                                       : Orvantide::kResultFalse;
}

Orvantide::tresult FTranslationTable::reserved(void* first, void* second)
{
    (void)first;
    (void)second;
    return Orvantide::kNotImplemented;
}

Orvantide::tresult FTranslationTable::getLanguage(char* buffer)
{
    if (buffer) {
        const char* code = getLanguage();
        buffer[0] = code[0];
        buffer[1] = code[0] ? code[1] : 0;
        buffer[2] = 0;
    }
    return Orvantide::kResultOk;
}

Orvantide::tresult FTranslationTable::translate(const char* text, char* buffer, int32_t size)
{
    if (!text || !buffer || size <= 0)
        return Orvantide::kInvalidArgument;
    const char* translated = translate(text);
    const size_t n = std::min(std::strlen(translated), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, translated, n);
    buffer[n] = 0;
    return Orvantide::kResultOk;
}

Orvantide::tresult FTranslationTable::touch(const char* text)
{
    (void)translate(text);
    return Orvantide::kResultOk;
}

Orvantide::tresult FTranslationTable::loadTranslationResource(void* module, const char* resourceName,
                                                              const char* identifyingName)
{
    if (identifyingName &&
        std::find(m_loadedResources.begin(), m_loadedResources.end(), identifyingName) != m_loadedResources.end())
        return Orvantide::kResultOk;
    if (!resourceName)
        return Orvantide::kResultFalse;
    const FDataResource resource(resourceName, module);
    if (!resource.exists() ||
        !loadDocument(reinterpret_cast<const char*>(resource.getData()), resource.getSize(), false))
        return Orvantide::kResultFalse;
    if (identifyingName)
        m_loadedResources.emplace_back(identifyingName);
    return Orvantide::kResultOk;
}

namespace {

// The arguments a format takes, one token each ("i", "li", "d", "Ld", "s", "*" for a width or
// precision taken as an int, ...). False for a format printf would read wrongly or dangerously.
bool formatArguments(const char* format, std::string& arguments)
{
    arguments.clear();
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        if (*++p == '%')
            continue;
        while (*p && std::strchr("-+ #0'", *p))
            ++p;
        for (int part = 0; part < 2; ++part) { // the width, then the precision
            if (part == 1) {
                if (*p != '.')
                    break;
                ++p;
            }
            if (*p == '*') {
                arguments += "*,";
                ++p;
            }
            while (*p >= '0' && *p <= '9')
                ++p;
            if (*p == '$')
                return false; // numbered arguments may be taken in any order
        }
        std::string size;
        while (*p && std::strchr("hlLjzt", *p) && size.size() < 2)
            size += *p++;
        if (!*p)
            return false;
        const bool integerSize = size.empty() || size == "hh" || size == "h" || size == "l" || size == "ll" ||
                                 size == "j" || size == "z" || size == "t";
        if (std::strchr("diouxX", *p) && integerSize)
            arguments += (size.empty() || size == "h" || size == "hh" ? std::string("i") : size + "i") + ",";
        else if (std::strchr("eEfFgGaA", *p) && (size.empty() || size == "l" || size == "L"))
            arguments += size == "L" ? "Ld," : "d,";
        else if (std::strchr("csp", *p) && size.empty())
            arguments += std::string(1, *p) + ",";
        else
            return false; // "%n" writes through its argument; anything else is unknown
    }
    return true;
}

} // namespace

bool sameFormatConversions(const char* original, const char* candidate)
{
    if (!original || !candidate)
        return false;
    std::string expected;
    std::string found;
    return formatArguments(original, expected) && formatArguments(candidate, found) && expected == found;
}

const char* translateFormatText(const char* format)
{
    return FTranslationTable::instance().translateFormat(format);
}

const char* translateText(const char* text)
{
    return FTranslationTable::instance().translate(text);
}

const char* findKey(const char* translated)
{
    return FTranslationTable::instance().findKey(translated);
}

const char* getTranslatedText(TranslatedText& text)
{
    if (!text.text || !text.text[0])
        return "";
    if (!text.translated) {
        text.text = translateText(text.text);
        text.translated = true;
    }
    return text.text;
}
