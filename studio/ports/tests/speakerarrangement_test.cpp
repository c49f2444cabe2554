#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/fmemorystream.h"
#include "studio/ports/aspeakerarrangement.h"

namespace speakerarrangement_test {

namespace {

using Types = std::vector<int32_t>;

ASpeakerArrangement arrangementOf(const Types& types)
{
    ASpeakerArrangement a;
    for (int32_t t : types)
        a.appendSpeaker(t);
    return a;
}

Orvantide::IPtr<CmObject> throughArchive(ASpeakerArrangement& arrangement)
{
    FMemoryStream bytes;
    {
        FObjectArchive writer(&bytes, true);
        EXPECT_TRUE(writer.writeObject(&arrangement));
    }
    bytes.seek(0, FEndianStream::kSeekSet);
    FObjectArchive reader(&bytes, false);
    return reader.readObject("ASpeakerArrangement");
}

} // namespace

TEST(SpeakerArrangements, EveryBuiltTypeIsRecognisedAndNamed)
{
    const char* const longNames[] = {"Mono",
                                     "Stereo",
                                     "Stereo (Ls Rs)",
                                     "Stereo (Lc Rc)",
                                     "Stereo (Sl Sr)",
                                     "Stereo (C Lfe)",
                                     "LRC",
                                     "LRS",
                                     "LRC+Lfe",
                                     "LRS+Lfe",
                                     "LRCS",
                                     "Quadro",
                                     "LRCS+Lfe",
                                     "Quadro+Lfe",
                                     "5.0",
                                     "5.1",
                                     "6.0 Cine",
                                     "6.0 Music",
                                     "6.1 Cine",
                                     "6.1 Music",
                                     "7.0 Cine",
                                     "7.0 Music",
                                     "7.1 Cine",
                                     "7.1 Music",
                                     "8.0 Cine",
                                     "8.0 Music",
                                     "8.1 Cine",
                                     "8.1 Music",
                                     "10.2"};
    for (int32_t type = 0; type <= ASpeakerArrangement::kLastBuiltType; ++type) {
        ASpeakerArrangement a(type);
        EXPECT_EQ(a.getArrangementType(), type);
        ASSERT_NE(a.getArrangementName(), nullptr) << type;
        EXPECT_STREQ(a.getArrangementName(), longNames[type]);
    }
    EXPECT_STREQ(ASpeakerArrangement::arrangementName(15, true), "L R C Lfe Ls Rs");
    EXPECT_STREQ(ASpeakerArrangement::arrangementName(31, false), "Cube");
    EXPECT_EQ(ASpeakerArrangement::arrangementName(29, false), nullptr);
    EXPECT_EQ(ASpeakerArrangement::arrangementName(32, false), nullptr);
    EXPECT_EQ(ASpeakerArrangement(29).getSpeakerCount(), 0);
    EXPECT_EQ(ASpeakerArrangement(-1).getSpeakerCount(), 0);
}

TEST(SpeakerArrangements, KeepChannelOrderAndPlaces)
{
    ASpeakerArrangement fiveOne;
    for (int32_t t : {6, 5, 4, 3, 2, 1})
        fiveOne.addSpeaker(t);
    EXPECT_EQ(fiveOne.types(), (Types{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(fiveOne.getArrangementType(), 15);

    ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);
    stereo.addSpeaker(0);
    EXPECT_EQ(stereo.types(), (Types{1, 2})) << "mono takes front left's place";

    struct Case {
        const char* what;
        Types speakers;
        int32_t type;
    };
    const Case cases[] = {
        {"front and rear centre", {3, 9}, -1},
        {"cube", {1, 2, 5, 6, 13, 15, 16, 18}, 31},
        {"five unnamed: -3 and -4 stand where centre and subbass do", {-1, -2, -3, -4, -5}, 12},
        {"eleven speakers", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(arrangementOf(c.speakers).getArrangementType(), c.type) << c.what;

    ASpeakerArrangement generic;
    generic.setGeneric(3);
    EXPECT_EQ(generic.types(), (Types{-1, -2, -3}));
    EXPECT_TRUE(generic.hasSpeaker(2)) << "-2 takes the place of 2";
    ASpeakerArrangement four;
    four.setForChannelCount(4);
    EXPECT_EQ(four.types(), (Types{-1, -2, -3, -4})) << "not Quadro";
    four.setForChannelCount(8);
    EXPECT_EQ(four.getArrangementType(), 22);

    fiveOne.moveSpeaker(6, 0);
    EXPECT_EQ(fiveOne.types(), (Types{6, 1, 2, 3, 4, 5}));
    fiveOne.moveSpeaker(6, 9);
    fiveOne.removeSpeaker(11);
    EXPECT_EQ(fiveOne.types(), (Types{6, 1, 2, 3, 4, 5})) << "out of range and absent change nothing";
    fiveOne.sortSpeakers();
    EXPECT_EQ(fiveOne.types(), (Types{1, 2, 3, 4, 5, 6}));
}

TEST(SpeakerArrangements, ConvertChannelMasksAndSets)
{
    ASpeakerArrangement fiveOne(ASpeakerArrangement::k51);
    EXPECT_EQ(fiveOne.getChannelMask(), 0x3Fu);
    ASpeakerArrangement fromMask;
    fromMask.setFromChannelMask(0x3F);
    EXPECT_EQ(fromMask.getArrangementType(), 15);
    fromMask.setFromChannelMaskMono(0x80000);
    EXPECT_EQ(fromMask.types(), (Types{0}));
    fromMask.setFromChannelMaskMono(0x80000 | 0x4);
    EXPECT_EQ(fromMask.types(), (Types{0, 3}));
    EXPECT_EQ(ASpeakerProperty::channelMaskBit(-2), 0x2u);
    EXPECT_EQ(ASpeakerProperty::channelMaskBit(20), 0x7FFC0000u);
    EXPECT_EQ(ASpeakerProperty::nextType(0), 2);
    EXPECT_EQ(ASpeakerProperty::nextType(INT32_MAX), 0);
    EXPECT_EQ(ASpeakerProperty::nextType(-3), -4);

    ASpeakerArrangement quadro(11), lrc(6), result;
    result.setDifference(quadro, lrc);
    EXPECT_EQ(result.types(), (Types{5, 6}));
    result.setIntersection(quadro, lrc);
    EXPECT_EQ(result.types(), (Types{1, 2}));
    result.setUnion(quadro, lrc);
    EXPECT_EQ(result.types(), (Types{1, 2, 3, 5, 6}));
    EXPECT_TRUE(result.isSameAs(arrangementOf({6, 5, 3, 2, 1})));
    result.assign(lrc);
    EXPECT_EQ(result.types(), (Types{1, 2, 3}));
}

TEST(SpeakerArrangements, StoredFormsKeepOneOrTwoSpeakersAndTurnMoreIntoStereo)
{
    for (const auto& [type, back] : {std::pair{15, Types{1, 2}}, std::pair{1, Types{1, 2}},
                                     std::pair{3, Types{7, 8}}, std::pair{0, Types{0}}}) {
        ASpeakerArrangement a(type);
        auto read = throughArchive(a);
        ASSERT_NE(read.get(), nullptr) << type;
        EXPECT_EQ(static_cast<ASpeakerArrangement*>(read.get())->types(), back) << type;

        FAttributes attributes;
        ASSERT_TRUE(a.storeAttributes(attributes));
        ASpeakerArrangement restored(5);
        ASSERT_TRUE(restored.restoreAttributes(attributes));
        EXPECT_EQ(restored.types(), back) << type;
    }
}

TEST(SpeakerArrangements, RefuseArchivesCutShortOrClaimingMoreSpeakers)
{
    ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);
    FMemoryStream bytes;
    {
        FObjectArchive writer(&bytes, true);
        ASSERT_TRUE(writer.writeObject(&stereo));
    }
    const std::vector<uint8_t> good(bytes.getData(), bytes.getData() + bytes.getSize());
    // The count is the first word of the object's data, just before the two types.
    std::vector<uint8_t> claims = good;
    const size_t countAt = claims.size() - 12;
    const int32_t huge = 1000000;
    std::memcpy(claims.data() + countAt, &huge, 4);
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        for (const std::vector<uint8_t>* data : {&good, static_cast<const std::vector<uint8_t>*>(&claims)}) {
            if (data == &good && cut == good.size())
                continue;
            FMemoryStream input;
            ASSERT_EQ(input.write(data->data(), int64_t(cut)), int64_t(cut));
            input.seek(0, FEndianStream::kSeekSet);
            FObjectArchive reader(&input, false);
            auto read = reader.readObject("ASpeakerArrangement");
            EXPECT_EQ(read.get(), nullptr)
                << "cut at " << cut << (data == &claims ? ", claiming a million" : "");
        }
    }
}

}  // namespace speakerarrangement_test
