#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/value/gdocument.h"
#include "project/mroot.h"

class MMacroCommand;
class MTrackEvent;
class PArrangeSetup;
class PConnDesc;
class PDeviceNode;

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
    // Pushes the setup out to the mixer's pan law, the audio device and the transport (through the
    // installed IProjectSetupHost). From the dialog the root takes the setup's length, changed offsets
    // move the content (modifyProjectOffset, askFlag keeping timecode positions without asking) and a
    // changed rate offers conversions; a running transport is stopped around it and restarted at its
    // old position. A rate or sample size the device refuses is taken back into the setup, with an
    // alert. False without root or setup.
    bool applySetup(bool fromDialog, bool askFlag);
    // The active project's setup takes the transport's formats, the root's length and the device's
    // sample size. False unless this is the active project.
    bool syncSetupFromTransport();
    // After the device's rate changed from oldRate (and oldPullFactor): offers to convert clips at
    // another rate and to keep audio events at their sample positions ("Adjust Event Positions").
    void changeSampleRate(float oldRate, double oldPullFactor);
    // Moves the content after the offsets changed, keeping it at its timecode or bar positions as the
    // user chooses, as one undo step "Modify project offset" that also records the offset change.
    // timeShift: old timecode offset minus new (seconds); barShift: old bar offset minus new.
    void modifyProjectOffset(double timeShift, int32_t barShift, bool keepTimecodeWithoutAsking);

    // ---- device folders and the upgrade of older projects
    // The 'DevF' code and the (untranslated) name of the folder for a device kind; false for kinds
    // without a folder.
    static bool deviceFolderInfo(int32_t kind, uint32_t& code, const char*& name);
    // The first folder track of the root (folders inside folders included) marked for the kind, also
    // by the older attribute named after the code itself, which becomes 'DevF'. The folder takes the
    // current name. Null without root or for kinds without a folder.
    MEvent* findDeviceFolder(int32_t kind);
    // A new folder at the end of the root's tracks; with macro the insert joins it, otherwise it is
    // executed at once, outside the undo history.
    MEvent* createDeviceFolder(int32_t kind, MMacroCommand* macro);
    static bool isDeviceFolder(const MEvent* track);
    // Where a device track of the kind goes: the list of the kind's folder, found or created (through
    // macro when given), else the root's own track list; for kinds 4 and 5 the list of the instrument's
    // sub-folder when the device node tells its instrument.
    MDataNode* getDeviceFolderList(int32_t kind, MMacroCommand* macro, PDeviceNode* deviceNode = nullptr);
    // The sub-folder of the instruments folder for the instrument of the node (an instrument's output
    // channel, or the instrument itself; told through IInstrumentSlotInfo): the one marked with the
    // slot index + 1, renamed after the instrument, else a new one at that position (through macro,
    // else executed at once). Null for other nodes.
    MEvent* findOrCreateInstrumentFolder(PDeviceNode* deviceNode, MEvent* folder, MMacroCommand* macro);
    // Moves the track, its link bound to the device, to the end of the device's folder list (outside
    // the undo history); the link takes the descriptor, or without one the device's name.
    void relinkDeviceTrack(MTrackEvent* track, PDeviceNode* device, const PConnDesc* descriptor);
    // Renames the device links of an older project and marks the document for conversion.
    void upgradeOldProject();
    // Asks (through the pending-tracks question) before removing the tracks of the active project
    // whose device could not be connected; false when nothing was removed.
    bool removePendingTracks();
    // The user's answer to "Remove tracks that could not be connected?" over the tracks' names; the
    // window system installs the list dialog. Without one, the alert handler asks.
    using PendingTracksQuestion = bool (*)(const std::vector<std::string>& trackNames);
    static void setPendingTracksQuestion(PendingTracksQuestion question);
    // Files the device tracks of the active project into device folders after an upgrade, binding
    // the ones that found no device by their old identifiers and paths to the mixer's channels, FX
    // channels and instruments (through the installed IProjectSetupHost's mixer), and gives every
    // channel and instrument still without one a track. Tracks left unbound are removed once the user
    // agrees (kept when declined). Outside the undo history. True when tracks were removed.
    bool convertDeviceTracks();
    // "GetFreezeParams": "Start" and "End" (seconds) of what freezing the "Device" must render, "Path"
    // (the working directory) and "MaxEnd" (the project's length); 1, or -1 without a root, working
    // directory or anything to render. Without "Device" the end of the whole content.
    // "CreateAutomation": a device track for the "DeviceNode" (an effect's: its channel's) in its kind's
    // folder, mixer channels in index order; one undo step "Add Track" except for instruments (kinds 4
    // and 5, inserted directly). 1 made, -1 for a node without a kind, 0 while the root activates.
    int32_t notify(FMessage& message) override;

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
    int32_t createAutomation(FMessage& message);

    std::string m_author;
    std::string m_company;
    std::string m_defaultTitle;
    Orvantide::IPtr<MRoot> m_root;
    Orvantide::IPtr<PArrangeSetup> m_setup;
    int32_t m_stateFlags = 0;
    std::string m_lastError;
};
