#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audiofiletestutil.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/message/fdependencies.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fmemorystream.h"
#include "project/audio/aiffrexdata.h"
#include "project/audio/imediadatabase.h"
#include "project/audio/stretchpresets.h"
#include "project/audio/audiocluster.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/mregionmarker.h"
#include "project/audiofiles/maudioclipaccessor.h"
#include "project/audiofiles/paudioclip.h"
#include "project/audiofiles/pattributes.h"

namespace audioclip_test {

// A concrete edit for the history: the audio edit functions make the real ones.
class ClipTestEditCommand : public PAudioReplaceCommand {
    CM_DECLARE_CLASS(ClipTestEditCommand, PAudioReplaceCommand)
public:
    ClipTestEditCommand() = default;
    ClipTestEditCommand(int32_t start, int32_t frames, int32_t inserted) : PAudioReplaceCommand(nullptr, start, frames, inserted) {}
    ClipTestEditCommand(const ClipTestEditCommand& other) = default;
    void execute() override {}
    void undo() override {}
};
CM_REGISTER_CLASS(ClipTestEditCommand, 1)
CM_REGISTER_PERSISTENT(ClipTestEditCommand)

class ClipTestProcessCommand : public PAudioProcessCommand {
    CM_DECLARE_CLASS(ClipTestProcessCommand, PAudioProcessCommand)
public:
    ClipTestProcessCommand() = default;
    ClipTestProcessCommand(int32_t start, int32_t frames, int32_t inserted) : PAudioProcessCommand(nullptr, start, frames, inserted) {}
    ClipTestProcessCommand(const ClipTestProcessCommand& other) = default;
    void execute() override {}
    void undo() override {}
};
CM_REGISTER_CLASS(ClipTestProcessCommand, 1)
CM_REGISTER_PERSISTENT(ClipTestProcessCommand)

namespace {

using Orvantide::IPtr;

class AudioClipTest : public ::testing::Test {
protected:
    void SetUp() override { m_before = AudioCluster::setFileMaker(&AudioFile::makeFile); }
    void TearDown() override { AudioCluster::setFileMaker(m_before); }

    // A 16-bit WAVE file of the given shape; the clip over its path.
    IPtr<PAudioClip> clipOnFile(const char* name, int32_t channels, double rate, int32_t frames)
    {
        const std::string path = m_folder.file(name);
        EXPECT_TRUE(aftest::writeWave(path, 16, channels, rate, aftest::encode(aftest::signal(frames, channels), 16)));
        return IPtr<PAudioClip>::adopt(new PAudioClip(*aftest::pathOf(path)));
    }

    aftest::ScratchFolder m_folder;
    AudioCluster::FileMaker m_before = nullptr;
};

// Keeps the change bits a node announced with its last notice (they are cleared after it).
class ChangeWatcher : public CmObject {
public:
    explicit ChangeWatcher(MDataNode& node) : m_node(node) { FDependencies::instance()->addDependent(&node, this); }
    ~ChangeWatcher() override { FDependencies::instance()->removeDependent(&m_node, this); }
    uint32_t delivered()
    {
        FDependencies::instance()->deliverDeferredChanges();
        return seen;
    }
    void update(CmObject* sender, int32_t message) override
    {
        (void)message;
        if (sender == &m_node)
            seen |= m_node.getChangeFlags();
    }
    uint32_t seen = 0;

private:
    MDataNode& m_node;
};

// Audio files are not restored from binary archives by class name, so the stored forms are shown
// over memory audio.
IPtr<PAudioClip> clipOnMemory(int64_t frames)
{
    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(48000.0f, 16, 1, 2));
    EXPECT_TRUE(memory->setFrameCount(frames));
    return IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
}

std::vector<uint8_t> archived(CmObject& object)
{
    FMemoryStream bytes;
    FObjectArchive archive(&bytes, true);
    EXPECT_TRUE(archive.writeObject(&object));
    return {bytes.getData(), bytes.getData() + bytes.getSize()};
}

IPtr<PAudioClip> restored(const std::vector<uint8_t>& bytes, int32_t* error = nullptr)
{
    FMemoryStream stream;
    EXPECT_EQ(stream.write(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&stream, false);
    auto clip = castTo<PAudioClip>(archive.readObject(PAudioClip::kClassName));
    if (error)
        *error = archive.getError();
    return clip;
}

} // namespace

TEST_F(AudioClipTest, TakesItsShapeAndTextsFromTheFile)
{
    struct Case {
        int32_t channels;
        double rate;
        int32_t frames;
        const char* text;
    };
    const Case cases[] = {
        {1, 44100.0, 44100, "44.100 kHz   16 bits   Mono   1.000 s"},
        {2, 48000.0, 24000, "48.000 kHz   16 bits   Stereo   0.500 s"},
        {6, 48000.0, 4800, "48.000 kHz   16 bits   6 Channels   0.100 s"},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto clip = clipOnFile(("shape" + std::to_string(n++) + ".wav").c_str(), c.channels, c.rate, c.frames);
        EXPECT_EQ(clip->getLength(), c.frames);
        EXPECT_EQ(clip->getChannelCount(), c.channels);
        EXPECT_EQ(clip->getTimeDomain().getFormat(), TTimeDomain::kSamples);
        EXPECT_DOUBLE_EQ(clip->getTimeDomain().getRate(), c.rate);
        EXPECT_EQ(clip->getFileCount(), 1);
        EXPECT_TRUE(clip->isAvailable());
        Orvantide::String text;
        EXPECT_TRUE(clip->getFormatText(text));
        EXPECT_STREQ(text.getText(), c.text);
    }
}

TEST(MediaDescriptorTexts, DurationsAndNumberedNames)
{
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c : {Case{0.0, "0.000 s"}, Case{59.9994, "59.999 s"}, Case{59.9996, "60.000 s"}, Case{60.0, "1:00 m"},
                          Case{3599.5, "59:59 m"}, Case{3600.0, "1:00:00 h"}, Case{7384.0, "2:03:04 h"}}) {
        Orvantide::String text;
        PMediaDescriptor::durationText(c.seconds, text);
        EXPECT_STREQ(text.getText(), c.text) << c.seconds;
    }
    EXPECT_EQ(PMediaDescriptor::numberedName("Guitar", 2), "Guitar (2)");
}

TEST(MediaDescriptor, OriginTimeRefusesNonFiniteSecondsAndMarksTheChange)
{
    auto descriptor = IPtr<PMediaDescriptor>::adopt(new PMediaDescriptor);
    ChangeWatcher watcher(*descriptor);
    EXPECT_TRUE(descriptor->setOriginTime(12.5));
    EXPECT_NE(watcher.delivered() & PMediaDescriptor::kChangeOriginTime, 0u);
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(descriptor->setOriginTime(bad));
        EXPECT_EQ(descriptor->getOriginTime(), 12.5);
    }
}

TEST_F(AudioClipTest, RangeClipsCloneTheWholeClusterOrTakeTheirRange)
{
    auto source = clipOnFile("range.wav", 1, 44100.0, 1000);
    ASSERT_EQ(source->getLength(), 1000);
    struct Case {
        int64_t start, length;
        bool whole;
    };
    for (const Case& c : {Case{0, 1000, true}, Case{0, 400, false}, Case{250, 500, false}}) {
        PAudioClip range(*source, c.start, c.length);
        ASSERT_NE(range.getCluster(), nullptr);
        EXPECT_NE(range.getCluster(), source->getCluster());
        EXPECT_EQ(range.getLength(), c.length) << c.start;
        EXPECT_EQ(range.getCluster()->isWholeFile(), c.whole) << c.start << "+" << c.length;
        EXPECT_EQ(range.getDomain(), source->getDomain());
        EXPECT_EQ(range.getFilePath(0), source->getFilePath(0));
    }
    PAudioClip copy(*source);
    EXPECT_TRUE(copy.isEqual(source.get()));
    EXPECT_NE(copy.getCluster(), source->getCluster());
}

TEST(AudioClipUsers, TheFirstEventStaysSoleUserUntilAnotherComes)
{
    PAudioClip clip;
    auto a = IPtr<MRegionMarker>::adopt(new MRegionMarker("a"));
    auto b = IPtr<MRegionMarker>::adopt(new MRegionMarker("b"));
    clip.includeEvent(a.get(), false);
    clip.includeEvent(a.get(), false);
    EXPECT_EQ(clip.getSoleUser(), a.get());
    EXPECT_NE(clip.getChangeFlags() & PAudioClip::kChangeUsers, 0u);
    clip.includeEvent(b.get(), false);
    EXPECT_EQ(clip.getSoleUser(), nullptr);
    clip.includeEvent(b.get(), false); // a third include does not make b the sole user
    EXPECT_EQ(clip.getSoleUser(), nullptr);
    clip.onChanged();
    clip.includeEvent(b.get(), false);
    EXPECT_EQ(clip.getSoleUser(), b.get());
}

// One flag bit used to mark an open accessor, so closing the first of two let edits through
// while the second still read.
TEST_F(AudioClipTest, EditsStayRefusedUntilTheLastAccessorCloses)
{
    auto clip = clipOnFile("accessors.wav", 1, 44100.0, 100);
    EXPECT_TRUE(clip->canEditAudio());
    {
        auto first = clip->newAccessor(MLockMode::kNone);
        auto second = clip->newAccessor(MLockMode::kNone);
        auto copy = IPtr<CmObject>::adopt(second->clone());
        EXPECT_EQ(clip->countOpenAccessors(), 3);
        first = nullptr;
        EXPECT_FALSE(clip->canEditAudio());
        second = nullptr;
        EXPECT_FALSE(clip->canEditAudio());
    }
    EXPECT_EQ(clip->countOpenAccessors(), 0);
    EXPECT_TRUE(clip->canEditAudio());
}

TEST(AudioClipHistory, PositionsFollowLaterInsertionsAndAffectedLengths)
{
    PAudioClip clip;
    auto older = IPtr<ClipTestProcessCommand>::adopt(new ClipTestProcessCommand(1000, 200, 0));
    auto insertion = IPtr<ClipTestEditCommand>::adopt(new ClipTestEditCommand(500, 0, 100));
    auto off = IPtr<ClipTestEditCommand>::adopt(new ClipTestEditCommand(200, 0, 50));
    off->setEditFlag(PAudioCommand::kLengthChangeOff, true);
    clip.appendEdit(older.get());
    clip.appendEdit(insertion.get());
    clip.appendEdit(off.get());
    clip.recomputeEditPositions();
    ASSERT_EQ(clip.editHistory().size(), 3u);
    EXPECT_EQ(clip.editHistory()[0]->getPosition(), 1100);
    EXPECT_EQ(clip.editHistory()[1]->getPosition(), 500);
    EXPECT_EQ(older->getClip(), &clip);

    struct Case {
        bool replace;
        int32_t frames, inserted;
        int64_t plain, clamped;
    };
    for (const Case& c : {Case{true, 300, -200, -200, 0}, Case{true, 300, 50, 300, 300},
                          Case{false, 300, -400, -100, 0}, Case{false, 300, 20, 320, 320}}) {
        IPtr<PAudioCommand> command;
        if (c.replace)
            command = IPtr<PAudioCommand>::adopt(new ClipTestEditCommand(0, c.frames, c.inserted));
        else
            command = IPtr<PAudioCommand>::adopt(new ClipTestProcessCommand(0, c.frames, c.inserted));
        PAudioEditData entry(command.get());
        EXPECT_EQ(entry.getAffectedLength(false), c.plain);
        EXPECT_EQ(entry.getAffectedLength(true), c.clamped);
    }
    EXPECT_EQ(PAudioEditData().getAffectedLength(false), 0);
}

TEST_F(AudioClipTest, BothStoredFormsRoundTrip)
{
    auto clip = clipOnMemory(2000);
    clip->setName("Vocals");
    ASSERT_TRUE(clip->setOriginTime(3.25));
    clip->setAssetId("asset-7");
    clip->attributeList().setDouble("HPThreshold", 0.4);
    auto edit = IPtr<ClipTestEditCommand>::adopt(new ClipTestEditCommand(100, 50, 10));
    edit->setName("Silence");
    clip->appendEdit(edit.get());

    int32_t error = 0;
    auto back = restored(archived(*clip), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(back->isEqual(clip.get()));
    EXPECT_EQ(back->getLength(), 2000);
    EXPECT_DOUBLE_EQ(back->getOriginTime(), 3.25);
    EXPECT_EQ(back->getAssetId(), "asset-7");
    double threshold = 0.0;
    EXPECT_TRUE(back->attributeList().getDouble("HPThreshold", threshold));
    EXPECT_EQ(threshold, 0.4);
    ASSERT_EQ(back->editHistory().size(), 1u);
    PAudioCommand* command = back->editHistory()[0]->getCommand();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->getClip(), back.get());
    EXPECT_EQ(command->getName(), "Silence");
    EXPECT_EQ(command->getInsertedFrames(), 10);

    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(clip->storeAttributes(*attributes));
    PAudioClip fromAttributes;
    ASSERT_TRUE(fromAttributes.restoreAttributes(*attributes));
    EXPECT_TRUE(fromAttributes.isEqual(clip.get()));
    EXPECT_DOUBLE_EQ(fromAttributes.getOriginTime(), 3.25);
    ASSERT_EQ(fromAttributes.editHistory().size(), 1u);
    EXPECT_EQ(fromAttributes.editHistory()[0]->getPosition(), 100);
}

TEST_F(AudioClipTest, AHistoryStartingWithoutCommandIsDropped)
{
    auto clip = clipOnMemory(100);
    // An entry without command, then a proper one: what an interrupted edit left behind.
    auto edit = IPtr<ClipTestEditCommand>::adopt(new ClipTestEditCommand(10, 5, 0));
    clip->appendEdit(edit.get());
    const_cast<std::vector<IPtr<PAudioEditData>>&>(clip->editHistory())
        .insert(clip->editHistory().begin(), IPtr<PAudioEditData>::adopt(new PAudioEditData));
    auto back = restored(archived(*clip));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->editHistory().empty());
}

TEST_F(AudioClipTest, FileIdentifiersTravelOnePerSegment)
{
    auto clip = clipOnFile("first.wav", 1, 44100.0, 1000);
    std::vector<IPtr<AudioFile>> files;
    for (const char* name : {"second.wav", "third.wav"}) {
        const std::string path = m_folder.file(name);
        ASSERT_TRUE(aftest::writeWave(path, 16, 1, 44100.0, aftest::encode(aftest::signal(500, 1), 16)));
        files.push_back(aftest::openFile(path));
        clip->getCluster()->appendSegment(files.back().get(), 0, 500);
    }
    ASSERT_EQ(clip->getCluster()->countSegments(), 3);
    auto fileOf = [](PAudioClip& c, int32_t i) {
        AudioStream* stream = c.getCluster()->getSegment(i)->getStream();
        return stream ? stream->getAudioFile() : nullptr;
    };

    // Without any identifier nothing is stored.
    auto plain = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(clip->storeAttributes(*plain));
    EXPECT_FALSE(plain->contains("UID"));

    files[0]->setUniqueId("7F3A-second");
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(clip->storeAttributes(*attributes));
    ASSERT_EQ(attributes->getListCount("UID"), 3);
    std::vector<std::string> stored;
    Orvantide::String text;
    (void)attributes->rewindList("UID");
    while (attributes->getNextListString("UID", text))
        stored.push_back(text.isEmpty() ? "" : text.getText());
    EXPECT_EQ(stored, (std::vector<std::string>{"", "7F3A-second", ""}));

    auto back = IPtr<PAudioClip>::adopt(new PAudioClip);
    ASSERT_TRUE(back->restoreAttributes(*attributes));
    ASSERT_EQ(back->getCluster()->countSegments(), 3);
    ASSERT_NE(fileOf(*back, 1), nullptr);
    EXPECT_EQ(fileOf(*back, 1)->getUniqueId(), "7F3A-second");
    EXPECT_EQ(fileOf(*back, 0)->getUniqueId(), "");
    EXPECT_EQ(fileOf(*back, 2)->getUniqueId(), "");

    // The binary form carries them in the attribute list under "AUID" and leaves nothing behind.
    FMemoryStream bytes;
    FObjectArchive archive(&bytes, true);
    ASSERT_TRUE(clip->writeObject(archive));
    EXPECT_FALSE(clip->attributeList().hasKey("AUID"));
}

TEST_F(AudioClipTest, ClipsWithoutClusterOrCutShortAreRefused)
{
    PAudioClip empty;
    int32_t error = 0;
    EXPECT_FALSE(restored(archived(empty), &error));
    EXPECT_EQ(error, FObjectArchiveBase::kRecordError);
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(empty.storeAttributes(*attributes));
    PAudioClip target;
    EXPECT_FALSE(target.restoreAttributes(*attributes));

    auto clip = clipOnMemory(100);
    auto edit = IPtr<ClipTestEditCommand>::adopt(new ClipTestEditCommand(10, 5, 0));
    clip->appendEdit(edit.get());
    const auto good = archived(*clip);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const std::vector<uint8_t> part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(restored(part)) << "cut at " << cut;
    }
}

TEST_F(AudioClipTest, SliceDataTravelsThroughTheFileAttributes)
{
    auto clip = clipOnFile("rex.wav", 1, 44100.0, 4000);
    EXPECT_EQ(clip->getRexData(), nullptr);
    auto rex = IPtr<AiffRexData>::adopt(new AiffRexData(2));
    rex->setTempo(120.0);
    rex->setPpqBase(480);
    rex->addSlice({0, 480, 0.0});
    rex->addSlice({480, 960, 240.0});
    const auto expected = IPtr<CmObject>::adopt(rex->clone());
    {
        ChangeWatcher watcher(*clip);
        clip->setRexData(rex);
        EXPECT_NE(watcher.delivered() & PAudioClip::kChangeRex, 0u);
    }
    Orvantide::String type;
    EXPECT_TRUE(clip->getTypeText(type));
    EXPECT_STREQ(type.getText(), "REX - 120.00 bpm");

    // A second clip over the same file builds its slice data from the file's attributes.
    auto file = IPtr<AudioStream>::share(clip->getFirstFile());
    PAudioClip second(file.get());
    AiffRexData* fromFile = second.getRexData();
    ASSERT_NE(fromFile, nullptr);
    EXPECT_TRUE(fromFile->isEqual(expected.get()));
    EXPECT_EQ(fromFile->slices()[0].length, 480);
    EXPECT_EQ(second.attributeList().getObject("RexAttribute"), fromFile);

    clip->setRexData(IPtr<AiffRexData>::adopt(new AiffRexData));
    EXPECT_FALSE(clip->attributeList().hasKey("RexAttribute"));
    EXPECT_FALSE(clip->getFirstFile()->hasAttribute("AudioREXSliceList"));
    PAudioClip third(file.get());
    EXPECT_EQ(third.getRexData(), nullptr);
}

TEST(AiffRexData, RestoringAppendsAndBinaryCountsAreChecked)
{
    AiffRexData rex;
    rex.setTempo(98.5);
    rex.setPpqBase(960);
    rex.addSlice({10, 20, 1.5});
    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(rex.storeAttributes(*attributes));
    AiffRexData target;
    target.addSlice({1, 2, 3.0});
    ASSERT_TRUE(target.restoreAttributes(*attributes));
    ASSERT_EQ(target.countSlices(), 2);
    EXPECT_EQ(target.slices()[0], (AiffRexSlice{1, 2, 3.0}));
    EXPECT_EQ(target.slices()[1], (AiffRexSlice{10, 20, 1.5}));
    EXPECT_EQ(target.getTempo(), 98.5);

    auto bytes = archived(rex);
    FMemoryStream stream;
    ASSERT_EQ(stream.write(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive archive(&stream, false);
    auto back = castTo<AiffRexData>(archive.readObject(AiffRexData::kClassName));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqualTo(rex));

    // A slice count beyond what the archive holds is a record error, not an allocation.
    // The count follows the base (960); look for the pair in either byte order.
    const uint8_t little[8] = {0xC0, 0x03, 0, 0, 1, 0, 0, 0};
    const uint8_t big[8] = {0, 0, 0x03, 0xC0, 0, 0, 0, 1};
    bool patched = false;
    for (size_t i = 0; i + 8 <= bytes.size() && !patched; ++i) {
        const bool isLittle = std::memcmp(bytes.data() + i, little, 8) == 0;
        if (isLittle || std::memcmp(bytes.data() + i, big, 8) == 0) {
            bytes[i + (isLittle ? 7 : 4)] = 0x7f;
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    FMemoryStream bad;
    ASSERT_EQ(bad.write(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    bad.seek(0, FEndianStream::kSeekSet);
    FObjectArchive badArchive(&bad, false);
    EXPECT_FALSE(badArchive.readObject(AiffRexData::kClassName));
    EXPECT_NE(badArchive.getError(), FObjectArchiveBase::kNoError);
}

class DrumDatabase : public IMediaDatabaseServices {
public:
    void commitAttributes(AudioStream* file) override { (void)file; }
    bool isPercussive(AudioStream* file) override { (void)file; return true; }
};

class CancellingDialog : public IStretchParameterDialog {
public:
    bool edit(PStretchSettings& settings) override
    {
        settings.grainSize = 1.0;
        return false;
    }
};

TEST_F(AudioClipTest, FileAttributesChooseThePresetAndTheRequests)
{
    const std::string path = m_folder.file("musical.wav");
    ASSERT_TRUE(aftest::writeWave(path, 16, 1, 44100.0, aftest::encode(aftest::signal(400, 1), 16)));
    struct Case {
        const char* category;
        const char* character;
        int64_t tempoSync; // -1: absent
        int32_t preset;
        bool requested;
    };
    const Case cases[] = {
        {"Guitar/Plucked", "Soft", -1, 4, false},
        {"Guitar/Plucked", "Clean", 1, 1, true},
        {"Drum&Perc", nullptr, 0, 4, false},
    };
    for (const Case& c : cases) {
        auto file = aftest::openFile(path);
        ASSERT_EQ(file->getFrameCount(), 400); // the header is read before attributes are set
        ASSERT_TRUE(file->setStringAttribute("MusicalCategory", c.category, 0));
        if (c.character) {
            ASSERT_TRUE(file->setStringAttribute("MusicalCharacter", c.character, 0));
        }
        if (c.tempoSync >= 0) {
            ASSERT_TRUE(file->setIntAttribute("TempoSync", c.tempoSync, 0));
        }
        PAudioClip clip(file.get());
        EXPECT_EQ(clip.getStretchPreset(), c.preset) << c.category << " " << (c.character ? c.character : "");
        EXPECT_EQ(clip.isMusicalModeRequested(), c.requested) << c.category;
        EXPECT_FALSE(clip.isTransposeLocked());
    }

    DrumDatabase drums;
    IMediaDatabaseServices* before = IMediaDatabaseServices::install(&drums);
    auto file = aftest::openFile(path);
    PAudioClip percussive(file.get());
    EXPECT_TRUE(percussive.isTransposeLocked());
    IMediaDatabaseServices::install(before);
}

TEST(AudioClipAttributes, DefaultsAndRefusedPresets)
{
    PAudioClip clip;
    clip.setQuantize(8, 0.0f);
    EXPECT_FALSE(clip.attributeList().hasKey("Quantization Grid"));
    EXPECT_FALSE(clip.attributeList().hasKey("Quantization Swing"));
    clip.setQuantize(3, 0.5f);
    int32_t grid = 0;
    float swing = 0.0f;
    clip.getQuantize(grid, swing);
    EXPECT_EQ(grid, 3);
    EXPECT_EQ(swing, 0.5f);

    ASSERT_TRUE(clip.setStretchPreset(2));
    EXPECT_EQ(clip.getGrainSize(), 7400);
    CancellingDialog cancel;
    EXPECT_FALSE(clip.setStretchPreset(5, &cancel));
    EXPECT_EQ(clip.getStretchPreset(), 2);
    EXPECT_EQ(clip.getGrainSize(), 7400);

    EXPECT_EQ(clip.getRootKey(), -1);
    clip.setRootKey(62);
    EXPECT_EQ(clip.getRootKey(), 62);
    int32_t numerator = 0, denominator = 0;
    EXPECT_FALSE(clip.getSignature(numerator, denominator));
    EXPECT_EQ(numerator, 4);
    EXPECT_EQ(denominator, 4);
}

} // namespace audioclip_test
