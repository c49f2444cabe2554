#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/funknown.h"
#include "project/audio/iaudioclip.h"
#include "project/audio/paudioeditdata.h"
#include "project/audio/paudiowarpscale.h"
#include "project/pmediadescriptor.h"

class AiffRexData;
class AudioCluster;
class AudioFile;
class AudioStream;
class FPath;
class IStretchParameterDialog;
class MMacroCommand;
class MMarkerEvent;
class PAudioImage;
class PGridDefinition;
class PRhythmInfo;
namespace OvMedia {
class PAttributes;
}

// The audio that audio events play: one pool medium over an audio source (an AudioCluster of file
// segments), with the waveform overview of that source, the history of offline edits made to it
// and its musical, warp and file attributes. Events use the clip as their data node.
//
// It lives beside the audio files and their images because it builds and reads both; the audio
// streams below know nothing of clips.
//
// User-interface thread; the children (markers, hitpoints) under the root's lock. The count of open
// clip accessors is atomic because mode-1 accessors may be opened and closed by worker code that
// holds the root's lock.
class PAudioClip : public PMediaDescriptor, public IAudioWarpScaleOwner {
    CM_DECLARE_CLASS(PAudioClip, PMediaDescriptor)
public:
    // Change bits ORed into the node's change word before a change is announced.
    enum Change : uint32_t {
        kChangeRex = 0x4,
        kChangeRateReplaced = 0x80,
        kChangeImageRange = 0x100,
        kChangeImageRangeRemoved = 0x1100,
        kChangeUsers = 0x200,
        kChangeSource = 0x500,
        kChangeHistory = 0x2000,
        kChangeLengthOrImage = 0x4000,
        kChangeLoop = 0x20000,
        kChangeAdjustDomain = 0x40000,
        kChangeGrid = 0x80000,
        kChangeStretchPreset = 0x200000,
        kChangeTransposeLock = 0x400000,
    };
    static constexpr double kDefaultSampleRate = 44100.0;

    // No path, no cluster, empty history.
    PAudioClip();
    // Over the audio file at the path; samples at the file's rate (44100 without a file).
    explicit PAudioClip(const FPath& path);
    // Over the stream (a reference is taken); samples at its rate.
    explicit PAudioClip(AudioStream* stream);
    // The frames [start, start + length) of another clip: a clone of its cluster when that is the
    // whole clip, else the range taken out of it; a given cluster is used as it is.
    PAudioClip(PAudioClip& source, int64_t start, int64_t length, AudioCluster* cluster = nullptr);
    // Descriptor, a clone of the cluster and an image sharing the source image's data; no history.
    PAudioClip(const PAudioClip& other);
    ~PAudioClip() override;

    AudioCluster* getCluster() const { return m_cluster.get(); }
    // The zero crossing nearest to a frame (the later one on a tie); the frame itself in quiet audio,
    // without a crossing, or when the audio cannot be read.
    int64_t findZeroCrossing(int64_t position);
    // Segment 0's audio file, or null.
    AudioFile* getFirstFile() const;
    // The first file's media attributes, or null.
    OvMedia::PAttributes* getFileAttributes() const;

    // ---- the medium
    int64_t getLength() override;
    double getSampleRate() override;
    int32_t getChannelCount();
    int32_t getSampleSize();
    // Segments in the cluster; 1 without a cluster.
    int32_t getFileCount() override;
    // 0: the primary path; n > 0: the source of segment n's stream.
    CmObject* getFilePath(int32_t index) override;
    // -1 asks the cluster. A single segment reading past its file's present end is shortened to it;
    // with more segments such a file counts as unavailable.
    bool isFileAvailable(int32_t index) override;
    bool isLocked();
    // Available, no clip accessor open and the cluster not locked.
    bool canEditAudio();
    // Equal descriptors and clusters that report themselves equal.
    bool isEqual(const CmObject* other) const override;

    // ---- users
    // The first event included stays the sole user until a different one is included.
    void includeEvent(MEvent* event, bool mark) override;
    MEvent* getSoleUser() const { return m_soleUser.get(); }
    // The descriptor's after-change hook, then the sole user is let go.
    void onChanged() override;

    // ---- time domain
    // Brings a sampled domain's rate up to date (the project's, else the cluster's) first.
    const TTimeDomain& getTimeDomain();
    // Writes "TempoSync" (1 for musical) into the first file's attributes, then takes the domain.
    void setTimeDomain(const TTimeDomain& domain);
    bool isMusicalTime() const { return getDomain().isMusical(); }

    // A clip that asked for musical mode ("CheckMusicalMode") switches on entering a project, outside
    // the undo history; users hear "AdjustTimeDomain" when the domain's rate was replaced.
    void setRoot(MRoot* root) override;

    // ---- accessors over the children; each open accessor is counted, so that edits stay refused
    // until the last one closes
    [[nodiscard]] Orvantide::IPtr<MAccessor> newAccessor(MLockMode mode) override;
    void accessorOpened() { m_openAccessors.fetch_add(1, std::memory_order_acq_rel); }
    void accessorClosed() { m_openAccessors.fetch_sub(1, std::memory_order_acq_rel); }
    int32_t countOpenAccessors() const { return m_openAccessors.load(std::memory_order_acquire); }

    // ---- waveform image
    // The image; made on the cluster when create is set, or when the cluster is not a plain
    // whole-file cluster and all files are available. Borrowed.
    PAudioImage* getAudioImage(bool create);
    PAudioImage* peekAudioImage() const { return m_image.get(); }
    // The image's recomputed data: the range grows to the whole clip, 0x4000, a change notice and
    // the pool's display of an edited clip.
    // A change the grid definition announced is followed (updateFromGridDefinition).
    void update(CmObject* changed, int32_t message) override;
    void cancelImageCalculation();

    // ---- edit history, oldest first
    const std::vector<Orvantide::IPtr<PAudioEditData>>& editHistory() const { return m_history; }
    // Appends an entry for the command (a reference is taken) and points the command at this clip.
    void appendEdit(PAudioCommand* command);
    bool removeEdit(PAudioCommand* command);
    // Each position from its command's start, then moved by every later edit that inserted frames
    // before it.
    void recomputeEditPositions();

    // ---- sliced loops
    // The clip's "RexAttribute", else built from the first file's "AudioREXSliceList"; borrowed.
    AiffRexData* getRexData();
    // Adopts rex (null or without slices: removes the slice data of clip and file).
    void setRexData(Orvantide::IPtr<AiffRexData> rex);

    // ---- musical and stretch attributes, kept in the attribute list; getters answer the defaults
    // when a key is absent
    double getHitpointThreshold() const;
    void setHitpointThreshold(double threshold);
    int32_t getStretchPreset() const;
    // Loads preset index (0 to 6) over the clip's present values and stores them; false, nothing
    // stored, when the table refuses (a cancelled dialog for 5).
    bool setStretchPreset(int32_t index, IStretchParameterDialog* dialog = nullptr);
    // Applies the category preset when "Stretch Preset" is absent or outside 0 to 6.
    void ensureStretchPreset();
    // From the first file's "MusicalCategory", "MusicalInstrument" and "MusicalCharacter".
    int32_t getMusicalCategoryPreset() const;
    int32_t getGrainSize() const;
    void setGrainSize(int32_t size); // announces a change
    int32_t getWarpPrecision() const;
    double getWarpOverlap() const;
    void setWarpOverlap(double overlap);
    double getWarpVariance() const;
    void setWarpVariance(double variance);
    void getQuantize(int32_t& grid, float& swing) const;
    // The defaults (grid 8, swing 0) are kept by removing their keys.
    void setQuantize(int32_t grid, float swing);
    bool isTransposeLocked() const;
    void setTransposeLocked(bool locked); // change bit 0x400000, announced
    bool isMusicalModeRequested() const;
    void setMusicalModeRequested(bool requested);
    // The first file's "MusicalRootKey" when the file has it, else the clip's "RootKey", else -1.
    int32_t getRootKey() const;
    void setRootKey(int32_t key);
    // The grid definition's tempo, else the first file's "MusicalTempo" (an integer value read as
    // such), else 0.
    double getTempo() const;
    // On the grid definition (made when missing), announced; tempos that are not finite and
    // positive are refused.
    bool setTempo(double tempo);
    // The grid definition's, else the file's "MusicalSignature"; 4/4 and false without either.
    bool getSignature(int32_t& numerator, int32_t& denominator) const;
    // On the grid definition (made when missing), announced; 0 stands for 4, negatives are refused.
    bool setSignature(int32_t numerator, int32_t denominator);

    // ---- grid definition, rhythm info and warp scale (kept in the attribute list)
    // "GridDef"; when absent and create is set, a forced analysis of the audio, stored (0x80000).
    // Borrowed.
    PGridDefinition* getGridDefinition(bool create);
    // Stops following the old definition, keeps the new one and follows it (null removes); 0x80000.
    void setGridDefinition(Orvantide::IPtr<PGridDefinition> definition);
    // The sample editor's analysis of the audio, kept on success; null when it finds nothing.
    PGridDefinition* detectGridDefinition(bool force);
    // "RHYI"; when absent and create is set, a new one with the grid definition's signature, bars,
    // beats and tempo. Borrowed.
    PRhythmInfo* getRhythmInfo(bool create);
    void setRhythmInfo(Orvantide::IPtr<PRhythmInfo> rhythm);
    // From the grid definition (beats split by its numerator), else from the first file's
    // "MusicalSignature" and "MusicalBeats"; 0, 0 and false otherwise.
    bool getBarsAndBeats(int32_t& bars, int32_t& beats) const;
    // Beats plus bars times the numerator, 0 stored as 1, on the grid definition (made when
    // missing); announced.
    void setBarsAndBeats(int32_t bars, int32_t beats);
    // Follows a change the grid definition announced: rhythm info, beats and tempo, then 0x80000.
    void updateFromGridDefinition();
    // "Warpscale", borrowed; null when absent.
    PAudioWarpScale* getWarpScale() const;
    // Keeps the scale (null removes it); its owner becomes this clip.
    void setWarpScale(Orvantide::IPtr<PAudioWarpScale> scale);
    // Warp tabs at every grid point of the grid definition (made when missing): grid 0 to 7 (8
    // counts as 0) steps 1920 / 2^grid ticks; swing moves every odd point by step * swing / 3.
    [[nodiscard]] Orvantide::IPtr<PAudioWarpScale> buildWarpScaleFromGrid(int32_t grid, float swing);
    // With the stored quantize grid and swing.
    [[nodiscard]] Orvantide::IPtr<PAudioWarpScale> buildWarpScaleFromQuantize();
    // Collects into macro the switch between linear and musical time: events keep the audio they
    // play (converted over the grid definition's tempo), stretched events lose their stretch, the
    // warp scale of the quantize grid comes (or goes), and the clip's domain becomes musical on the
    // project's tempo, or samples at the project's rate. False, nothing collected, without a root
    // or a grid definition, in that mode already, or for sliced audio (with an alert).
    bool setMusicalMode(MMacroCommand& macro, bool on);
    // For a musical clip: every event in a project re-expressed from one scale to the other (its
    // offset and end mapped to the audio and back), outside the undo history; containers announce.
    void warpEventsToScale(const PAudioWarpScale* oldScale, const PAudioWarpScale* newScale);
    // The same through commands collected into macro: for a musical clip the quantize grid's scale
    // and each event's length and offset re-expressed from oldScale to it; when the macro moves the
    // grid's offset ("MGridOffsetCommand"), every event's snap point and the sync-point marker go
    // to the first beat (ticks for a musical clip, frames otherwise). Answers the grid definition.
    PGridDefinition* applyWarpScale(const PAudioWarpScale* oldScale, MMacroCommand& macro);
    // Asks the installed dialog for the audio's original tempo, proposing the project's tempo at the
    // first used event, else the rhythm info's; the answer becomes the clip's tempo and is returned.
    // 0, nothing changed, when cancelled or without a dialog.
    double askFileTempo();
    // The project's sample rate, else the clip's own.
    double getProjectRate();
    // ---- IAudioWarpScaleOwner: the project's rate (false without one) and the clip's domain
    bool getWarpSourceRate(double& rate) const override;
    TTimeDomain getWarpDomain() const override;
    // Drops the children, then takes over what the first file says about itself: the stretch preset,
    // the origin time, its hitpoints, the request for musical mode ("TempoSync"), the sync point, a
    // grid definition and the transpose lock of percussive files.
    void readFileAttributes();

    // ---- loop range, sync point and hitpoints
    // The child marker of this type is the sync point.
    static constexpr int32_t kSyncPointMarker = 3;
    // The first file's loop when the file can hold loops (0 and the length when it has none), else
    // "LoopLeft" (0) and "LoopRight" (the length). True.
    bool getLoopRange(int64_t& start, int64_t& end);
    // The loop range clamped to the clip; when that is empty, the length from the start, or the
    // whole clip.
    int64_t getLoopLength();
    // Into the first file's loop (its header rewritten) when it can hold loops, else the attribute
    // list; a rhythm info follows the new loop length; 0x20000, announced. False, nothing changed,
    // for a start below 0 or an end before the start, or when the file takes no loop.
    bool setLoopRange(int64_t start, int64_t end);
    // The start of the type-3 child marker; 0 without one.
    double getSyncPoint();
    // Moves the type-3 marker (when its edit check allows) or inserts one, widening the range.
    void setSyncPoint(int64_t frames);
    // "AudioSyncpoint" of a writable first file (removed for 0 or less), committed through the media
    // database when asked. False without such a file.
    bool writeSyncPointToFile(bool commit);
    // A child hitpoint; with validOnly one that counts at the clip's threshold.
    bool hasHitpoints(bool validOnly);

    // ---- descriptive texts
    bool getFormatText(Orvantide::String& out);
    // False without a first file.
    bool getTypeText(Orvantide::String& out);

    // ---- plug-in face: the IAudioClip part of the clip (references count on the clip)
    Orvantide::IAudioClip* getClipInterface() { return &m_clipFace; }
    Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;

    // ---- messages: "PostRecord"
    int32_t notify(FMessage& message) override;

    // ---- stored forms: the descriptor, "Cluster" (required), "Edit History"; binary class
    // version 4 (older forms read: 0 holds a spare path, 2 a hitpoint threshold and slice data)
    bool writeObject(FObjectArchiveBase& archive) override;
    bool readObject(FObjectArchiveBase& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    // The clip as plug-ins see it; a part of the clip rather than a base, because its operations
    // share names with the clip's own.
    class ClipFace final : public Orvantide::IAudioClip {
    public:
        explicit ClipFace(PAudioClip& clip) : m_clip(clip) {}
        Orvantide::tresult queryInterface(const Orvantide::TUID iid, void** obj) override;
        uint32_t addRef() override;
        uint32_t release() override;
        Orvantide::IAudioStream* getAudioStream() override;
        bool setAudioStream(Orvantide::FUnknown* source) override;
        Orvantide::FUnknown* getAudioImage() override;
        double getTempo() override;
        void setTempo(double tempo) override;
        bool getSignature(int32_t* numerator, int32_t* denominator) override;
        void setSignature(int32_t numerator, int32_t denominator) override;
        Orvantide::tresult replaceRange(int64_t start, int64_t frames, int64_t insertedFrames,
                                        Orvantide::FUnknown* stream, Orvantide::FUnknown* projectEdit) override;

    private:
        PAudioClip& m_clip;
    };

    void adoptImage(Orvantide::IPtr<PAudioImage> image);
    void dropImage();
    void initDomainFromCluster();
    // Starts following the stored grid definition, or builds one from the rhythm info; the warp
    // scale becomes this clip's.
    void followGridDefinition();
    // The unique identifiers of the segments' files, one per segment in order (empty for a file
    // without one); false when no file has one.
    bool collectFileIds(std::vector<std::string>& ids) const;
    // Entry i to segment i's file while entries remain.
    void giveFileIds(FAttributes& attributes, const char* key);
    void stopFollowingGridDefinition();
    // From the accessor's first child on.
    static MMarkerEvent* findMarker(MAccessor& accessor, int32_t type);
    void removeAllChildren();
    // "AudioHitpointList" entries become child hitpoints.
    void readFileHitpoints(AudioFile& file);

    Orvantide::IPtr<PAudioImage> m_image;      // the clip is its dependent
    Orvantide::IPtr<AudioCluster> m_cluster;
    std::vector<Orvantide::IPtr<PAudioEditData>> m_history;
    Orvantide::IPtr<MEvent> m_soleUser;
    bool m_soleUserCleared = false; // a second user was seen since the last change notice
    std::atomic<int32_t> m_openAccessors{0};
    // The definition this clip is a dependent of; held, so that leaving it is safe whatever happened
    // to the attribute list meanwhile.
    Orvantide::IPtr<PGridDefinition> m_followedGrid;
    ClipFace m_clipFace{*this};
};
