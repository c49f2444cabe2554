#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OvMedia {
class PAttributes;
}

// Translates an iXML document (root element BWFXML) into values of an attribute set, and builds a
// new document from a set, merged into the document the file carried before: elements it does not
// know are kept, its own vendor block is replaced. Texts are UTF-8 in the document and written back
// as read. The reader accepts only well-formed documents without a document type (so no entity
// expansion) and at most 64 levels deep. One thread at a time; the set is borrowed.
class AIXmlHandler {
public:
    static constexpr int32_t kMaxDepth = 64;

    explicit AIXmlHandler(OvMedia::PAttributes* attributes) : m_attributes(attributes) {}

    // False without a set or when the document gives no tree.
    bool readXml(const std::vector<uint8_t>& body);
    // The new chunk body (even length), or false without a set.
    bool buildXml(const std::vector<uint8_t>* existing, std::vector<uint8_t>& body);

    // The attribute names a file may not set through the vendor block: the handlers own them.
    static bool isOwnedName(const char* name);

private:
    OvMedia::PAttributes* m_attributes;
};
