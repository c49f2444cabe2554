// The signature track: bar arithmetic against a bar-by-bar walker, snapping, the shifting of later
// signatures on insert, remove and change (also through the project's history), alignment, both
// stored forms with their refusals, and signatures that give no bar refused everywhere.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fuid.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/clock.h"
#include "project/gaction.h"
#include "project/gactionprocessor.h"
#include "project/maccessor.h"
#include "project/mmacrocommand.h"
#include "project/mroot.h"
#include "project/msignaturecommand.h"
#include "project/msignaturemap.h"
#include "project/msignaturetrackevent.h"
#include "project/msignaturetracknode.h"
#include "project/mtimesignatureevent.h"

namespace signaturetrack_test {
namespace {

using Orvantide::IPtr;
using TrackPtr = IPtr<MSignatureTrackEvent>;

constexpr int64_t kMs = 1'000'000;

TrackPtr makeTrack(int16_t numerator = 4, int16_t denominator = 4)
{
    return TrackPtr::adopt(new MSignatureTrackEvent(numerator, denominator));
}

struct Signature {
    int64_t position;
    int16_t numerator;
    int16_t denominator;
};

std::vector<Signature> signaturesOf(MSignatureTrackEvent& track)
{
    std::vector<Signature> out;
    const auto accessor = track.getSignatureNode()->newAccessor(MLockMode::kRead);
    for (int32_t i = 0; i < accessor->count(); ++i)
        if (auto* event = castTo<MTimeSignatureEvent>(accessor->getAt(i)))
            out.push_back({event->getPosition(), event->getNumerator(), event->getDenominator()});
    return out;
}

std::vector<int64_t> positionsOf(MSignatureTrackEvent& track)
{
    std::vector<int64_t> out;
    for (const Signature& s : signaturesOf(track))
        out.push_back(s.position);
    return out;
}

// Signatures appended as stored, nothing moved (as a file would give them).
TrackPtr storedTrack(const std::vector<Signature>& signatures)
{
    auto track = TrackPtr::adopt(new MSignatureTrackEvent);
    MSignatureTrackNode* node = track->getSignatureNode();
    const auto accessor = node->newAccessor(MLockMode::kWrite);
    for (const Signature& s : signatures)
        EXPECT_TRUE(node->appendStored(new MTimeSignatureEvent(s.position, s.numerator, s.denominator)));
    return track;
}

std::string bytesOf(FMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
}

// Where a bar-by-bar walk from 0 puts a whole-tick position, for signatures on bar lines.
struct Walked {
    int64_t bar = 0;
    int64_t barStart = 0;
    int32_t beat = 0;
    int64_t tick = 0;
};

Walked walkTo(const std::vector<Signature>& signatures, int64_t position)
{
    Walked at;
    size_t governing = 0;
    for (;;) {
        while (governing + 1 < signatures.size() && signatures[governing + 1].position <= at.barStart)
            ++governing;
        const Signature& s = signatures[governing];
        const int64_t beat = s.denominator == 0 ? 1920 : 1920 / s.denominator;
        const int64_t bar = s.denominator == 0 ? 1920 : s.numerator * beat;
        if (position < at.barStart + bar) {
            at.beat = static_cast<int32_t>((position - at.barStart) / beat);
            at.tick = (position - at.barStart) % beat;
            return at;
        }
        at.barStart += bar;
        ++at.bar;
    }
}

// A project root whose history runs on a clock of its own.
struct Project {
    Project() : root(IPtr<MRoot>::adopt(new MRoot("Project")))
    {
        root->getActionProcessor().setClock(&clock);
        track = static_cast<MSignatureTrackEvent*>(root->getSignatureTrack());
    }
    GActionProcessor& history() { return root->getActionProcessor(); }

    platform::ManualClock clock{1000 * kMs};
    IPtr<MRoot> root;
    MSignatureTrackEvent* track = nullptr;
};

} // namespace

TEST(SignatureTrackBars, ThePositionsOfOneAndTwoSignatures)
{
    struct Case {
        std::vector<Signature> signatures;
        double ticks;
        int64_t bar;
        int32_t beat;
        double tick;
        int64_t barStart;
        int64_t nextBarStart;
    };
    const std::vector<Signature> fourFour = {{0, 4, 4}};
    const std::vector<Signature> threeAt7680 = {{0, 4, 4}, {7680, 3, 4}};
    const Case cases[] = {
        {fourFour, 0, 0, 0, 0, 0, 1920},
        {fourFour, 1920, 1, 0, 0, 1920, 3840},
        {fourFour, 2400, 1, 1, 0, 1920, 3840},
        {fourFour, 2410.25, 1, 1, 10.25, 1920, 3840},
        {fourFour, -100, -1, 3, 380, -1920, 0},
        {fourFour, 1919.99999999, 1, 0, 0, 1920, 3840},
        {threeAt7680, 7680, 4, 0, 0, 7680, 9120},
        {threeAt7680, 9120, 5, 0, 0, 9120, 10560},
        {threeAt7680, 7000, 3, 2, 280, 5760, 7680},
        {{{0, 6, 8}}, 1500, 1, 0, 60, 1440, 2880},
        {{{0, 5, 16}}, 1250, 2, 0, 50, 1200, 1800},
        {{{0, 3, 3}}, 2000, 1, 0, 80, 1920, 3840},
        // Denominator 0: the bar and its single beat are 1920 ticks.
        {{{0, 7, 0}}, 4000, 2, 0, 160, 3840, 5760},
    };
    for (const Case& c : cases) {
        auto track = storedTrack(c.signatures);
        Orvantide::BarPosition at;
        ASSERT_TRUE(track->getBarPosition(c.ticks, &at)) << c.ticks;
        EXPECT_EQ(at.bar, c.bar) << c.ticks;
        EXPECT_EQ(at.beat, c.beat) << c.ticks;
        EXPECT_NEAR(at.tick, c.tick, 1e-6) << c.ticks;
        EXPECT_EQ(at.barStart, c.barStart) << c.ticks;
        EXPECT_EQ(at.nextBarStart, c.nextBarStart) << c.ticks;
        if (c.ticks >= 0) {
            EXPECT_DOUBLE_EQ(track->barsToTicks(at.bar, at.beat, at.tick), c.ticks) << c.ticks;
        }
    }
    auto two = storedTrack(threeAt7680);
    EXPECT_DOUBLE_EQ(two->barsToTicks(5, 2, 0), 10080);
    MTimeSignatureEvent* governing = nullptr;
    Orvantide::BarPosition at;
    ASSERT_TRUE(two->findBarPosition(8000, &at, &governing));
    ASSERT_NE(governing, nullptr);
    EXPECT_EQ(governing->getPosition(), 7680);
    EXPECT_EQ(at.nextSignaturePosition, MSignatureMap::kNoNextSignature);

    auto empty = TrackPtr::adopt(new MSignatureTrackEvent);
    EXPECT_FALSE(empty->getBarPosition(0, &at));
    EXPECT_EQ(empty->barsToTicks(3, 0, 0), static_cast<double>(MSignatureMap::kNoNextSignature));
}

TEST(SignatureTrackBars, AWalkBarByBarAgreesOnRandomMaps)
{
    std::mt19937 random(2417);
    const int16_t denominators[] = {0, 1, 2, 4, 8, 16, 3, 32};
    for (int map = 0; map < 8; ++map) {
        // Each signature on a bar line of the one before, as the track keeps them.
        std::vector<Signature> signatures{{0, static_cast<int16_t>(1 + random() % 7), denominators[random() % 8]}};
        for (int i = 0; i < 12; ++i) {
            const Signature& last = signatures.back();
            const int64_t bar = MSignatureMap::barLength(last.numerator, last.denominator);
            signatures.push_back({last.position + bar * static_cast<int64_t>(1 + random() % 5),
                                  static_cast<int16_t>(1 + random() % 13), denominators[random() % 8]});
        }
        auto track = makeTrack(signatures[0].numerator, signatures[0].denominator);
        for (size_t i = 1; i < signatures.size(); ++i)
            track->setSignatureAt(signatures[i].position, signatures[i].numerator, signatures[i].denominator);
        ASSERT_EQ(positionsOf(*track).size(), signatures.size());
        const int64_t end = signatures.back().position + 20000;
        for (int probe = 0; probe < 300; ++probe) {
            const int64_t position = static_cast<int64_t>(random() % static_cast<uint32_t>(end));
            const double fraction = (random() % 1000) / 1000.0;
            const Walked walked = walkTo(signatures, position);
            Orvantide::BarPosition at;
            ASSERT_TRUE(track->getBarPosition(static_cast<double>(position) + fraction, &at));
            EXPECT_EQ(at.bar, walked.bar) << map << " " << position;
            EXPECT_EQ(at.barStart, walked.barStart) << map << " " << position;
            EXPECT_EQ(at.beat, walked.beat) << map << " " << position;
            EXPECT_NEAR(at.tick, static_cast<double>(walked.tick) + fraction, 1e-6) << map << " " << position;
            EXPECT_NEAR(track->barsToTicks(walked.bar, walked.beat, static_cast<double>(walked.tick) + fraction),
                        static_cast<double>(position) + fraction, 1e-6)
                << map << " " << position;
        }
    }
}

TEST(SignatureTrackBars, SnapModes)
{
    struct Case {
        int64_t position;
        int32_t mode;
        int32_t threshold;
        int64_t snapped;
    };
    const Case cases[] = {
        {1000, 0, 0, 1920}, {960, 0, 0, 0},       {1000, 1, 0, 0},      {1000, 2, 0, 1920},
        {1000, 2, 1000, 0}, {1000, 7, 0, 0},      {-5, 0, 0, 0},        {7680, 0, 0, 7680},
        {8000, 0, 0, 7680}, {8400, 0, 0, 7680},   {8401, 0, 0, 9120},   {3840, 2, 10, 3840},
    };
    // 4/4, then 6/8 (bars of 1440) from 7680 on.
    auto track = storedTrack({{0, 4, 4}, {7680, 6, 8}});
    for (const Case& c : cases)
        EXPECT_EQ(track->snapToBar(c.position, c.mode, c.threshold), c.snapped)
            << c.position << " mode " << c.mode;
}

TEST(SignatureTrackEdits, InsertingAndRemovingASignatureKeepsLaterOnesAtTheirBars)
{
    auto track = makeTrack();
    track->setSignatureAt(15360, 2, 4);
    track->setSignatureAt(3840, 3, 4);
    EXPECT_EQ(positionsOf(*track), (std::vector<int64_t>{0, 3840, 12480}));
    Orvantide::BarPosition at;
    ASSERT_TRUE(track->getBarPosition(12480, &at));
    EXPECT_EQ(at.bar, 8);

    {
        const auto accessor = track->getSignatureNode()->newAccessor(MLockMode::kWrite);
        MEvent* inserted = accessor->getAt(1);
        ASSERT_TRUE(accessor->remove(inserted));
        inserted->releaseReference();
    }
    EXPECT_EQ(positionsOf(*track), (std::vector<int64_t>{0, 15360}));
    ASSERT_TRUE(track->getBarPosition(15360, &at));
    EXPECT_EQ(at.bar, 8);

    // A change moves them too: 4/4 to 3/4 at 0 puts 15360 (bar 8) at 11520.
    track->setSignatureAt(0, 3, 4);
    EXPECT_EQ(positionsOf(*track), (std::vector<int64_t>{0, 11520}));
    EXPECT_EQ(track->getSignatureNode()->getCount(), 2);
}

TEST(SignatureTrackEdits, InAProjectEachEditIsOneUndoStep)
{
    Project project;
    MSignatureTrackEvent& track = *project.track;
    ASSERT_EQ(track.getProjectRoot(), project.root.get());
    track.setSignatureAt(15360, 2, 4);
    project.clock.advance(1000 * kMs);
    track.setSignatureAt(3840, 3, 4);
    EXPECT_EQ(project.history().countUndo(), 2);
    EXPECT_STREQ(project.history().topUndo()->getDescription().getText(), "Add Signature");
    EXPECT_EQ(positionsOf(track), (std::vector<int64_t>{0, 3840, 12480}));
    project.history().undo();
    EXPECT_EQ(positionsOf(track), (std::vector<int64_t>{0, 15360}));
    project.history().redo();
    EXPECT_EQ(positionsOf(track), (std::vector<int64_t>{0, 3840, 12480}));

    project.clock.advance(1000 * kMs);
    track.setSignatureAt(3840, 5, 4);
    EXPECT_EQ(project.history().countUndo(), 3);
    EXPECT_STREQ(project.history().topUndo()->getDescription().getText(), "Modify Signature");
    // Six bars of 3/4 become six of 5/4.
    EXPECT_EQ(positionsOf(track), (std::vector<int64_t>{0, 3840, 3840 + 6 * 2400}));
    project.history().undo();
    EXPECT_EQ(positionsOf(track), (std::vector<int64_t>{0, 3840, 12480}));
    EXPECT_EQ(signaturesOf(track)[1].numerator, 3);

    // Signatures that give no bar add no step and change nothing.
    for (const auto& [n, d] : std::vector<std::pair<int, int>>{{0, 4}, {-3, 4}, {4, -1}, {4, 1921}, {70000, 4}}) {
        track.setSignatureAt(3840, n, d);
        track.setSignatureAt(1920, n, d);
    }
    EXPECT_EQ(project.history().countUndo(), 2);
    EXPECT_EQ(positionsOf(track), (std::vector<int64_t>{0, 3840, 12480}));
}

TEST(SignatureTrackEdits, SignaturesThatGiveNoBarAreRefusedBySettersAndCommands)
{
    struct Case {
        int n;
        int d;
        bool valid;
    };
    const Case cases[] = {{1, 0, true},    {4, 1920, true},  {32767, 1, true}, {0, 4, false},
                          {-1, 4, false},  {4, -4, false},   {4, 1921, false}, {0, 0, false}};
    for (const Case& c : cases) {
        MTimeSignatureEvent event(0, 3, 4);
        EXPECT_EQ(event.setSignature(static_cast<int16_t>(c.n), static_cast<int16_t>(c.d)), c.valid) << c.n << "/" << c.d;
        EXPECT_EQ(event.getNumerator(), c.valid ? c.n : 3);
        Orvantide::ISignatureObject& face = event;
        EXPECT_EQ(face.setSignature(nullptr, static_cast<int16_t>(c.n), static_cast<int16_t>(c.d), nullptr),
                  c.valid ? Orvantide::kResultOk : Orvantide::kInvalidArgument);
        EXPECT_EQ(MSignatureMap::isValidSignature(c.n, c.d), c.valid);

        auto track = makeTrack();
        auto* first = castTo<MTimeSignatureEvent>(track->getNode()->getAt(0));
        MTimeSignatureCommand command(first, track->getNode(), static_cast<int16_t>(c.n), static_cast<int16_t>(c.d));
        command.executeWithoutHistory();
        EXPECT_EQ(command.hasFlag(MCommand::kUndoable), c.valid);
        EXPECT_EQ(first->getNumerator(), c.valid ? c.n : 4);
        EXPECT_EQ(track->addDefaultSignature(static_cast<int16_t>(c.n), static_cast<int16_t>(c.d)), c.valid);
    }
}

TEST(SignatureTrackEdits, AlignmentPutsEverySignatureOnABarLine)
{
    const std::vector<Signature> stored = {{0, 4, 4}, {2000, 3, 4}, {2000, 2, 4}, {5000, 5, 8}};
    // Directly, then as commands in a macro that undoes them all.
    for (const bool withMacro : {false, true}) {
        auto track = storedTrack(stored);
        auto macro = IPtr<MMacroCommand>::adopt(new MMacroCommand);
        EXPECT_TRUE(track->alignSignatureEvents(withMacro ? macro.get() : nullptr));
        // 2000 back to 1920, the 2/4 there too; then it goes, so the 5/8 keeps its bar (three bars of
        // 3/4 in place of 2/4: 6440), and is 200 past a bar line of 3/4: 6240.
        EXPECT_EQ(positionsOf(*track), (std::vector<int64_t>{0, 1920, 6240})) << withMacro;
        EXPECT_EQ(signaturesOf(*track)[1].numerator, 3);
        EXPECT_FALSE(track->alignSignatureEvents(nullptr)) << "nothing left to align";
        if (withMacro) {
            EXPECT_EQ(macro->count(), 4);
            macro->undo();
            std::vector<int64_t> positions = positionsOf(*track);
            EXPECT_EQ(positions, (std::vector<int64_t>{0, 2000, 2000, 5000}));
        }
    }
    auto empty = TrackPtr::adopt(new MSignatureTrackEvent);
    EXPECT_TRUE(empty->alignSignatureEvents(nullptr));
}

TEST(SignatureTrackArchives, BothFormsRoundTrip)
{
    auto track = makeTrack(6, 8);
    track->setSignatureAt(2880, 7, 16);
    track->setSignatureAt(2880 + 840 * 3, 2, 0);
    auto* second = castTo<MTimeSignatureEvent>(track->getNode()->getAt(1));
    second->setSubdivision({2, 3, 2, 0x8001});
    track->attributes().setInt64(MEvent::fourCC('T', 'e', 's', 't'), 42);
    const std::vector<int64_t> positions = positionsOf(*track);

    auto check = [&](MSignatureTrackEvent& back, const char* form) {
        EXPECT_EQ(positionsOf(back), positions) << form;
        const auto a = signaturesOf(*track);
        const auto b = signaturesOf(back);
        ASSERT_EQ(a.size(), b.size()) << form;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(b[i].numerator, a[i].numerator) << form;
            EXPECT_EQ(b[i].denominator, a[i].denominator) << form;
        }
        auto* event = castTo<MTimeSignatureEvent>(back.getNode()->getAt(1));
        EXPECT_EQ(event->getSubdivision(), second->getSubdivision()) << form;
        EXPECT_EQ(castTo<MTimeSignatureEvent>(back.getNode()->getAt(0))->getFlags() & 0x18, 0x18) << form;
        EXPECT_EQ(event->getFlags() & 0x18, 0) << form;
        int64_t value = 0;
        ASSERT_NE(back.getAttributes(), nullptr) << form;
        EXPECT_TRUE(back.getAttributes()->getInt64(MEvent::fourCC('T', 'e', 's', 't'), value)) << form;
        EXPECT_EQ(value, 42) << form;
        Orvantide::BarPosition a1, b1;
        ASSERT_TRUE(track->getBarPosition(9999, &a1));
        ASSERT_TRUE(back.getBarPosition(9999, &b1));
        EXPECT_EQ(a1.bar, b1.bar) << form;
    };

    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(track.get()));
    }
    stream.rewind();
    {
        FObjectArchive reader(&stream, false);
        auto back = castTo<MSignatureTrackEvent>(reader.readObject(MSignatureTrackEvent::kClassName));
        ASSERT_TRUE(back);
        check(*back, "binary");
        FMemoryStream again;
        {
            FObjectArchive writer(&again, true);
            ASSERT_TRUE(writer.writeObject(back.get()));
        }
        EXPECT_EQ(bytesOf(again), bytesOf(stream)) << "saved again";
    }

    FAttributes attributes;
    ASSERT_TRUE(track->storeAttributes(attributes));
    EXPECT_EQ(attributes.getListCount("SignatureEvent"), 3);
    auto restored = TrackPtr::adopt(new MSignatureTrackEvent);
    ASSERT_TRUE(restored->restoreAttributes(attributes));
    check(*restored, "attributes");

    // The event's own form leaves zero subdivision values out.
    FAttributes plain;
    MTimeSignatureEvent event(1920, 3, 4);
    ASSERT_TRUE(event.storeAttributes(plain));
    EXPECT_FALSE(plain.contains("SubNumerator1"));
    EXPECT_FALSE(plain.contains("Flags"));
    EXPECT_EQ(plain.getInt64Value("Position"), 1920);

    // No signatures at all read as 4/4 at 0.
    FAttributes none;
    ASSERT_TRUE(restored->restoreAttributes(none));
    ASSERT_EQ(signaturesOf(*restored).size(), 1u);
    EXPECT_EQ(signaturesOf(*restored)[0].numerator, 4);
}

TEST(SignatureTrackArchives, ReadersRefuseBadSignaturesAndCountsAndKeepTheTrack)
{
    struct Case {
        const char* what;
        int32_t count;
        std::vector<Signature> signatures;
    };
    const Case cases[] = {
        {"count past the stream", 3, {{0, 4, 4}}},
        {"huge count", 100000000, {{0, 4, 4}}},
        {"numerator 0", 2, {{0, 4, 4}, {1920, 0, 4}}},
        {"negative numerator", 1, {{0, -3, 4}}},
        {"negative denominator", 1, {{0, 3, -4}}},
        {"denominator above 1920", 1, {{0, 3, 1921}}},
    };
    for (const Case& c : cases) {
        FMemoryStream stream;
        ASSERT_TRUE(stream.writeInt32(c.count));
        for (const Signature& s : c.signatures) {
            ASSERT_TRUE(stream.writeInt32(static_cast<int32_t>(s.position)));
            ASSERT_TRUE(stream.writeInt16(s.numerator));
            ASSERT_TRUE(stream.writeInt16(s.denominator));
        }
        stream.rewind();
        FObjectArchive reader(&stream, false);
        auto track = makeTrack(3, 4);
        EXPECT_FALSE(track->readObject(reader)) << c.what;
        EXPECT_NE(reader.getError(), FObjectArchiveBase::kNoError) << c.what;
        ASSERT_EQ(signaturesOf(*track).size(), 1u) << c.what;
        EXPECT_EQ(signaturesOf(*track)[0].numerator, 3) << c.what;
    }

    // Attribute entries that give no bar.
    for (const auto& [n, d] : std::vector<std::pair<int64_t, int64_t>>{{0, 4}, {4, -1}, {4, 1921}, {70000, 4}}) {
        FAttributes stored;
        stored.setInt64("Numerator", n);
        stored.setInt64("Denominator", d);
        MTimeSignatureEvent event(960, 3, 4);
        EXPECT_FALSE(event.restoreAttributes(stored)) << n << "/" << d;
        EXPECT_EQ(event.getNumerator(), 3);
        EXPECT_EQ(event.getPosition(), 960);
    }

    // Every cut of a good form is refused.
    auto good = makeTrack();
    good->setSignatureAt(3840, 3, 4);
    FMemoryStream whole;
    {
        FObjectArchive writer(&whole, true);
        ASSERT_TRUE(writer.writeObject(good.get()));
    }
    const std::string bytes = bytesOf(whole);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        FMemoryStream stream;
        ASSERT_EQ(stream.write(bytes.data(), static_cast<int64_t>(cut)), static_cast<int64_t>(cut));
        stream.rewind();
        FObjectArchive reader(&stream, false);
        EXPECT_FALSE(castTo<MSignatureTrackEvent>(reader.readObject(MSignatureTrackEvent::kClassName))) << cut;
    }
}

TEST(SignatureTrackRegistration, OlderNameAndSignatureObjectHostClass)
{
    runStartupFunctions();
    auto* made = createHostClassObject(FUID(Orvantide::ISignatureObject::iid).data());
    ASSERT_NE(made, nullptr);
    auto object = IPtr<Orvantide::ISignatureObject>::adopt(static_cast<Orvantide::ISignatureObject*>(made));
    EXPECT_EQ(object->getNumerator(), 0);
    EXPECT_EQ(object->getDenominator(), 0);

    auto older = CmClassDictionary::instance()->createObject("TSignatureTrack");
    ASSERT_NE(castTo<MSignatureTrackEvent>(older.get()), nullptr);

    // The project's root holds a signature track of 4/4.
    Project project;
    ASSERT_NE(project.track, nullptr);
    EXPECT_EQ(signaturesOf(*project.track).size(), 1u);
    EXPECT_EQ(project.track->getProjectRoot(), project.root.get());
}

} // namespace signaturetrack_test
