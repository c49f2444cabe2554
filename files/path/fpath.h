#pragma once

#include <cstdint>

#include "foundation/object/cmobject.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/ffiletype.h"

// A location in a file system: the entry's name, the text of the folder that holds it, the kind of
// entry and its file type. Paths cross the program as reference-counted objects, never as bare texts.
// The folder text of a complete path ends with the separator '/', so the full text is folder + name.
//
// The generic path serves file systems other than the disk (mounted archives, virtual file
// systems): its only root is "/" and its texts compare exactly. FNPath is the path of the disk.
// A path is a plain value owned by whoever made it; one thread at a time.
class FPath : public CmObject {
    CM_DECLARE_CLASS(FPath, CmObject)
public:
    // The entry kinds; kOther is stored and compared but not treated specially here.
    static constexpr int16_t kFile = 0;
    static constexpr int16_t kFolder = 1;
    static constexpr int16_t kShortcut = 2;
    static constexpr int16_t kOther = 3;

    static constexpr char kSeparator = '/';
    static constexpr uint16_t kHiddenBit = 0x1;

    FPath() = default;
    FPath(const char* name, const char* folder, int16_t kind);
    // The folder becomes the parent's folder, plus the parent's name when the parent is a folder.
    FPath(const char* name, const FPath& parent, int16_t kind);
    // Parsed with setFullPath.
    FPath(const char* fullText, int16_t kind);
    FPath(const FPath& other);
    FPath& operator=(const FPath& other);
    ~FPath() override = default;

    virtual void setName(const char* name);
    virtual const FString& getName() const { return m_name; }
    // The extension under the type-checked rule (see extensionStart); false when there is none.
    virtual bool getExtension(Orvantide::String& extension) const;
    // The name without its extension and dot; always true.
    virtual bool getNameWithoutExtension(Orvantide::String& out, bool typeChecked) const;
    // Makes the name free in its folder; the generic path cannot and answers false.
    virtual bool makeUniqueName() { return false; }
    virtual void setFileType(const FFileType& type) { m_fileType.assign(type); }
    virtual void appendTypeExtension(bool replace) { (void)replace; }
    virtual void determineFileType(bool readContent) { (void)readContent; }

    virtual bool isFile() const { return m_kind == kFile; }
    virtual bool isFolder() const { return m_kind == kFolder; }
    virtual bool isShortcut() const { return m_kind == kShortcut; }
    virtual bool isKind3() const { return m_kind == kOther; }
    virtual bool isVisible() const { return (m_attributeBits & kHiddenBit) == 0; }

    // Moves into the current entry: the name joins the folder and the new name takes its place.
    virtual void descend(const char* name, int16_t kind);
    // Moves up one level; the kind becomes folder whatever the answer. False at the top.
    virtual bool ascend();
    virtual bool isRoot() const;
    // Generic: true when the folder is empty or begins with the separator.
    virtual bool isAbsolute() const;
    // True when this path lies in the folder (or is it); texts compare exactly or ignoring case as
    // both paths' isCaseSensitive says; paths that disagree there are never inside each other.
    virtual bool isInside(const FPath& folder) const;
    virtual bool getFolder(Orvantide::String& out) const;
    virtual const FString& folderText() const { return m_folder; }
    // Appends the separator when the text is not empty and does not end with one.
    virtual void setFolder(const char* folder);
    virtual bool getFullPath(Orvantide::String& out) const;
    virtual void setFullPath(const char* text, int16_t kind);
    virtual bool isCaseSensitive() const { return true; }
    // Generic: true only for the separator alone.
    virtual bool isRootText(const char* text) const;

    // The file type, completed first: a folder without description gets "Directory"; an entry whose
    // type is unknown gets determineFileType with content reading.
    const FFileType& getFileType();
    // The record as it is, without completing it.
    const FFileType& fileTypeRecord() const { return m_fileType; }
    int16_t getKind() const { return m_kind; }
    void setKind(int16_t kind) { m_kind = kind; }
    uint16_t getAttributeBits() const { return m_attributeBits; }
    void setAttributeBits(uint16_t bits) { m_attributeBits = bits; }

    // Name and folder equal under the program's default compare mode; the other must be an FPath.
    bool isEqual(const CmObject* other) const override;
    // Over the bytes of folder, then name: h = (h * 64 + signed byte) mod n, in unsigned 32 bits.
    int32_t hashCode(int32_t n) const override;
    // The generic path has no stored binary form.
    bool readObject(FObjectArchiveBase& archive) override;
    bool writeObject(FObjectArchiveBase& archive) override;

protected:
    // Index of the first character of the extension, or -1. Type-checked with a known type, the
    // text after the last dot must be the type's DOS or Unix extension (ignoring case); otherwise
    // (unchecked, or unknown type) a text after the dot that contains a blank is no extension.
    int32_t extensionStart(bool typeChecked) const;
    // The full text's hash over folder and name bytes.
    static uint32_t hashBytes(uint32_t h, const FString& text, uint32_t modulus);

    FString m_name;
    FFileType m_fileType;
    uint16_t m_attributeBits = 0;
    int16_t m_kind = kFile;
    FString m_folder;
};
