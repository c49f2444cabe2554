#pragma once

#include <cstdint>
#include <string>

#include "foundation/value/gdocument.h"
#include "project/mroot.h"

class PArrangeSetup;

// The project's sample format as the audio engine asks for it.
class IAudioSetup {
public:
    // Sample rate times pull factor; 44,100 without a setup.
    virtual double getEffectiveSampleRate() const = 0;
    virtual double getSampleRate() const = 0;
    virtual int32_t getSampleSize() const = 0;
    virtual bool applySetup() = 0;

protected:
    ~IAudioSetup() = default;
};

// The document of one open project: it owns the root and the setup, three free texts and a word of
// state. New and read documents put their root into the program's project list (when there is one)
// and take it out when they go.
// User-interface thread only.
class PArrangement : public GDocument, public IAudioSetup, public IRootDocument {
    CM_DECLARE_CLASS(PArrangement, GDocument)
public:
    static constexpr const char* kAliasName = "Project";
    static constexpr int32_t kAutoSavedChanges = 0x1;
    static constexpr int32_t kAutoSaveFailed = 0x2;
    static constexpr int32_t kConversionPending = 0x4;

    // For archives: no root, no setup.
    PArrangement();
    // A new project; folder may be null. A folder that cannot be made is noted (getLastError) and kept
    // as the working directory.
    explicit PArrangement(const char* folder);
    // Takes the three texts only.
    PArrangement(const PArrangement& other);
    PArrangement& operator=(const PArrangement&) = delete;
    ~PArrangement() override;

    MRoot* getRoot() const { return m_root.get(); }
    PArrangeSetup* getSetup() const { return m_setup.get(); }
    const std::string& getAuthor() const { return m_author; }
    void setAuthor(const char* text) { m_author = text ? text : ""; }
    const std::string& getCompany() const { return m_company; }
    void setCompany(const char* text) { m_company = text ? text : ""; }
    const std::string& getDefaultTitle() const { return m_defaultTitle; }
    void setDefaultTitle(const char* text) { m_defaultTitle = text ? text : ""; }
    int32_t getStateFlags() const { return m_stateFlags; }
    void setStateFlags(int32_t flags) { m_stateFlags = flags; }
    const std::string& getLastError() const { return m_lastError; }

    // "Untitled1", "Untitled2", ...: the first that no other open project without a file bears.
    void makeUniqueName();
    bool hasUnsavedChanges(bool ignoreAutoSave) const;
    void clearModified() override;
    // Applies the setup to the project (the root's length here; the transport, audio device and
    // mixer side joins with the setup dialog's work).
    bool applySetup(bool fromDialog, bool askFlag);

    // While set, saving writes a copy and leaves the modified state alone.
    static void setWritingCopy(bool on);
    // While set, a save is an automatic one: unsaved changes it wrote are remembered.
    static void setAutoSaving(bool on);

    // IAudioSetup
    double getEffectiveSampleRate() const override;
    double getSampleRate() const override;
    int32_t getSampleSize() const override;
    bool applySetup() override { return applySetup(false, false); }

    // IRootDocument
    std::string getFilePath() const override;
    std::string getDocumentName() const override { return getName().isEmpty() ? "" : getName().getText(); }
    void setDocumentName(const char* name) override { setName(name); }
    void filePathChanged(const std::string& path) override;

    void setPath(CmObject* path) override;
    bool isValid() const override { return m_root != nullptr; }
    void update(CmObject* sender, int32_t message) override;

    bool writeObject(FObjectArchiveBase& archive) override;
    // False without the root or the setup; nothing of this document changes then.
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    // False without "Data Root".
    bool restoreAttributes(FAttributes& attributes) override;

private:
    void adopt(Orvantide::IPtr<MRoot> root, Orvantide::IPtr<PArrangeSetup> setup);
    void beforeWriting(bool& hadUnsavedChanges);
    void afterWriting(bool hadUnsavedChanges);
    void leaveProjectList();

    std::string m_author;
    std::string m_company;
    std::string m_defaultTitle;
    Orvantide::IPtr<MRoot> m_root;
    Orvantide::IPtr<PArrangeSetup> m_setup;
    int32_t m_stateFlags = 0;
    std::string m_lastError;
};
