#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "audiofiletestutil.h"

#include "foundation/object/cminterfaces.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "project/audio/audiocluster.h"
#include "project/audio/audiomemorystream.h"
#include "project/audio/iaudioclip.h"
#include "project/audio/iaudioevent.h"
#include "project/audio/iaudiopart.h"
#include "project/audio/maudiopart.h"
#include "project/audiofiles/maudioevent.h"
#include "project/audiofiles/paudioclip.h"
#include "project/audiofiles/paudioimage.h"
#include "project/audiofiles/ppathtoaudiofilefilter.h"
#include "project/mcontext.h"
#include "project/mlistnode.h"
#include "project/mmacrocommand.h"
#include "project/pprojectedit.h"
#include "studio/devices/iaudiostream.h"

namespace audiointerfaces_test {

namespace {

using Orvantide::IPtr;

std::string words(const Orvantide::TUID iid)
{
    char text[FUID::kStringSize] = {};
    FUID(reinterpret_cast<const uint8_t*>(iid)).toString(text);
    return text;
}

// The face behind an identifier, with the reference it came with released again.
template <class T> T* faceOf(Orvantide::FUnknown* object)
{
    void* found = nullptr;
    if (object->queryInterface(T::iid, &found) != Orvantide::kResultOk || !found)
        return nullptr;
    static_cast<Orvantide::FUnknown*>(found)->release();
    return static_cast<T*>(found);
}

IPtr<PAudioClip> clipOf(int64_t frames)
{
    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(1000.0, 16, 1, 1));
    EXPECT_TRUE(memory->setFrameCount(frames));
    return IPtr<PAudioClip>::adopt(new PAudioClip(memory.get()));
}


} // namespace

TEST(AudioInterfaces, IdentifiersAreTheProgramsValues)
{
    EXPECT_EQ(words(Orvantide::IAudioEvent::iid), "BF4D9D911AA74E06A88647C7AD65D135");
    EXPECT_EQ(words(Orvantide::IAudioClip::iid), "CB1EE990BC4F40C7A0E01D1EE7551F55");
    EXPECT_EQ(words(Orvantide::IAudioPart::iid), "13B6111932394F0D89D6CF175084217E");
}

TEST(AudioInterfaces, ObjectsAnswerTheirFacesAndTheHostClassesMakeThem)
{
    auto clip = clipOf(4000);
    auto* clipFace = faceOf<Orvantide::IAudioClip>(static_cast<CmObject*>(clip.get()));
    ASSERT_EQ(clipFace, clip->getClipInterface());
    EXPECT_EQ(cmObjectOf(clipFace), clip.get()) << "the face is a part of the clip";
    auto event = IPtr<MAudioEvent>::adopt(new MAudioEvent(clip.get()));
    auto* eventFace = faceOf<Orvantide::IAudioEvent>(static_cast<CmObject*>(event.get()));
    ASSERT_EQ(eventFace, event->getEventInterface());
    EXPECT_EQ(eventFace->getAudioClip(), clipFace);
    auto part = IPtr<MAudioPartEvent>::adopt(new MAudioPartEvent);
    EXPECT_EQ(faceOf<Orvantide::IAudioPart>(static_cast<CmObject*>(part.get())),
              static_cast<Orvantide::IAudioPart*>(part.get()));

    runStartupFunctions();
    for (const uint8_t* iid :
         {Orvantide::IAudioClip::iid, Orvantide::IAudioEvent::iid, Orvantide::IAudioPart::iid}) {
        Orvantide::FUnknown* made = createHostClassObject(iid);
        ASSERT_NE(made, nullptr) << words(iid);
        void* again = nullptr;
        EXPECT_EQ(made->queryInterface(iid, &again), Orvantide::kResultOk) << words(iid);
        EXPECT_EQ(again, made) << words(iid);
        static_cast<Orvantide::FUnknown*>(again)->release();
        made->release();
    }
}

TEST(AudioInterfaces, TheClipFaceReadsAndSetsTheMusicalValues)
{
    auto clip = clipOf(8000);
    Orvantide::IAudioClip* face = clip->getClipInterface();
    EXPECT_EQ(face->getAudioStream(), static_cast<Orvantide::IAudioStream*>(clip->getCluster()));
    EXPECT_EQ(face->getTempo(), 0.0);
    face->setTempo(132.0);
    EXPECT_EQ(clip->getTempo(), 132.0);
    int32_t n = 0, d = 0;
    face->setSignature(3, 0);
    ASSERT_TRUE(face->getSignature(&n, &d));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(d, 4);
    EXPECT_TRUE(face->getSignature(nullptr, nullptr)) << "null out pointers are skipped";
    Orvantide::FUnknown* image = face->getAudioImage();
    EXPECT_EQ(image, static_cast<Orvantide::IAudioImage*>(clip->peekAudioImage()));

    // A replace needs an open project edit and an audio stream.
    auto memory = IPtr<AudioMemoryStream>::adopt(new AudioMemoryStream(1000.0, 16, 1, 1));
    auto edit = IPtr<PProjectEdit>::adopt(new PProjectEdit);
    Orvantide::FUnknown* editFace = static_cast<Orvantide::IProjectEdit2*>(edit.get());
    Orvantide::FUnknown* streamFace = static_cast<Orvantide::IAudioStream*>(memory.get());
    EXPECT_EQ(face->replaceRange(0, 10, 10, streamFace, nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(face->replaceRange(0, 10, 10, nullptr, editFace), Orvantide::kInvalidArgument);
    EXPECT_EQ(face->replaceRange(0, 10, 10, clip->getClipInterface(), editFace), Orvantide::kInvalidArgument);
    ASSERT_EQ(edit->setMode(PProjectEdit::kExecuteOnly), Orvantide::kResultOk);
    EXPECT_EQ(face->replaceRange(0, 10, 10, streamFace, editFace), Orvantide::kInvalidArgument)
        << "closed edit";
    EXPECT_FALSE(face->setAudioStream(nullptr));
    EXPECT_EQ(clip->getLength(), 8000);
}

TEST(AudioInterfaces, TheEventFaceChangesTheEventDirectly)
{
    auto track = IPtr<MListNode>::adopt(new MListNode("Track")); // seconds
    auto clip = clipOf(4000);
    auto event = IPtr<MAudioEvent>::adopt(new MAudioEvent);
    event->setStart(2.0);
    MAudioEvent* raw = event.get();
    ASSERT_TRUE(track->insert(event.take()));
    auto context = IPtr<MContext>::adopt(new MContext(nullptr, track.get()));
    Orvantide::FUnknown* frame = static_cast<CmObject*>(context.get());
    Orvantide::IAudioEvent* face = raw->getEventInterface();

    EXPECT_EQ(face->getAudioClip(), nullptr);
    EXPECT_EQ(face->setAudioClip(frame, static_cast<CmObject*>(track.get()), nullptr),
              Orvantide::kInvalidArgument)
        << "not a clip";
    ASSERT_EQ(face->setAudioClip(frame, clip->getClipInterface(), nullptr), Orvantide::kResultOk);
    EXPECT_EQ(raw->getClip(), clip.get());
    EXPECT_EQ(raw->getLength(), 4000.0) << "an empty event takes the clip's length";

    EXPECT_STREQ(face->getDescription(), "");
    ASSERT_EQ(face->setDescription(frame, "Take 2", nullptr), Orvantide::kResultOk);
    EXPECT_STREQ(face->getDescription(), "Take 2");
    ASSERT_EQ(face->setVolume(frame, 0.5f, nullptr), Orvantide::kResultOk);
    EXPECT_EQ(face->getVolume(), 0.5);
    EXPECT_EQ(face->setVolume(frame, std::nanf(""), nullptr), Orvantide::kInvalidArgument);
    EXPECT_EQ(face->getVolume(), 0.5);

    // Fades in seconds; the clip counts 1000 frames a second.
    EXPECT_EQ(face->setFadeInLength(nullptr, 0.5, nullptr), Orvantide::kInvalidArgument);
    ASSERT_EQ(face->setFadeInLength(frame, 0.25, nullptr), Orvantide::kResultOk);
    EXPECT_DOUBLE_EQ(raw->getFadeInLength(), 250.0);
    EXPECT_DOUBLE_EQ(face->getFadeInLength(frame), 0.25);
    EXPECT_EQ(face->getFadeInLength(nullptr), 0.0);
    ASSERT_EQ(face->setFadeOutLength(frame, 1.5, nullptr), Orvantide::kResultOk);
    EXPECT_NEAR(raw->getFadeOutLength(), 1500.0, 1e-6);
    EXPECT_NEAR(face->getFadeOutLength(frame), 1.5, 1e-9);
    EXPECT_EQ(face->setFadeOutLength(frame, 9.0, nullptr), Orvantide::kInvalidArgument)
        << "longer than the event";
    EXPECT_EQ(face->setFadeInLength(frame, -1.0, nullptr), Orvantide::kInvalidArgument);

    // Crossfades link both sides; only audio events are partners.
    auto later = IPtr<MAudioEvent>::adopt(new MAudioEvent(clip.get()));
    ASSERT_EQ(face->setCrossfade(frame, later->getEventInterface(), nullptr), Orvantide::kResultOk);
    EXPECT_EQ(face->getCrossfadeNext(), later->getEventInterface());
    EXPECT_EQ(later->getEventInterface()->getCrossfadePrevious(), face);
    EXPECT_EQ(face->setCrossfade(frame, face, nullptr), Orvantide::kInvalidArgument) << "not with itself";
    ASSERT_EQ(face->setCrossfade(frame, nullptr, nullptr), Orvantide::kResultOk);
    EXPECT_EQ(later->getCrossfadePrevious(), nullptr);
}

TEST(AudioInterfaces, AnOpenEditTakesTheChangesAsUndoableCommands)
{
    auto track = IPtr<MListNode>::adopt(new MListNode("Track"));
    auto clip = clipOf(4000);
    auto other = clipOf(2000);
    auto event = IPtr<MAudioEvent>::adopt(new MAudioEvent(clip.get()));
    event->setLength(4000.0);
    MAudioEvent* raw = event.get();
    ASSERT_TRUE(track->insert(event.take()));
    auto later = IPtr<MAudioEvent>::adopt(new MAudioEvent(clip.get()));
    auto context = IPtr<MContext>::adopt(new MContext(nullptr, track.get()));
    Orvantide::FUnknown* frame = static_cast<CmObject*>(context.get());
    auto edit = IPtr<PProjectEdit>::adopt(new PProjectEdit);
    Orvantide::FUnknown* open = static_cast<Orvantide::IProjectEdit2*>(edit.get());
    Orvantide::IAudioEvent* face = raw->getEventInterface();

    EXPECT_EQ(face->setVolume(nullptr, 0.5f, open), Orvantide::kInvalidArgument)
        << "a command needs a context";
    EXPECT_EQ(face->setAudioClip(frame, clip->getClipInterface(), open), Orvantide::kInvalidArgument)
        << "a clip change needs an edit context";
    EXPECT_EQ(face->setFadeInLength(frame, 9.0, open), Orvantide::kInvalidArgument) << "longer than the event";
    EXPECT_EQ(edit->getMacro(false), nullptr);

    // Collecting (mode 0): nothing changes until the edit ends.
    EXPECT_EQ(face->setVolume(frame, 0.5f, open), Orvantide::kResultOk);
    EXPECT_EQ(face->setDescription(frame, "x", open), Orvantide::kResultOk);
    EXPECT_EQ(raw->getVolume(), 1.0f);
    EXPECT_EQ(raw->getDescription(), nullptr);
    MMacroCommand* collected = edit->getMacro(false);
    ASSERT_NE(collected, nullptr);
    EXPECT_EQ(collected->count(), 2);
    collected->execute(); // what ending the edit performs
    EXPECT_EQ(raw->getVolume(), 0.5f);
    EXPECT_STREQ(raw->getDescription(), "x");

    // Running and collecting (mode 1): each change at once, and the collected step undoes them all.
    edit = IPtr<PProjectEdit>::adopt(new PProjectEdit);
    open = static_cast<Orvantide::IProjectEdit2*>(edit.get());
    ASSERT_EQ(edit->setMode(PProjectEdit::kExecuteAndCollect), Orvantide::kResultOk);
    EXPECT_EQ(face->setVolume(frame, 0.25f, open), Orvantide::kResultOk);
    EXPECT_EQ(face->setDescription(frame, nullptr, open), Orvantide::kResultOk);
    EXPECT_EQ(face->setFadeInLength(frame, 0.5, open), Orvantide::kResultOk);
    EXPECT_EQ(face->setFadeOutLength(frame, 1.0, open), Orvantide::kResultOk);
    EXPECT_EQ(face->setCrossfade(frame, later->getEventInterface(), open), Orvantide::kResultOk);
    EXPECT_EQ(face->setAudioClip(nullptr, other->getClipInterface(), open), Orvantide::kInvalidArgument);
    EXPECT_EQ(raw->getVolume(), 0.25f);
    EXPECT_EQ(raw->getDescription(), nullptr);
    EXPECT_DOUBLE_EQ(raw->getFadeInLength(), 500.0);
    EXPECT_NEAR(raw->getFadeOutLength(), 1000.0, 1e-6);
    EXPECT_EQ(raw->getCrossfadeNext(), later.get());
    MMacroCommand* macro = edit->getMacro(false);
    ASSERT_NE(macro, nullptr);
    macro->undo();
    EXPECT_EQ(raw->getVolume(), 0.5f);
    EXPECT_STREQ(raw->getDescription(), "x");
    EXPECT_EQ(raw->getFadeInLength(), 0.0);
    EXPECT_EQ(raw->getFadeOutLength(), 0.0);
    EXPECT_EQ(raw->getCrossfadeNext(), nullptr);
    EXPECT_EQ(later->getCrossfadePrevious(), nullptr);
    macro->redo();
    EXPECT_EQ(raw->getCrossfadeNext(), later.get());
    // Removing the crossfade through the edit; undone it comes back.
    EXPECT_EQ(face->setCrossfade(frame, nullptr, open), Orvantide::kResultOk);
    EXPECT_EQ(raw->getCrossfadeNext(), nullptr);
    EXPECT_EQ(later->getCrossfadePrevious(), nullptr);
}

TEST(PathToAudioFileFilter, TurnsPathsOfAudioFilesIntoClips)
{
    aftest::registerWave();
    // Clusters over paths make their files through the audio files' maker.
    struct Maker {
        AudioCluster::FileMaker before = AudioCluster::setFileMaker(&AudioFile::makeFile);
        ~Maker() { AudioCluster::setFileMaker(before); }
    } maker;
    aftest::ScratchFolder folder;
    const std::string wave = folder.file("loop.wav");
    ASSERT_TRUE(aftest::writeWave(wave, 16, 2, 48000.0, aftest::encode(aftest::signal(480, 2), 16)));
    PPathToAudioFileFilter filter;
    EXPECT_STREQ(filter.getSourceClass(), "FNPath");
    EXPECT_STREQ(filter.getTargetType(), "PAudioClip");
    auto path = aftest::pathOf(wave);
    EXPECT_TRUE(filter.accepts(path.get()));
    EXPECT_FALSE(filter.accepts(aftest::pathOf(folder.file("notes.txt")).get()));
    EXPECT_FALSE(filter.accepts(nullptr));
    auto clip = filter.convert(path.get());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->getLength(), 480);
    EXPECT_EQ(clip->getSampleRate(), 48000.0);
    auto clipAsSource = IPtr<PAudioClip>::adopt(new PAudioClip);
    EXPECT_FALSE(filter.convert(clipAsSource.get()));
    auto copy = IPtr<CmObject>::adopt(filter.clone());
    EXPECT_NE(castTo<PPathToAudioFileFilter>(copy.get()), nullptr);
}

} // namespace audiointerfaces_test
