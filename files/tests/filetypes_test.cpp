#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/path/ffiletyperegistry.h"
#include "files/path/fnpath.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/stream/ffiletype.h"
#include "foundation/stream/fmemorystream.h"
#include "platform/tests/tempfolder.h"

#include <fstream>

namespace filetypes_test {

namespace {

// The registry is program-wide: the records of these tests are registered once, in this order.
const FFileType s_aiff("AIFF File", "AIFF", "aif", "aiff", "audio/aiff", "audio/x-aiff");
const FFileType s_aifc("AIFC File", "AIFC", "aif", "aifc", "audio/x-aifc", nullptr);
const FFileType s_wave("Wave File", "WAVE", "wav", "wav", "audio/wav", "audio/x-wav");
const FFileType s_midi("MIDI file", "Midi", "MID", "mid", "audio/x-midi", nullptr);
const FFileType s_riff("Riff Test", "RIFF", "rifftest", "rifftest", nullptr, nullptr);

int s_detectorCalls = 0;

const FFileType* detectRiff(const uint8_t* bytes, int32_t count)
{
    ++s_detectorCalls;
    return count >= 4 && std::memcmp(bytes, "RIFF", 4) == 0 ? &s_riff : nullptr;
}

const FFileType* detectNothing(const uint8_t*, int32_t)
{
    ++s_detectorCalls;
    return nullptr;
}

struct Registration {
    Registration()
    {
        for (const FFileType* type : {&s_aiff, &s_aifc, &s_wave, &s_midi, &s_riff})
            registerFileType(type);
        registerFileTypeDetector(detectNothing);
        registerFileTypeDetector(detectRiff);
    }
};
const Registration s_registration;

} // namespace

TEST(FileType, ConstructorLowerCasesKeysAndPacksMacTypes)
{
    EXPECT_STREQ(s_midi.getDosExtension(), "mid");
    EXPECT_STREQ(s_midi.getDescription(), "MIDI file");
    EXPECT_EQ(s_aiff.getMacType(), 0x41494646u);
    EXPECT_EQ(FFileType("Bitmap File", "BMP", "bmp", nullptr, nullptr, nullptr).getMacType(), 0x424D5000u);
    FFileType type;
    type.setDosExtension("TrackPreset");
    type.setMimeTypes("Text/XML", nullptr);
    EXPECT_STREQ(type.getDosExtension(), "trackpreset");
    EXPECT_STREQ(type.getMimeType(), "text/xml");
    EXPECT_EQ(type.getAltMimeType(), nullptr);
}

TEST(FileType, SameTypeByAnyPairOfKeys)
{
    const FFileType broadcast("Broadcast Wave File", nullptr, "wav", nullptr, nullptr, nullptr);
    const FFileType xwav(nullptr, nullptr, nullptr, nullptr, "audio/x-wav", nullptr);
    const FFileType named("Wave File", "WAVE", nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(s_wave.isSameType(broadcast));
    EXPECT_TRUE(xwav.isSameType(s_wave)); // its MIME type is the other's alternative one
    EXPECT_FALSE(named.isSameType(s_wave)); // description and Mac type never decide
    const FFileType onlyName("X", nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(onlyName.isSameType(onlyName));
    EXPECT_FALSE(onlyName.isKnown());
    EXPECT_TRUE(named.isKnown());
    EXPECT_TRUE(s_wave.isEqual(&broadcast));
}

TEST(FileType, ComponentRecordCutsAndTerminates)
{
    FFileType type(std::string(70, 'd').c_str(), "WAVE", "longextension", nullptr, "audio/wav", nullptr);
    FFileType::ComponentRecord record;
    std::memset(&record, 0x7F, sizeof(record));
    type.toComponentRecord(record);
    EXPECT_EQ(record.macType, 0x57415645u);
    EXPECT_EQ(std::strlen(record.description), 63u);
    EXPECT_STREQ(record.dosExtension, "longext");
    std::memcpy(record.dosExtension, "ABCDEFGH", 8); // no terminator inside the field
    FFileType back;
    back.fromComponentRecord(record);
    EXPECT_STREQ(back.getDosExtension(), "abcdefgh");
    EXPECT_EQ(back.getMimeType(), nullptr);
    EXPECT_EQ(back.getUnixExtension(), nullptr);
    EXPECT_EQ(std::strlen(back.getDescription()), 63u);
}

TEST(FileType, BinaryAndAttributeForms)
{
    FMemoryStream stream;
    {
        FObjectArchive writer(&stream, true);
        EXPECT_TRUE(const_cast<FFileType&>(s_aiff).writeObject(writer));
    }
    const int64_t size = stream.getSize();
    stream.rewind();
    {
        FObjectArchive reader(&stream, false);
        FFileType back;
        ASSERT_TRUE(back.readObject(reader));
        EXPECT_EQ(back.getMacType(), s_aiff.getMacType());
        EXPECT_STREQ(back.getUnixExtension(), "aiff");
        EXPECT_STREQ(back.getDescription(), "AIFF File");
        EXPECT_EQ(back.getMimeType(), nullptr); // not stored
    }
    for (int64_t cut = 0; cut < size; ++cut) {
        FMemoryStream shortStream;
        ASSERT_EQ(shortStream.write(stream.getData(), cut), cut);
        shortStream.rewind();
        FObjectArchive reader(&shortStream, false);
        FFileType back(nullptr, nullptr, "keep", nullptr, nullptr, nullptr);
        EXPECT_FALSE(back.readObject(reader)) << cut;
        EXPECT_STREQ(back.getDosExtension(), "keep") << cut;
    }

    FAttributes attributes;
    ASSERT_TRUE(const_cast<FFileType&>(s_aiff).storeAttributes(attributes));
    EXPECT_EQ(attributes.getInt64Value("MacType"), 0x41494646);
    FString text;
    EXPECT_FALSE(attributes.getString("Mime", text));
    FFileType partial("Old", nullptr, "old", "old", "x/old", nullptr);
    FAttributes onlyDos;
    onlyDos.setText("DosType", "WAV");
    ASSERT_TRUE(partial.restoreAttributes(onlyDos));
    EXPECT_STREQ(partial.getDosExtension(), "wav");
    EXPECT_STREQ(partial.getUnixExtension(), "old");
    EXPECT_STREQ(partial.getDescription(), "Old");
}

TEST(FileTypeRegistry, FindsByAnyKeyInRegistrationOrder)
{
    struct Case {
        const char* text;
        const FFileType* expected;
    };
    const Case cases[] = {
        {"AIF", &s_aiff},      // both AIFF and AIFC have it; AIFF came first
        {"aifc", &s_aifc},     // Unix extension
        {"audio/x-wav", &s_wave},
        {"MID", &s_midi},
        {"nothing", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findFileType(c.text), c.expected) << c.text;
    EXPECT_EQ(findFileType(nullptr), nullptr);
}

TEST(FileTypeRegistry, DetectsFromTheFirstBytes)
{
    FMemoryStream empty;
    s_detectorCalls = 0;
    EXPECT_EQ(detectFileType(empty), nullptr);
    EXPECT_EQ(s_detectorCalls, 0);

    FMemoryStream riff;
    ASSERT_EQ(riff.write("RIFF\0\0\0\0WAVE", 12), 12);
    riff.rewind();
    EXPECT_EQ(detectFileType(riff), &s_riff);
    EXPECT_EQ(s_detectorCalls, 2);

    FMemoryStream other;
    ASSERT_EQ(other.write("FORM", 4), 4);
    other.rewind();
    EXPECT_EQ(detectFileType(other), nullptr);
}

TEST(FileTypeRegistry, PathsDetermineTheirType)
{
    TempFolder temp;
    std::ofstream(temp.file("content")) << "RIFF....WAVE";
    std::ofstream(temp.file("plain.xyz")) << "text";

    FNPath byExtension((temp.path() + "/Take.WAV").c_str(), FPath::kFile);
    EXPECT_STREQ(byExtension.getFileType().getDescription(), "Wave File");

    FNPath byContent(temp.file("content").c_str(), FPath::kFile);
    EXPECT_EQ(byContent.getFileType().getMacType(), s_riff.getMacType());

    FNPath unknown(temp.file("plain.xyz").c_str(), FPath::kFile);
    const FFileType& type = unknown.getFileType();
    EXPECT_EQ(type.getDescription(), nullptr);
    EXPECT_STREQ(type.getDosExtension(), "xyz");

    FNPath missing(temp.file("none").c_str(), FPath::kFile);
    EXPECT_STREQ(missing.getFileType().getUnixExtension(), "???");

    FNPath folder(temp.path().c_str(), FPath::kFolder);
    EXPECT_STREQ(folder.getFileType().getDescription(), "Directory");
}

}  // namespace filetypes_test
