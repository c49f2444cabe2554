#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/image/ucolor.h"
#include "files/image/upoint.h"
#include "files/image/urect.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/funknown.h"

class FFileSystem;
class FPath;
class FSkinNode;
class FStream;
class FTagNode;
class UAnimatedBitmap;
class UAnimation;
class UBitmap;
class UBitmapCollection;
class UBitmapFont;
class UCompositeShape;
class UCursor;
class UCustomViewSettings;
class UIScript;
class UProgressHook;
class UScheme;
class UView;

// Little-endian writer of compiled skin data; nodes write their payloads through it.
class UIDescriptionWriter {
public:
    // `compression` above 0 compresses picture values (0..1: fastest..smallest).
    explicit UIDescriptionWriter(float compression = 0.0f) : m_compression(compression) {}

    void writeInt32(int32_t value);
    void writeTag(const char tag[4]);
    // A 32-bit length, then the bytes.
    void writeString(std::string_view text);
    void writeBytes(const void* data, size_t count);
    void writeColor(const UColor& color);
    void writeRect(const URect& rect);
    void writePoint(const UPoint& point);
    // Width, height, depth, the data size n, a flag byte (1 compressed, 0 raw), then n bytes.
    void writeBitmap(int32_t width, int32_t height, int32_t depth, const std::vector<uint8_t>& rows);

    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
    float m_compression;
};

// Bounded reader of compiled skin data: every length and count is checked against the bytes that
// remain before anything is allocated; after the first failure every read fails.
class UIDescriptionReader {
public:
    // The largest picture a compiled skin may hold, in bytes.
    static constexpr int64_t kMaxPictureBytes = 64 << 20;

    UIDescriptionReader(const void* data, size_t size)
        : m_data(static_cast<const uint8_t*>(data)), m_left(size)
    {
    }

    [[nodiscard]] bool readInt32(int32_t& value)
    {
        const uint8_t* at = nullptr;
        if (!take(4, at))
            return false;
        value = static_cast<int32_t>(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 |
                                     uint32_t(at[3]) << 24);
        return true;
    }
    [[nodiscard]] bool readTag(const char tag[4]);
    [[nodiscard]] bool readString(std::string& text)
    {
        int32_t length = 0;
        const uint8_t* at = nullptr;
        if (!readInt32(length) || length < 0 || !take(static_cast<size_t>(length), at)) {
            m_failed = true;
            return false;
        }
        text.assign(reinterpret_cast<const char*>(at), static_cast<size_t>(length));
        return true;
    }
    [[nodiscard]] bool readColor(UColor& color);
    [[nodiscard]] bool readRect(URect& rect);
    [[nodiscard]] bool readPoint(UPoint& point);
    // Refuses sizes of 0 or less, depths without a row layout, a raw block that is not exactly
    // height x bytes per row, and a compressed one that unpacks to nothing or to more than that.
    [[nodiscard]] bool readBitmap(int32_t& width, int32_t& height, int32_t& depth, std::vector<uint8_t>& rows);

    size_t remaining() const { return m_left; }
    bool failed() const { return m_failed; }

private:
    bool take(size_t count, const uint8_t*& at)
    {
        if (m_failed || count > m_left) {
            m_failed = true;
            return false;
        }
        at = m_data;
        m_data += count;
        m_left -= count;
        return true;
    }

    const uint8_t* m_data;
    size_t m_left;
    bool m_failed = false;
};

// One node of a user-interface description: a type, an element name with its attributes, an
// optional picture and child nodes. Nodes write and read their own payload. UI thread.
class UIDescriptionNode : public CmObject {
    CM_DECLARE_CLASS(UIDescriptionNode, CmObject)
public:
    enum Type : int32_t {
        kElement = 0,
        kScheme = 1,
        kTemplate = 2,
        kShared = 3,
        kFileResource = 5,   // names a file relative to the skin file's folder ("file")
        kPicture = 6,        // holds its pixels
    };

    UIDescriptionNode() = default;
    UIDescriptionNode(int32_t type, std::string name) : m_type(type), m_name(std::move(name)) {}
    UIDescriptionNode(const UIDescriptionNode& other);
    UIDescriptionNode& operator=(const UIDescriptionNode&) = delete;
    // Releases the subtree without recursion, so a deep tree cannot exhaust the stack.
    ~UIDescriptionNode() override;

    // A new node of a known type; null for any other.
    static Orvantide::IPtr<UIDescriptionNode> create(int32_t type);

    int32_t getType() const { return m_type; }
    const std::string& getName() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // Empty text when absent.
    const std::string& getAttribute(std::string_view name) const;
    void setAttribute(std::string_view name, std::string_view value);
    void reserveAttributes(int32_t count) { m_attributes.reserve(static_cast<size_t>(count)); }
    const std::vector<std::pair<std::string, std::string>>& getAttributes() const { return m_attributes; }

    void setPicture(int32_t width, int32_t height, int32_t depth, std::vector<uint8_t> rows);
    int32_t getPictureWidth() const { return m_width; }
    int32_t getPictureHeight() const { return m_height; }
    int32_t getPictureDepth() const { return m_depth; }
    const std::vector<uint8_t>& getPictureRows() const { return m_rows; }

    virtual void addChild(UIDescriptionNode* child);
    // True for the nodes of a description tree (which derive from this class).
    virtual bool isTreeNode() const { return false; }
    void reserveChildren(int32_t count) { m_children.reserve(static_cast<size_t>(count)); }
    // Takes over the caller's reference.
    void adoptChild(Orvantide::IPtr<UIDescriptionNode>&& child)
    {
        if (child)
            m_children.push_back(std::move(child));
    }
    int32_t countChildren() const { return static_cast<int32_t>(m_children.size()); }
    UIDescriptionNode* getChild(int32_t index) const;
    // The first child with that attribute "name", or null.
    UIDescriptionNode* findChild(std::string_view name) const;

    virtual void writePayload(UIDescriptionWriter& writer) const;
    [[nodiscard]] virtual bool readPayload(UIDescriptionReader& reader);

    // Type, payload and children, recursively.
    bool equals(const UIDescriptionNode& other) const;

protected:
    // For trees that order, insert and remove their children themselves.
    std::vector<Orvantide::IPtr<UIDescriptionNode>>& childList() { return m_children; }
    const std::vector<Orvantide::IPtr<UIDescriptionNode>>& childList() const { return m_children; }

private:
    int32_t m_type = kElement;
    std::string m_name;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_depth = 0;
    std::vector<uint8_t> m_rows;
    std::vector<Orvantide::IPtr<UIDescriptionNode>> m_children;
};

// A user-interface description document (a skin): the description tree under one "skin" root with
// its six sections, the place it was read from, and the named lookups every window, dialog and
// panel is built with. Objects made from nodes (bitmaps, cursors, fonts, scripts, collections,
// shapes) are made on first use and owned by their nodes; lookups hand out borrowed pointers and
// answer absence with null or false, never an error.
//
// The reader's sections (addToSection and the plain lists below) are what the plain description
// reader fills and compiled skins store; the tree (getRoot) is the document proper. The tree
// operations are defined in ui/skin/uidescriptiondocument.cpp: folders below skin/ use only the
// reader's part. UI thread.
class UIDescription : public CmObject {
    CM_DECLARE_CLASS(UIDescription, CmObject)
public:
    UIDescription() = default;
    UIDescription(const UIDescription&) = delete;
    UIDescription& operator=(const UIDescription&) = delete;
    // Detaches the tree from this document (a node still held elsewhere then answers no document).
    ~UIDescription() override;

    // ---- The document tree ----
    // The root ("skin", kind 2), made on first use; it knows this document.
    FSkinNode* getRoot();
    // Null until getRoot has made it.
    FSkinNode* findRoot() const { return m_tree; }
    // The section of a section kind (3 header, 6 resources, 21 scheme, 34 templates, 27 scripts,
    // 29 definitions), made and appended when missing; null for any other kind.
    FTagNode* getSection(int32_t sectionKind);
    // The first entry of the section with that name that answers the kind (0: any), without making
    // the section. Templates and resources are searched by name order while kOptionSorted is set.
    FTagNode* findEntry(int32_t sectionKind, std::string_view name, int32_t kind) const;

    // ---- Lookups (an empty name finds nothing) ----
    // The tree's "template" of that name, else the reader's; null when there is none.
    UIDescriptionNode* findTemplate(std::string_view name) const;
    // The tree's "template" node only.
    FTagNode* findTemplateNode(std::string_view name) const;
    // The scheme section's "color"; false and `out` untouched when there is none.
    bool getColor(std::string_view name, UColor& out);
    // Appends the entry when missing.
    void setColor(std::string_view name, const UColor& color);
    // True when the scheme section has at least one entry.
    bool hasScheme() const;
    bool getDefine(std::string_view name, int32_t& out);
    // The object of the resources' bitmap-kind entry ("bitmap", "filmstrip", "dbitmap",
    // "themebitmap", "section"); flag bit 0x1 applies the entry's mask colour. Borrowed.
    UBitmap* getBitmap(std::string_view name, int32_t flag = 0);
    FTagNode* findBitmapNode(std::string_view name) const;
    // Clears the first bitmap entry holding exactly this object (the entry no longer owns it).
    bool forgetBitmapObject(UBitmap* object);
    // Built on first use; null when there is no entry or it has no bitmap children.
    UBitmapCollection* getCollection(std::string_view name);
    UCompositeShape* getShape(std::string_view name);
    // The resources' "cursor" entry's cursor (loaded on first use), else the built-in cursor of that
    // name, else null. Borrowed: the document or the built-in table keeps it.
    UCursor* getCursor(std::string_view name);
    UBitmapFont* getBitmapFont(std::string_view name);
    // A film-strip animation of the "animation" entry for the view; else the animated bitmap's own
    // animation. The caller's reference; null when neither makes one.
    Orvantide::IPtr<UAnimation> getAnimation(std::string_view name, UView* view, UAnimatedBitmap* bitmap);
    // Compiled on first use through the installed script compiler; null without one.
    UIScript* getScript(std::string_view name);
    // A new settings object of the "customsettings" entry (the caller's), or null.
    Orvantide::IPtr<UCustomViewSettings> getCustomSettings(std::string_view name);
    // The header's "info" text, else the file of its bitmap entry of that name.
    bool getInfo(std::string_view name, std::string& out) const;
    bool setInfo(std::string_view name, std::string_view text, bool create);
    UBitmap* getPreviewBitmap();

    // ---- Source and life cycle ----
    // References the file system (null: none); the path is the description file's, inside it.
    void setSource(FFileSystem* fileSystem, const FPath* path);
    void setSource(FFileSystem* fileSystem, std::string_view path);
    FFileSystem* getSourceFileSystem() const { return m_fileSystem; }
    const std::string& getSourcePath() const { return m_sourcePath; }
    // Every template resolves its frames, then its children.
    void resolveTemplates();
    // Moves the other's header, templates, resources, scheme and definitions entries into this
    // document (scripts are not merged; equal names stay side by side) and empties the other.
    void merge(UIDescription* other);
    // Header "include" files whose condition is empty or holds; answers the list's count.
    int32_t collectIncludes(std::vector<std::string>& list) const;
    int32_t collectTranslations(std::vector<std::string>& list) const;
    // Each translations file (inside the skin) is added to the UI text translation.
    void loadTranslations();
    // Makes the resources' objects; "temporary" bitmaps are released once collections and fonts
    // are built from them.
    void prepareResources();
    // Hands every "preset" resource to the preset pool.
    void loadPresets();
    // The scheme section's "cursor" entries that name a file.
    void loadCursors();
    // Hands the scheme section to a look: "color" entries naming a colour item set it, other
    // colours become skin colours; "size" and "font" entries set the metric or font of their name.
    // Entries naming no item are left alone. The look counts as loaded from a description.
    void applyScheme(UScheme& scheme) const;
    // Runs the script "onLoad" once, when a script compiler is installed.
    void runOnLoad();
    // Writes the tree as XML (kept structure by getWriteLevel); false when a write fails.
    bool writeXml(FStream& stream, UProgressHook* progress = nullptr);
    // Writes a temporary file beside the path, syncs it and renames it over the path; false on any
    // failure, the file at the path then as it was.
    [[nodiscard]] bool saveToFile(const std::string& path, UProgressHook* progress = nullptr);

    // The script binding installs how scripts are compiled: a new script, or null when the source
    // does not compile. Without one no script is made.
    using ScriptCompiler = Orvantide::IPtr<UIScript> (*)(std::string_view source, std::string_view sourceName);
    static void setScriptCompiler(ScriptCompiler compiler) { s_scriptCompiler = compiler; }
    static ScriptCompiler getScriptCompiler() { return s_scriptCompiler; }
    // How much structure writeXml emits: 0 sections only, 1 with "skin", 2 also "templates".
    static int32_t getWriteLevel() { return s_writeLevel; }
    static void setWriteLevel(int32_t level) { s_writeLevel = level; }

    // Parses a skin file written in XML; null when it cannot be read or parsed.
    static Orvantide::IPtr<UIDescription> readXml(const std::string& path);
    // Parses XML text; null when it does not parse.
    static Orvantide::IPtr<UIDescription> parseXml(std::string_view text);

    UIDescriptionNode* getShared() const { return m_shared.get(); }
    void setShared(UIDescriptionNode* node) { m_shared = Orvantide::IPtr<UIDescriptionNode>::share(node); }
    UIDescriptionNode* getScheme() const { return m_scheme.get(); }
    void setScheme(UIDescriptionNode* node) { m_scheme = Orvantide::IPtr<UIDescriptionNode>::share(node); }
    void addResource(UIDescriptionNode* node);
    void addTemplate(UIDescriptionNode* node);
    const std::vector<Orvantide::IPtr<UIDescriptionNode>>& getResources() const { return m_resources; }
    const std::vector<Orvantide::IPtr<UIDescriptionNode>>& getTemplates() const { return m_templates; }
    // The sections a description read from XML fills, by bit; the scheme's entries are the children
    // of the scheme node (made on first use).
    enum Section : int32_t {
        kSectionHeader = 0x1,
        kSectionResources = 0x2,
        kSectionScheme = 0x4,
        kSectionTemplates = 0x8,
        kSectionScripts = 0x10,
        kSectionDefinitions = 0x20,
    };
    // Program-wide options of descriptions (0x1d at start).
    enum Options : uint32_t {
        kOptionResetScheme = 0x1, // the default look scheme is reset before a new skin is read
        kOptionComments = 0x2,   // readers keep XML comments
        kOptionIncludes = 0x4,   // "include" entries are read while reading
        kOptionSorted = 0x8,     // resources and templates are kept in order of their "name"
        kOptionTranslate = 0x10,
    };
    static uint32_t getOptions() { return s_options; }
    static void setOptions(uint32_t options) { s_options = options; }
    // In name order (after equal names) while kOptionSorted is set, else at the end. False for a null
    // node or a section outside the six.
    bool addToSection(int32_t section, UIDescriptionNode* node);
    // Always at the end.
    bool appendToSection(int32_t section, UIDescriptionNode* node);
    int32_t countSection(int32_t section) const;
    UIDescriptionNode* getSectionEntry(int32_t section, int32_t index) const;

    bool equals(const UIDescription& other) const;
    // The plain reader's template of that name, or null.
    UIDescriptionNode* findReaderTemplate(std::string_view name) const;

private:
    Orvantide::IPtr<UIDescriptionNode> m_shared;
    Orvantide::IPtr<UIDescriptionNode> m_scheme;
    std::vector<Orvantide::IPtr<UIDescriptionNode>> m_resources;
    std::vector<Orvantide::IPtr<UIDescriptionNode>> m_templates;
    std::vector<Orvantide::IPtr<UIDescriptionNode>> m_header;
    std::vector<Orvantide::IPtr<UIDescriptionNode>> m_scripts;
    std::vector<Orvantide::IPtr<UIDescriptionNode>> m_definitions;

    std::vector<Orvantide::IPtr<UIDescriptionNode>>* sectionList(int32_t section);
    const std::vector<Orvantide::IPtr<UIDescriptionNode>>* sectionList(int32_t section) const;
    static inline uint32_t s_options = 0x1d;

    Orvantide::IPtr<UIDescriptionNode> m_root; // the tree's root, m_tree
    FSkinNode* m_tree = nullptr;
    FFileSystem* m_fileSystem = nullptr;       // referenced
    std::string m_sourcePath;
    static inline ScriptCompiler s_scriptCompiler = nullptr;
    static inline int32_t s_writeLevel = 0;
};
