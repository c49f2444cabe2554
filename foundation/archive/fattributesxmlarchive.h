#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/funknown.h"

class CmObject;
class FAttributes;
class FStream;

// The XML form of attribute trees: one element per value, nested elements for nested attributes
// and lists, hexadecimal lines for binary blocks, and "obj" elements carrying an object's class name
// and stored attributes, so the object can be made again by class name when the document is read.
// An object met more than once is written once and referred to by its ID elsewhere; objects nested
// eight levels deep or more are written after the tree and referred to in place.
//
// A writing archive serves one writeAttributes or one writeRoots; a reading archive parses once.
// Reading makes placeholders (FXmlInstance, FXmlReference); objects are made only when a getter asks
// for them, and only from classes registered as persistent. Every write to the stream is checked.
// One thread at a time.
class FAttributesXmlArchive {
public:
    // Deepest element nesting written and read. Reading recurses once per element with content, so
    // this bounds the stack whatever a document holds; a tree deeper than this is not written.
    static constexpr int32_t kMaxDepth = 256;

    // Holds a reference on the stream.
    FAttributesXmlArchive(FStream* stream, bool writing);
    ~FAttributesXmlArchive();
    FAttributesXmlArchive(const FAttributesXmlArchive&) = delete;
    FAttributesXmlArchive& operator=(const FAttributesXmlArchive&) = delete;

    bool isWriting() const { return m_writing; }

    // The tree under a root element of the given name. False when an object refuses to store itself,
    // a value cannot be written so that it reads back, or the stream refuses bytes; what was written
    // so far stays in the stream.
    [[nodiscard]] bool writeAttributes(const char* rootName, const FAttributes& attributes);
    // Reads a document written by writeAttributes into the target. False when the parser reports an
    // error or an element is refused (see getErrorText); values read before that stay in the target.
    [[nodiscard]] bool readAttributes(const char* rootName, FAttributes& target);

    // Registered before writeRoots; the caller keeps the objects alive until it ran.
    bool addRootObject(const char* name, CmObject* object);
    // The object stores itself into attributes of their own under the name when writeRoots runs.
    bool addRootAttributes(const char* name, CmObject* object);
    [[nodiscard]] bool writeRoots(const char* rootName);
    [[nodiscard]] bool readRoots(const char* rootName);
    // The object read for a root name, made on first access; null when absent, not makeable, or not
    // of the class (a null class name accepts any).
    [[nodiscard]] Orvantide::IPtr<CmObject> getRootObject(const char* name,
                                                          const char* className = nullptr) const;
    // The object's restoreAttributes on the attributes read for a root name; false when there are none.
    [[nodiscard]] bool restoreRoot(const char* name, CmObject* object) const;

    // The parser's message after a failed read ("" after a successful one or before any), and the
    // line it stopped at ("Line %d").
    const char* getErrorText() const { return m_errorText.c_str(); }
    const char* getErrorLine() const { return m_errorLine.c_str(); }

private:
    class Writer;
    class Reader;

    FAttributes& rootObjects();
    FAttributes& rootAttributes();
    bool read(const char* rootName, FAttributes* target, bool roots);

    FAttributes* m_rootObjects = nullptr;    // one reference; plain pointers while writing
    FAttributes* m_rootAttributes = nullptr; // one reference; plain pointers while writing
    FStream* m_stream = nullptr;             // one reference
    bool m_writing = false;
    std::string m_errorText;
    std::string m_errorLine;
};
