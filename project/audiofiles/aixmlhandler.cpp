#include "project/audiofiles/aixmlhandler.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/object/cminterfaces.h"
#include "foundation/text/cmdate.h"
#include "foundation/text/cmtime.h"
#include "project/audiofiles/pattributes.h"

namespace {

// One node of the document tree: entries sorted by name (bytewise), equal names in arrival order.
struct XNode {
    struct Entry {
        std::string name;
        enum Kind { Text, Node, List } kind = Text;
        std::string text;
        std::unique_ptr<XNode> node;
        std::vector<std::unique_ptr<XNode>> list;
    };
    std::vector<Entry> entries;

    Entry* find(const std::string& name)
    {
        for (auto& e : entries)
            if (e.name == name)
                return &e;
        return nullptr;
    }
    Entry& insert(const std::string& name)
    {
        auto it = entries.begin();
        while (it != entries.end() && it->name <= name)
            ++it;
        Entry e;
        e.name = name;
        return *entries.insert(it, std::move(e));
    }
    // Repeated names overwrite the earlier entry.
    Entry& put(const std::string& name)
    {
        if (Entry* e = find(name)) {
            e->text.clear();
            e->node.reset();
            e->list.clear();
            return *e;
        }
        return insert(name);
    }
    void erase(const std::string& name)
    {
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->name == name) {
                entries.erase(it);
                return;
            }
    }
};

const char* const kRepeating[4][2] = {
    {"TRACK", "TRACK_LIST"}, {"SYNC_POINT", "SYNC_POINT_LIST"}, {"ATTR", "ATTR_LIST"}, {"ITEM", "ITEM_LIST"}};

bool isRepeating(const std::string& element, const std::string& parent)
{
    for (const auto& pair : kRepeating)
        if (element == pair[0] && parent == pair[1])
            return true;
    return false;
}

void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A small strict reader: elements, text, the five predefined entities and character references,
// comments, processing instructions and CDATA. A document type is refused, so nothing expands.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& body)
        : m_p(reinterpret_cast<const char*>(body.data())), m_end(m_p + body.size())
    {
    }

    std::unique_ptr<XNode> parse()
    {
        skipMisc();
        if (m_p >= m_end || *m_p != '<')
            return nullptr;
        auto root = std::make_unique<XNode>();
        std::string rootName, text;
        bool hasChildren = false;
        if (!element(*root, rootName, text, hasChildren, 1))
            return nullptr;
        skipMisc();
        if (m_p != m_end)
            return nullptr;
        return root;
    }

private:
    bool starts(const char* s) const
    {
        const size_t n = std::strlen(s);
        return static_cast<size_t>(m_end - m_p) >= n && std::memcmp(m_p, s, n) == 0;
    }
    bool skipPast(const char* s)
    {
        const size_t n = std::strlen(s);
        for (; m_p + n <= m_end; ++m_p)
            if (std::memcmp(m_p, s, n) == 0) {
                m_p += n;
                return true;
            }
        m_p = m_end;
        return false;
    }
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n'))
            ++m_p;
    }
    // Whitespace, comments and processing instructions between top-level parts.
    void skipMisc()
    {
        for (;;) {
            skipSpace();
            if (starts("<?")) {
                if (!skipPast("?>"))
                    m_bad = true;
            } else if (starts("<!--")) {
                if (!skipPast("-->"))
                    m_bad = true;
            } else {
                return;
            }
            if (m_bad)
                return;
        }
    }
    static bool nameChar(char c)
    {
        return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '>' && c != '/' && c != '=' &&
               c != '<' && c != '"' && c != '\'' && c != '&';
    }
    bool name(std::string& out)
    {
        const char* start = m_p;
        while (m_p < m_end && nameChar(*m_p))
            ++m_p;
        out.assign(start, m_p);
        return !out.empty();
    }
    bool reference(std::string& out)
    {
        const char* semi = static_cast<const char*>(
            std::memchr(m_p, ';', static_cast<size_t>(std::min<ptrdiff_t>(m_end - m_p, 12))));
        if (!semi)
            return false;
        const std::string ref(m_p + 1, semi);
        m_p = semi + 1;
        if (ref == "amp")
            out += '&';
        else if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            uint32_t c = 0;
            const bool hex = ref[1] == 'x';
            const char* first = ref.data() + (hex ? 2 : 1);
            const auto result = std::from_chars(first, ref.data() + ref.size(), c, hex ? 16 : 10);
            if (result.ec != std::errc() || result.ptr != ref.data() + ref.size() || c == 0 || c > 0x10FFFF)
                return false;
            appendUtf8(out, c);
        } else
            return false;
        return true;
    }
    bool attributes()
    {
        for (;;) {
            skipSpace();
            if (m_p >= m_end)
                return false;
            if (*m_p == '>' || *m_p == '/')
                return true;
            std::string attrName, value;
            if (!name(attrName))
                return false;
            skipSpace();
            if (m_p >= m_end || *m_p++ != '=')
                return false;
            skipSpace();
            if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
                return false;
            const char quote = *m_p++;
            while (m_p < m_end && *m_p != quote) {
                if (*m_p == '<')
                    return false;
                if (*m_p == '&') {
                    if (!reference(value))
                        return false;
                } else
                    ++m_p;
            }
            if (m_p >= m_end)
                return false;
            ++m_p;
        }
    }
    // Reads one element at '<' into its parent's node.
    bool element(XNode& parentNode, std::string& elementName, std::string& text, bool& hasChildren, int depth)
    {
        if (depth > AIXmlHandler::kMaxDepth)
            return false;
        ++m_p;
        if (!name(elementName) || !attributes())
            return false;
        if (*m_p == '/') {
            ++m_p;
            return m_p < m_end && *m_p++ == '>';
        }
        ++m_p;
        XNode& node = parentNode; // the caller hands the node this element fills
        bool textSeen = false;
        for (;;) {
            if (m_p >= m_end)
                return false;
            if (starts("</")) {
                m_p += 2;
                std::string endName;
                if (!name(endName) || endName != elementName)
                    return false;
                skipSpace();
                if (m_p >= m_end || *m_p++ != '>')
                    return false;
                (void)textSeen;
                return true;
            }
            if (starts("<!--")) {
                if (!skipPast("-->"))
                    return false;
                continue;
            }
            if (starts("<![CDATA[")) {
                m_p += 9;
                const char* start = m_p;
                if (!skipPast("]]>"))
                    return false;
                text.append(start, m_p - 3);
                textSeen = true;
                continue;
            }
            if (starts("<?")) {
                if (!skipPast("?>"))
                    return false;
                continue;
            }
            if (starts("<!"))
                return false; // a document type or a declaration: refused
            if (*m_p == '<') {
                auto child = std::make_unique<XNode>();
                std::string childName, childText;
                bool childChildren = false;
                if (!element(*child, childName, childText, childChildren, depth + 1))
                    return false;
                hasChildren = true;
                if (childChildren) {
                    if (isRepeating(childName, elementName)) {
                        XNode::Entry* list = node.find(childName);
                        if (!list || list->kind != XNode::Entry::List) {
                            XNode::Entry& e = node.put(childName);
                            e.kind = XNode::Entry::List;
                            list = &e;
                        }
                        list->list.push_back(std::move(child));
                    } else {
                        XNode::Entry& e = node.put(childName);
                        e.kind = XNode::Entry::Node;
                        e.node = std::move(child);
                    }
                } else if (!childText.empty()) {
                    XNode::Entry& e = node.put(childName);
                    e.kind = XNode::Entry::Text;
                    e.text = childText;
                }
                continue;
            }
            if (*m_p == '&') {
                if (!reference(text))
                    return false;
                textSeen = true;
                continue;
            }
            text += *m_p++;
        }
    }

    const char* m_p;
    const char* m_end;
    bool m_bad = false;

public:
    // Text that is only whitespace counts as none.
    static void trimBlank(std::string& text)
    {
        if (text.find_first_not_of(" \t\r\n") == std::string::npos)
            text.clear();
    }
};

std::unique_ptr<XNode> parseDocument(const std::vector<uint8_t>& body)
{
    Reader reader(body);
    auto root = reader.parse();
    if (!root)
        return nullptr;
    // Text entries made of blanks between elements hold nothing.
    std::vector<XNode*> stack{root.get()};
    while (!stack.empty()) {
        XNode* n = stack.back();
        stack.pop_back();
        for (auto it = n->entries.begin(); it != n->entries.end();) {
            if (it->kind == XNode::Entry::Text) {
                Reader::trimBlank(it->text);
                if (it->text.empty()) {
                    it = n->entries.erase(it);
                    continue;
                }
            } else if (it->kind == XNode::Entry::Node) {
                stack.push_back(it->node.get());
            } else {
                for (auto& e : it->list)
                    stack.push_back(e.get());
            }
            ++it;
        }
    }
    return root;
}

// ---------------------------------------------------------------------------------------------- paths

std::vector<std::string> splitPath(const char* path)
{
    std::vector<std::string> steps;
    std::string step;
    for (const char* p = path; *p; ++p) {
        if (*p == '/') {
            steps.push_back(step);
            step.clear();
        } else
            step += *p;
    }
    steps.push_back(step);
    return steps;
}

XNode::Entry* lookup(XNode& root, const char* path)
{
    XNode* node = &root;
    const auto steps = splitPath(path);
    for (size_t i = 0; i < steps.size(); ++i) {
        XNode::Entry* e = node->find(steps[i]);
        if (!e)
            return nullptr;
        if (i + 1 == steps.size())
            return e;
        if (e->kind != XNode::Entry::Node)
            return nullptr;
        node = e->node.get();
    }
    return nullptr;
}

XNode::Entry& setPath(XNode& root, const char* path)
{
    XNode* node = &root;
    const auto steps = splitPath(path);
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        XNode::Entry* e = node->find(steps[i]);
        if (!e || e->kind != XNode::Entry::Node) {
            XNode::Entry& fresh = node->put(steps[i]);
            fresh.kind = XNode::Entry::Node;
            fresh.node = std::make_unique<XNode>();
            e = &fresh;
        }
        node = e->node.get();
    }
    return node->put(steps.back());
}

bool removePath(XNode& node, const std::vector<std::string>& steps, size_t i)
{
    XNode::Entry* e = node.find(steps[i]);
    if (!e)
        return false;
    if (i + 1 == steps.size()) {
        node.erase(steps[i]);
        return true;
    }
    if (e->kind != XNode::Entry::Node || !removePath(*e->node, steps, i + 1))
        return false;
    if (e->node->entries.empty())
        node.erase(steps[i]);
    return true;
}

// ---------------------------------------------------------------------------------------------- writing

bool validUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<uint8_t>(s[i]);
        int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (more < 0 || i + more >= s.size() + (more == 0 ? 1 : 0))
            return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<uint8_t>(s[i + k]) >> 6) != 2)
                return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

// Texts are written as read (UTF-8); a text that is no UTF-8 came from the 8-bit code page, whose
// characters each stand for the code point of the same value closely enough to stay legible.
std::string escaped(const std::string& text)
{
    std::string source = text;
    if (!validUtf8(source)) {
        source.clear();
        for (char ch : text)
            appendUtf8(source, static_cast<uint8_t>(ch));
    }
    std::string out;
    for (char ch : source) {
        const auto c = static_cast<uint8_t>(ch);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '\n')
            continue; // lines end in CR LF; the text writer drops line feeds
        else if (c < 0x20 && c != '\t' && c != '\r')
            continue; // not a character of XML
        else
            out += ch;
    }
    return out;
}

void writeNode(std::string& out, const XNode& node, int depth)
{
    const std::string indent(static_cast<size_t>(depth), '\t');
    auto writeOne = [&](const std::string& name, const XNode& child) {
        out += indent + "<" + name + ">\r\n";
        writeNode(out, child, depth + 1);
        out += indent + "</" + name + ">\r\n";
    };
    for (const auto& e : node.entries) {
        if (e.kind == XNode::Entry::Text)
            out += indent + "<" + e.name + ">" + escaped(e.text) + "</" + e.name + ">\r\n";
        else if (e.kind == XNode::Entry::Node)
            writeOne(e.name, *e.node);
        else
            for (const auto& child : e.list)
                writeOne(e.name, *child);
    }
}

std::string intText(int64_t v)
{
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(v & 0xFFFFFFFF)));
}

std::string floatText(double v)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.000000");
}

bool scanInt(const std::string& text, int32_t& value)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '+')
        ++p;
    const auto result = std::from_chars(p, text.c_str() + text.size(), value);
    return result.ec == std::errc();
}

// ---------------------------------------------------------------------------------------------- rows

struct ChannelFunction {
    const char* name;
    int32_t code;
};

const ChannelFunction kFunctions[] = {{"M-MID_SIDE", -1},
                                      {"S-MID_SIDE", -2},
                                      {"X-X_Y", -1},
                                      {"Y-X_Y", -2},
                                      {"L-MIX", 1},
                                      {"R-MIX", 2},
                                      {"MIX", 0},
                                      {"LEFT", 1},
                                      {"RIGHT", 2},
                                      {"L-LCRS", 1},
                                      {"C-LCRS", 3},
                                      {"R-LCRS", 2},
                                      {"S-LCRS", 9},
                                      {"L-5.1", 1},
                                      {"C-5.1", 3},
                                      {"R-5.1", 2},
                                      {"Ls-5.1", 5},
                                      {"Rs-5.1", 6},
                                      {"LFE-5.1", 4},
                                      {"L-7.1", 1},
                                      {"Lc-7.1", 7},
                                      {"C-7.1", 3},
                                      {"Rc-7.1", 8},
                                      {"R-7.1", 2},
                                      {"Ls-7.1", 5},
                                      {"Rs-7.1", 6},
                                      {"LFE-7.1", 4},
                                      {"L-GENERIC", 1},
                                      {"R-GENERIC", 2},
                                      {"C-GENERIC", 3},
                                      {"LFE-GENERIC", 4},
                                      {"Ls-GENERIC", 5},
                                      {"Rs-GENERIC", 6},
                                      {"Lc-GENERIC", 7},
                                      {"Rc-GENERIC", 8},
                                      {"Cs-GENERIC", 9},
                                      {"Sl-GENERIC", 10},
                                      {"Sr-GENERIC", 11},
                                      {"Tm-GENERIC", 12},
                                      {"Tfl-GENERIC", 13},
                                      {"Tfc-GENERIC", 14},
                                      {"Tfr-GENERIC", 15},
                                      {"Trl-GENERIC", 16},
                                      {"Trc-GENERIC", 17},
                                      {"Trr-GENERIC", 18},
                                      {"LFE2-GENERIC", 19},
                                      {"W-SOUNDFIELD", 2147483647},
                                      {"X-SOUNDFIELD", 2147483647},
                                      {"Y-SOUNDFIELD", 2147483647},
                                      {"Z-SOUNDFIELD", 2147483647}};

enum Kind { kWhole = 1, kLow = 2, kHigh = 3, kRate = 4, kText = 6, kCustom = 7 };
enum Custom { kNone, kChannels, kTrackCount, kDate, kTime, kVendor };

struct Row {
    const char* path;
    int fileValue;
    const char* attribute;
    int kind;
    Custom custom;
};

const Row kRows[] = {
    {"NOTE", 0, "AudioNotes", kText, kNone},
    {"SCENE", 0, "AudioScene", kText, kNone},
    {"TAKE", 0, "AudioTake", kText, kNone},
    {"TAPE", 0, "AudioReel", kText, kNone},
    {"USER", 0, "AudioIXMLUser", kText, kNone},
    {"TRACK_LIST/TRACK", 1, "AudioChannelList", kCustom, kChannels},
    {"PROJECT", 0, "MediaProjectName", kText, kNone},
    {"SPEED/MASTER_SPEED", 0, "MediaFrameRate", kRate, kNone},
    {"TRACK_LIST/TRACK_COUNT", 1, "AudioChannels", kWhole, kTrackCount},
    {"BEXT/BWF_DESCRIPTION", 0, "AudioBWFDescription", kText, kNone},
    {"BEXT/BWF_ORIGINATOR", 0, "MediaAuthor", kText, kNone},
    {"BEXT/BWF_ORIGINATOR_REFERENCE", 1, "AudioBWFOrigRef", kText, kNone},
    {"BEXT/BWF_ORIGINATION_DATE", 1, "AudioRecordDate", kCustom, kDate},
    {"BEXT/BWF_ORIGINATION_TIME", 1, "AudioRecordDate", kCustom, kTime},
    {"BEXT/BWF_TIME_REFERENCE_LOW", 0, "TempAttrOriginTimeSamples", kLow, kNone},
    {"BEXT/BWF_TIME_REFERENCE_HIGH", 0, "TempAttrOriginTimeSamples", kHigh, kNone},
    {"BEXT/BWF_UMID", 1, "AudioMUID", kText, kNone},
    {"BEXT/BWF_CODING_HISTORY", 1, "AudioBWFCodingHistory", kText, kNone},
    {"ORVANTIDE/ATTR_LIST/ATTR", 0, nullptr, kCustom, kVendor},
};

const char* const kNeverVendor[] = {
    "AudioSampleSize", "AudioSampleRate", "AudioBitRate", "AudioCompressionFactor",
    "AudioOriginTime", "MediaType",       "FileSize",     "FileName",
    "FileDCreated",    "FileDModified",   "FilePath",     "FileType"};

const char* const kOwned[] = {"AudioSampleRate",   "AudioSampleSize",
                              "AudioSampleFormat", "AudioByteOrder",
                              "AudioFrameFormat",  "AudioFrameSize",
                              "MediaFrameCount",   "MediaDuration",
                              "AudioOriginTime",   "TempAttrOriginTimeSamples",
                              "AudioChannels",     "AudioChannelList",
                              "FilePath",          "MediaType",
                              "Codec Attributes",  "ChunkBroadast",
                              "ChunkIXML",         "AudioWAVForceAlignment",
                              "FileType",          "archivePath"};

int32_t functionCode(const std::string& name)
{
    for (const auto& f : kFunctions)
        if (name == f.name)
            return f.code;
    return 2147483647;
}

const char* functionName(int64_t code)
{
    for (const auto& f : kFunctions)
        if (f.code == code)
            return f.name;
    return nullptr;
}

std::string textAt(XNode& node, const char* name)
{
    XNode::Entry* e = node.find(name);
    return e && e->kind == XNode::Entry::Text ? e->text : std::string();
}

void readVendor(OvMedia::PAttributes& set, XNode& attr, int depth);

void readVendorList(OvMedia::PAttributes& set, XNode::Entry& list, int depth)
{
    if (list.kind != XNode::Entry::List || depth > AIXmlHandler::kMaxDepth)
        return;
    for (auto& node : list.list)
        readVendor(set, *node, depth + 1);
}

void readVendor(OvMedia::PAttributes& set, XNode& attr, int depth)
{
    const std::string type = textAt(attr, "TYPE");
    const std::string name = textAt(attr, "NAME");
    if (type.empty() || name.empty() || AIXmlHandler::isOwnedName(name.c_str()))
        return;
    int32_t flags = 0;
    const std::string flagText = textAt(attr, "FLAGS");
    if (!flagText.empty() && !scanInt(flagText, flags))
        flags = 0;
    // The bits that let an attribute pass for a handler's own or a removed one stay with the handlers.
    flags &= ~(OvMedia::IAttributes::kFormat | OvMedia::IAttributes::kRemoved);
    const std::string value = textAt(attr, "VALUE");
    if (type == "int") {
        int32_t v = 0;
        if (scanInt(value, v))
            set.setInt(name.c_str(), v, flags);
    } else if (type == "float") {
        float v = 0;
        const auto r = std::from_chars(value.c_str(), value.c_str() + value.size(), v);
        if (r.ec == std::errc())
            set.setFloat(name.c_str(), v, flags);
    } else if (type == "string") {
        if (!value.empty())
            set.setString(name.c_str(), value.c_str(), flags);
    } else if (type == "list") {
        XNode::Entry* attrList = attr.find("ATTR_LIST");
        XNode::Entry* itemList = attr.find("ITEM_LIST");
        if (attrList && attrList->kind == XNode::Entry::Node && attrList->node->find("ATTR")) {
            readVendorList(set, *attrList->node->find("ATTR"), depth);
        } else if (itemList && itemList->kind == XNode::Entry::Node && itemList->node->find("ITEM")) {
            auto list = Orvantide::IPtr<OvMedia::PAttributeList>::adopt(new OvMedia::PAttributeList);
            XNode::Entry* items = itemList->node->find("ITEM");
            if (items->kind == XNode::Entry::List) {
                for (auto& item : items->list) {
                    auto itemSet = Orvantide::IPtr<OvMedia::PAttributes>::adopt(new OvMedia::PAttributes);
                    if (XNode::Entry* inner = item->find("ATTR_LIST");
                        inner && inner->kind == XNode::Entry::Node)
                        if (XNode::Entry* attrs = inner->node->find("ATTR"))
                            readVendorList(*itemSet, *attrs, depth + 1);
                    list->append(std::move(itemSet));
                }
            }
            set.setObject(name.c_str(), static_cast<CmObject*>(list.get()), flags);
        }
    }
}

void writeVendor(std::vector<std::unique_ptr<XNode>>& out, const char* name, const AttributeVariant& value,
                 int32_t flags, int depth)
{
    auto node = std::make_unique<XNode>();
    auto text = [&](const char* entry, const std::string& v) {
        XNode::Entry& e = node->put(entry);
        e.kind = XNode::Entry::Text;
        e.text = v;
    };
    text("NAME", name);
    text("FLAGS", std::to_string(flags));
    const uint16_t type = value.getType() & ~AttributeVariant::kOwned;
    if (type == AttributeVariant::kInteger) {
        text("TYPE", "int");
        text("VALUE", intText(value.getInt()));
    } else if (type == AttributeVariant::kFloat) {
        text("TYPE", "float");
        text("VALUE", floatText(value.getFloat()));
    } else if (type == AttributeVariant::kString) {
        text("TYPE", "string");
        text("VALUE", value.getString() ? value.getString() : "");
    } else if (auto* list = castTo<OvMedia::PAttributeList>(cmObjectOf(value.getObject()));
               list && list->count() > 0 && depth < AIXmlHandler::kMaxDepth / 4) {
        text("TYPE", "list");
        XNode::Entry& items = setPath(*node, "ITEM_LIST/ITEM");
        items.kind = XNode::Entry::List;
        for (int32_t i = 0; i < list->count(); ++i) {
            auto item = std::make_unique<XNode>();
            XNode::Entry& t = item->put("TYPE");
            t.text = "list";
            XNode::Entry& n = item->put("NAME");
            n.text = "item" + std::to_string(i);
            XNode::Entry& attrs = setPath(*item, "ATTR_LIST/ATTR");
            attrs.kind = XNode::Entry::List;
            OvMedia::PAttributes* set = list->at(i);
            for (int32_t k = 0; k < set->count(); ++k) {
                int32_t f = 0;
                AttributeVariant v;
                if (const char* attrName = set->getAt(k, f, v))
                    writeVendor(attrs.list, attrName, v, f, depth + 1);
            }
            items.list.push_back(std::move(item));
        }
    } else {
        return;
    }
    out.push_back(std::move(node));
}

} // namespace

bool AIXmlHandler::isOwnedName(const char* name)
{
    for (const char* owned : kOwned)
        if (std::strcmp(owned, name) == 0)
            return true;
    return false;
}

bool AIXmlHandler::readXml(const std::vector<uint8_t>& body)
{
    if (!m_attributes)
        return false;
    auto root = parseDocument(body);
    if (!root)
        return false;
    OvMedia::PAttributes& set = *m_attributes;
    for (const Row& row : kRows) {
        XNode::Entry* found = lookup(*root, row.path);
        if (!found)
            continue;
        const int32_t flags = row.fileValue ? 2 : 0;
        if (row.attribute && set.hasAttribute(row.attribute)) {
            int32_t present = 0;
            set.getFlags(row.attribute, present);
            if (!(present & 8))
                continue;
        }
        const std::string& text = found->text;
        const bool isText = found->kind == XNode::Entry::Text;
        switch (row.kind) {
        case kText:
            if (isText)
                set.setString(row.attribute, text.c_str(), flags);
            break;
        case kRate: {
            int32_t num = 0, den = 0;
            const size_t slash = text.find('/');
            if (isText && slash != std::string::npos && scanInt(text.substr(0, slash), num) &&
                scanInt(text.substr(slash + 1), den) && den != 0)
                set.setFloat(row.attribute, static_cast<double>(num) / den, flags);
            break;
        }
        case kWhole:
        case kLow:
        case kHigh: {
            int32_t x = 0;
            if (!isText || !scanInt(text, x))
                break;
            int64_t current = 0;
            const bool existed = set.findInt(row.attribute, current);
            int64_t value = x;
            if (row.kind == kLow)
                value = static_cast<int64_t>((static_cast<uint64_t>(current) & ~0xFFFFFFFFull) |
                                             static_cast<uint32_t>(x)) +
                        (x < 0 ? -(int64_t(1) << 32) : 0);
            else if (row.kind == kHigh)
                value = static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(x)) << 32 |
                                             (static_cast<uint64_t>(current) & 0xFFFFFFFFull));
            if (row.kind == kWhole) {
                if (!AIXmlHandler::isOwnedName(row.attribute) ||
                    std::strcmp(row.attribute, "AudioChannels") != 0)
                    set.setInt(row.attribute, value, flags);
            } else
                set.setInt(row.attribute, value, existed ? flags : 8);
            break;
        }
        case kCustom:
            if (row.custom == kChannels && found->kind == XNode::Entry::List) {
                auto list = Orvantide::IPtr<OvMedia::PAttributeList>::adopt(new OvMedia::PAttributeList);
                for (auto& track : found->list) {
                    auto channel = Orvantide::IPtr<OvMedia::PAttributes>::adopt(new OvMedia::PAttributes);
                    int32_t index = 0;
                    const std::string idx = textAt(*track, "CHANNEL_INDEX");
                    if (!idx.empty() && scanInt(idx, index))
                        channel->setInt("ChannelTrackNumber", index, 0);
                    const std::string name = textAt(*track, "NAME");
                    if (!name.empty())
                        channel->setString("ChannelTrackName", name.c_str(), 0);
                    const std::string function = textAt(*track, "FUNCTION");
                    if (!function.empty())
                        channel->setInt("ChannelType", functionCode(function), 0);
                    list->append(std::move(channel));
                }
                // The file's own channel count decides; a list that disagrees is not taken.
                int64_t channels = 0;
                if (list->count() > 0 &&
                    (!set.findInt("AudioChannels", channels) || channels == list->count()))
                    set.setObject(row.attribute, static_cast<CmObject*>(list.get()), flags);
            } else if ((row.custom == kDate || row.custom == kTime) && isText) {
                int a = 0, b = 0, c = 0;
                char s1 = 0, s2 = 0;
                const char separator = row.custom == kDate ? '-' : ':';
                if (std::sscanf(text.c_str(), "%d%c%d%c%d", &a, &s1, &b, &s2, &c) != 5 || s1 != separator ||
                    s2 != separator)
                    break;
                int64_t seconds = 0;
                set.findInt(row.attribute, seconds);
                const CmTime current(seconds);
                if (row.custom == kDate) {
                    if (!isValidDate(c, b, a))
                        break;
                    const CmTime when(CmDate(c, b, a), current.hour(), current.minute(), current.second());
                    set.setInt(row.attribute, when.seconds(), flags);
                } else {
                    if (a < 0 || a > 23 || b < 0 || b > 59 || c < 0 || c > 61)
                        break;
                    const CmTime when(current.date(), a, b, c);
                    set.setInt(row.attribute, when.seconds(), flags);
                }
            } else if (row.custom == kVendor) {
                readVendorList(set, *found, 0);
            }
            break;
        }
    }
    int64_t samples = 0;
    double rate = 0;
    if (set.hasAttribute("TempAttrOriginTimeSamples") && set.findFloat("AudioSampleRate", rate)) {
        set.findInt("TempAttrOriginTimeSamples", samples);
        set.setObject("TempAttrOriginTimeSamples", nullptr, 0);
        if (rate > 0)
            set.setFloat("AudioOriginTime", static_cast<double>(samples) / rate, 0);
    }
    return true;
}

bool AIXmlHandler::buildXml(const std::vector<uint8_t>* existing, std::vector<uint8_t>& body)
{
    if (!m_attributes)
        return false;
    OvMedia::PAttributes& set = *m_attributes;
    std::unique_ptr<XNode> root = existing ? parseDocument(*existing) : nullptr;
    if (!root)
        root = std::make_unique<XNode>();
    double origin = 0, rate = 0;
    if (set.findFloat("AudioOriginTime", origin) && set.findFloat("AudioSampleRate", rate)) {
        const double samples = origin * rate;
        if (samples > -9.2e18 && samples < 9.2e18)
            set.setInt("TempAttrOriginTimeSamples", static_cast<int64_t>(samples), 0);
    }
    XNode::Entry& vendor = setPath(*root, "ORVANTIDE/ATTR_LIST/ATTR");
    vendor.kind = XNode::Entry::List;
    vendor.list.clear();

    for (int32_t i = 0; i < set.count(); ++i) {
        int32_t flags = 0;
        AttributeVariant value;
        const char* nameText = set.getAt(i, flags, value);
        if (!nameText || (flags & (1 | 8)))
            continue;
        const std::string name = nameText;
        bool hasRows = false, firstDone = false;
        for (const Row& row : kRows) {
            if (!row.attribute || name != row.attribute)
                continue;
            hasRows = true;
            const bool single = row.kind == kWhole || row.kind == kRate || row.kind == kText;
            if (single && firstDone)
                continue;
            firstDone = true;
            if (flags & OvMedia::IAttributes::kRemoved) {
                auto steps = splitPath(row.path);
                removePath(*root, steps, 0);
                continue;
            }
            std::string out;
            bool write = true;
            XNode::Entry* listOut = nullptr;
            if (row.custom == kChannels) {
                int64_t channels = 0;
                auto* list = castTo<OvMedia::PAttributeList>(cmObjectOf(value.getObject()));
                write = list && set.findInt("AudioChannels", channels) && channels == list->count();
                if (write && channels > 0) {
                    listOut = &setPath(*root, row.path);
                    listOut->kind = XNode::Entry::List;
                    listOut->list.clear();
                    for (int32_t c = 0; c < list->count(); ++c) {
                        auto track = std::make_unique<XNode>();
                        OvMedia::PAttributes* channel = list->at(c);
                        auto put = [&](const char* entry, const std::string& v) {
                            track->put(entry).text = v;
                        };
                        int64_t type = 0, number = 0;
                        if (channel->findInt("ChannelType", type))
                            if (const char* f = functionName(type))
                                put("FUNCTION", f);
                        if (channels > 1)
                            put("INTERLEAVE_INDEX", std::to_string(c + 1));
                        if (channel->findInt("ChannelTrackNumber", number))
                            put("CHANNEL_INDEX", intText(number));
                        else if (channels >= 2)
                            put("CHANNEL_INDEX", std::to_string(c + 1));
                        if (const char* trackName = channel->findString("ChannelTrackName"))
                            put("NAME", trackName);
                        listOut->list.push_back(std::move(track));
                    }
                    continue;
                }
            } else if (row.custom == kTrackCount) {
                int64_t channels = 0;
                auto* list = castTo<OvMedia::PAttributeList>(cmObjectOf(set.findObject("AudioChannelList")));
                write = list && set.findInt("AudioChannels", channels) && channels == list->count();
                out = std::to_string(channels);
            } else if (row.custom == kDate || row.custom == kTime) {
                const CmTime when(value.getInt());
                char text[48];
                if (row.custom == kDate) {
                    const CmDate date = when.date();
                    std::snprintf(text, sizeof text, "%d-%02d-%02d", date.year(), date.month(), date.day());
                } else
                    std::snprintf(text, sizeof text, "%02d:%02d:%02d", when.hour(), when.minute(),
                                  when.second());
                out = text;
            } else if (row.kind == kText) {
                if (!value.getString())
                    continue;
                out = value.getString();
            } else if (row.kind == kWhole || row.kind == kLow) {
                out = intText(value.getInt());
            } else if (row.kind == kHigh) {
                out = intText(value.getInt() >> 32);
            } else if (row.kind == kRate) {
                const auto f = static_cast<float>(value.getFloat());
                static const struct {
                    float rate;
                    const char* text;
                } kRates[] = {{30.0f, "30/1"},        {29.97f, "30000/1001"},  {24.0f, "24/1"},
                              {25.0f, "25/1"},        {23.976f, "24000/1001"}, {24.976f, "25000/1001"},
                              {59.94f, "60000/1001"}, {60.0f, "60/1"}};
                out.clear();
                for (const auto& r : kRates)
                    if (std::fabs(r.rate - f) < 0.001f) {
                        out = r.text;
                        break;
                    }
                if (out.empty())
                    out = std::to_string(static_cast<int32_t>(f * 10000.0f + 0.5f)) + "/10000";
            }
            if (!write) {
                auto steps = splitPath(row.path);
                removePath(*root, steps, 0);
                continue;
            }
            XNode::Entry& e = setPath(*root, row.path);
            e.kind = XNode::Entry::Text;
            e.text = out;
        }
        if (hasRows || (flags & (OvMedia::IAttributes::kRemoved | 1 | 8)))
            continue;
        bool excluded = false;
        for (const char* never : kNeverVendor)
            excluded = excluded || name == never;
        if (!excluded)
            writeVendor(vendor.list, name.c_str(), value, flags, 0);
    }
    set.setObject("TempAttrOriginTimeSamples", nullptr, 0);

    std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BWFXML>\r\n";
    writeNode(document, *root, 1);
    document += "</BWFXML>\r\n";
    if (document.size() & 1)
        document += ' ';
    body.assign(document.begin(), document.end());
    return true;
}
