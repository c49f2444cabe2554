#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/fbytebuffer.h"
#include "foundation/text/itranslationtable.h"

namespace platform {
class Settings;
}

// The one translation table of the program: every text the program shows is written in English in
// the code and passed through it on its way to the screen. It maps a key (the English text, or an
// identifier) to the text of the user-interface language of this run, and falls back to the English
// ("us") text and then to the key itself.
//
// Filled at start-up by load() from "translation.xml" (the program's folder, else the copy built
// into the program), extended by components through ITranslationTable. The language is the
// two-letter "Language" value in the user's settings, else the system's language; a change takes
// effect at the next start. Every text the table hands out stays valid until the program ends.
//
// User-interface thread: filled during start-up and by component loads; lookups only read.
class FTranslationTable : public Orvantide::ITranslationTable {
public:
    static constexpr int32_t kBucketCount = 2048;
    static constexpr uint32_t kBlockSize = 40960;

    // The program's table, made on first use.
    static FTranslationTable& instance();

    FTranslationTable();
    FTranslationTable(const FTranslationTable&) = delete;
    FTranslationTable& operator=(const FTranslationTable&) = delete;
    virtual ~FTranslationTable();

    // The start-up load: the user's settings store and the program's folder.
    void load();
    // The same with the settings store and the folder searched for "translation.xml" given.
    void load(platform::Settings& settings, const std::string& folder);
    // Back to the state before the first load, so that a later load chooses afresh. Texts handed out
    // stay valid: their storage is kept until the table ends.
    void clear();

    // The translation; null for null; the text itself when there is none.
    const char* translate(const char* text) const;
    // The key whose translation the text is, or null.
    const char* findKey(const char* translated) const;
    // For a text used as a printf format: the translation only when its conversions are those of
    // the English text, one for one; otherwise the English text. Null for null.
    const char* translateFormat(const char* format) const;

    // The current code, or before loading the system language's code.
    const char* getLanguage() const;
    // The user's choice in the preferences: writes the chosen code as "Language" to the settings and
    // tells the user that it takes effect at the next start. The language of this run stays. False
    // for an index outside the declared languages or when the settings cannot be written.
    [[nodiscard]] bool setLanguage(int32_t index);
    [[nodiscard]] bool setLanguage(int32_t index, platform::Settings& settings);
    // The index of the current code among the declared languages; 0 when absent.
    int32_t indexOfLanguage() const;
    int32_t languageCount() const { return static_cast<int32_t>(m_languages.size()); }
    // Null outside 0..count - 1.
    const char* languageCode(int32_t index) const;
    const char* languageName(int32_t index) const;
    bool hasTranslations() const;

    // Parses a document into the table; false after the error alert. Declaring languages is
    // allowed for the main document only.
    bool loadDocument(const char* document, uint32_t length, bool mayDeclareLanguages);

    // Orvantide::ITranslationTable
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    Orvantide::tresult loadTranslations(const char* document, int32_t length, int32_t* outWord) override;
    Orvantide::tresult reserved(void* first, void* second) override;
    Orvantide::tresult getLanguage(char* buffer) override;
    Orvantide::tresult translate(const char* text, char* buffer, int32_t size) override;
    Orvantide::tresult touch(const char* text) override;
    Orvantide::tresult loadTranslationResource(void* module, const char* resourceName,
                                               const char* identifyingName) override;

    // What the parser calls.
    void declareLanguage(const char* code, const char* name);
    void addTranslation(const char* key, const char* code, const char* text);

    // The bucket of a key: over its first 30 bytes, h = h * 63 + (signed) byte, modulo 2048.
    static uint32_t bucketOf(const char* key);

private:
    struct Pair {
        const char* first;
        const char* second;
    };
    using Bucket = std::vector<Pair>;

    // A copy, with its terminator, in the text storage; the pointer stays valid until the end.
    const char* store(const char* text);
    const char* lookup(const char* key) const;
    bool isDeclared(const char* code) const;

    std::vector<Pair> m_languages;                      // (code, name) in document order
    std::unique_ptr<std::vector<Bucket>> m_translations; // null once dropped
    std::unique_ptr<std::vector<Pair>> m_fallback;      // (key, English text), made on first use
    std::vector<std::unique_ptr<FByteBuffer>> m_stringBlocks;
    const char* m_currentLanguage = nullptr;
    char m_languageSetting[3] = {0, 0, 0};
    std::vector<std::string> m_loadedResources;
};

// The translation of an 8-bit text through the program's table: null for null, the text itself when
// it has none.
const char* translateText(const char* text);
// The key whose translation the text is, through the program's table; null when none.
const char* findKey(const char* translated);
// translateFormat through the program's table.
const char* translateFormatText(const char* format);
// True when both texts are well-formed printf formats taking the same arguments in the same order
// (conversions of one kind and size; "%n" and numbered arguments are never well-formed here).
bool sameFormatConversions(const char* original, const char* candidate);

// A fixed user-visible text kept in a global and translated on first use.
struct TranslatedText {
    const char* text;
    bool translated = false;
};
// The shared empty text for a null or empty text; otherwise the translation, looked up once.
const char* getTranslatedText(TranslatedText& text);
