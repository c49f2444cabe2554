// Converters: which object and file filters the registry picks, conversions through data packages,
// the plain-text filter's stream form, and exports that fail.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/filter/uconverter.h"
#include "files/path/fnpath.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/udatapackage.h"

// Small registered classes: a source with a subclass, a target with a subclass, a path stand-in.
class DndFilterSource : public CmObject {
    CM_DECLARE_CLASS(DndFilterSource, CmObject)
public:
    static inline int live = 0;
    DndFilterSource() { ++live; }
    DndFilterSource(const DndFilterSource&) : CmObject() { ++live; }
    ~DndFilterSource() override { --live; }
};
class DndFilterSourceChild : public DndFilterSource {
    CM_DECLARE_CLASS(DndFilterSourceChild, DndFilterSource)
};
class DndFilterTarget : public CmObject {
    CM_DECLARE_CLASS(DndFilterTarget, CmObject)
public:
    int made = 0;
};
class DndFilterTargetChild : public DndFilterTarget {
    CM_DECLARE_CLASS(DndFilterTargetChild, DndFilterTarget)
};
CM_REGISTER_CLASS(DndFilterSource, 0)
CM_REGISTER_CLASS(DndFilterSourceChild, 0)
CM_REGISTER_CLASS(DndFilterTarget, 0)
CM_REGISTER_CLASS(DndFilterTargetChild, 0)

namespace objectfilters_test {

// Converts DndFilterSource into a new object of its target class, tagged with the filter's number;
// `fail` makes it answer nothing, `refuse` makes it decline in accepts.
class TaggingFilter : public UObjectFilter {
public:
    TaggingFilter(const char* target, int tag) : UObjectFilter("DndFilterSource", target), m_tag(tag) {}
    bool accepts(const CmObject*) const override { return !refuse; }
    Orvantide::IPtr<CmObject> convert(CmObject*) override
    {
        ++calls;
        if (fail)
            return {};
        auto made = Orvantide::IPtr<DndFilterTarget>::adopt(
            cmClassNameEquals(getTargetType(), "DndFilterTargetChild") ? new DndFilterTargetChild : new DndFilterTarget);
        made->made = m_tag;
        return made;
    }
    bool fail = false;
    bool refuse = false;
    int calls = 0;

private:
    int m_tag;
};

template <class T, class... Args>
Orvantide::IPtr<T> make(Args&&... args)
{
    return Orvantide::IPtr<T>::adopt(new T(std::forward<Args>(args)...));
}

int tagOf(const Orvantide::IPtr<CmObject>& object)
{
    return object && object->isA("DndFilterTarget") ? static_cast<DndFilterTarget*>(object.get())->made : -1;
}

TEST(ObjectFilters, ConvertPicksFiltersByExactSourceAndRegisteredTargetType)
{
    UConverter converter;
    auto unregistered = make<TaggingFilter>("NoSuchClassAnywhere", 1);
    auto child = make<TaggingFilter>("DndFilterTargetChild", 2);
    auto plain = make<TaggingFilter>("DndFilterTarget", 3);
    ASSERT_TRUE(converter.addObjectFilter(unregistered.get()));
    ASSERT_TRUE(converter.addObjectFilter(child.get()));
    ASSERT_TRUE(converter.addObjectFilter(plain.get()));
    EXPECT_FALSE(converter.addObjectFilter(plain.get())) << "listed twice";

    auto source = make<DndFilterSource>();
    auto derived = make<DndFilterSourceChild>();
    struct Case { CmObject* object; const char* type; int tag; };
    const Case cases[] = {
        {source.get(), "DndFilterTarget", 2},        // a target subclass serves; the unregistered one is skipped
        {source.get(), "DndFilterTargetChild", 2},
        {source.get(), "CmObject", 2},
        {source.get(), "CmString", -1},              // no filter makes one
        {derived.get(), "DndFilterTarget", -1},      // the source class must be exact
        {nullptr, "DndFilterTarget", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tagOf(converter.convert(c.object, c.type)), c.tag) << c.type;
        EXPECT_EQ(converter.canConvert(c.object, c.type), c.tag != -1) << c.type;
    }
    EXPECT_EQ(unregistered->calls, 0);

    child->refuse = true;   // accepts decides too
    EXPECT_EQ(tagOf(converter.convert(source.get(), "DndFilterTarget")), 3);
    EXPECT_EQ(converter.findObjectFilter(source.get(), "DndFilterTarget"), plain.get());
}

TEST(ObjectFilters, ConvertTriesTheNextFilterAfterANullResult)
{
    UConverter converter;
    auto first = make<TaggingFilter>("DndFilterTarget", 1);
    auto second = make<TaggingFilter>("DndFilterTarget", 2);
    (void)converter.addObjectFilter(first.get());
    (void)converter.addObjectFilter(second.get());
    first->fail = true;
    auto source = make<DndFilterSource>();
    EXPECT_EQ(tagOf(converter.convert(source.get(), "DndFilterTarget")), 2);
    EXPECT_EQ(first->calls, 1);
    second->fail = true;
    EXPECT_FALSE(converter.convert(source.get(), "DndFilterTarget"));
}

TEST(ObjectFilters, TextFilterWritesATerminatedTextAndReadsItBack)
{
    UConverter converter;
    const char* texts[] = {"", "one line", "two\nlines \xE9\xFC", "tab\tand\r\nreturn"};
    for (const char* text : texts) {
        auto string = make<CmString>(text);
        auto stream = make<FMemoryStream>();
        stream->setFileType(UTextFilter::textFileType());
        ASSERT_TRUE(converter.canWriteObject(string.get(), &UTextFilter::textFileType()));
        ASSERT_TRUE(converter.writeObject(string.get(), *stream)) << text;
        const size_t length = std::strlen(text);
        ASSERT_EQ(stream->getSize(), static_cast<int64_t>(length + 1)) << text;
        EXPECT_EQ(stream->getData()[length], 0) << "ends with a zero byte";

        stream->rewind();
        auto back = converter.readObject(*stream, "CmString");
        ASSERT_TRUE(back) << text;
        EXPECT_STREQ(static_cast<CmString*>(back.get())->getText() ? static_cast<CmString*>(back.get())->getText() : "", text);
    }
}

TEST(ObjectFilters, TextFilterStopsAtTheFirstZeroByteOfALongStream)
{
    UConverter converter;
    std::string bytes(1000, 'a');
    bytes[700] = 0;   // past several 255-byte rounds
    auto stream = make<FMemoryStream>();
    stream->setFileType(UTextFilter::textFileType());
    ASSERT_EQ(stream->write(bytes.data(), static_cast<int64_t>(bytes.size())), 1000);
    stream->rewind();
    auto back = converter.readObject(*stream, "CmString");
    ASSERT_TRUE(back);
    EXPECT_EQ(static_cast<CmString*>(back.get())->length(), 700);
}

TEST(ObjectFilters, ReadObjectWithoutAFilterReleasesTheNewObject)
{
    UConverter converter;
    auto stream = make<FMemoryStream>();
    stream->setFileType(UTextFilter::textFileType());
    const int before = DndFilterSource::live;
    EXPECT_FALSE(converter.readObject(*stream, "DndFilterSource"));
    EXPECT_FALSE(converter.readObject(*stream, "NoSuchClassAnywhere"));
    EXPECT_EQ(DndFilterSource::live, before);
}

TEST(ObjectFilters, FileFilterLookupsFollowClassAndType)
{
    UConverter converter;
    const FFileType midi("MIDI File", "Midi", "mid", "mid", "audio/midi", nullptr);
    auto writer = make<UFileFilter>(nullptr, "DndFilterSource", midi);
    ASSERT_TRUE(converter.addFileFilter(writer.get()));
    auto source = make<DndFilterSource>();
    const FFileType& text = UTextFilter::textFileType();

    EXPECT_EQ(converter.findFileFilterByClass("DndFilterSource", nullptr), writer.get());
    EXPECT_EQ(converter.findFileFilterByClass("DndFilterSource", &text), nullptr);
    EXPECT_EQ(converter.findFileFilterByClass(nullptr, &midi), writer.get());
    EXPECT_EQ(converter.findFileFilterByClass(nullptr, nullptr), nullptr);
    EXPECT_EQ(converter.findFileFilterForObject(source.get(), &midi), writer.get());
    EXPECT_EQ(converter.findFileFilterForObject(nullptr, &text), converter.fileFilters().front());
    // The base filter handles the class but can neither read nor write.
    EXPECT_FALSE(converter.canWriteObject(source.get(), &midi));
    EXPECT_FALSE(converter.canTransferObject(true, source.get(), midi));
    EXPECT_TRUE(converter.typesFor(source.get()).empty());

    auto string = make<CmString>("x");
    auto second = make<UTextFilter>();
    (void)converter.addFileFilter(second.get());
    const auto types = converter.typesFor(string.get());
    ASSERT_EQ(types.size(), 1u) << "each type once";
    EXPECT_TRUE(types[0].isSameType(text));
}

TEST(ObjectFilters, TheConverterServesDataPackagesAndTheClipboard)
{
    auto package = make<UDataPackage>();
    auto source = make<DndFilterSource>();
    ASSERT_TRUE(package->add(source.get()));
    EXPECT_FALSE(package->canGet(0, "DndFilterTarget")) << "no converter yet";
    {
        UConverter converter;
        EXPECT_EQ(getObjectExporter(), &converter);
        auto filter = make<TaggingFilter>("DndFilterTarget", 7);
        (void)converter.addObjectFilter(filter.get());
        EXPECT_TRUE(package->canGet(0, "DndFilterSource"));
        EXPECT_TRUE(package->canGet(0, "DndFilterTarget"));
        EXPECT_FALSE(package->canGet(1, nullptr));
        EXPECT_EQ(package->getAs(0, "DndFilterSource").get(), source.get());
        EXPECT_EQ(tagOf(package->getAs(0, "DndFilterTarget")), 7);

        auto copy = Orvantide::IPtr<UDataPackage>::adopt(static_cast<UDataPackage*>(package->clone()));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getAt(0, nullptr), source.get()) << "a copy holds the same objects";
        package->clear();
        EXPECT_EQ(copy->count(), 1);
    }
    EXPECT_EQ(getObjectExporter(), nullptr) << "the converter leaves with its installation";
}

TEST(ObjectFilters, ConvertPathsReplacesOnlyConvertiblePaths)
{
    class PathToTarget : public UObjectFilter {
    public:
        PathToTarget() : UObjectFilter("FNPath", "DndFilterTarget") {}
        bool accepts(const CmObject* object) const override { return std::strstr(static_cast<const FNPath*>(object)->getSystemText().c_str(), ".mid") != nullptr; }
        Orvantide::IPtr<CmObject> convert(CmObject*) override { return make<DndFilterTarget>(); }
    };
    UConverter converter;
    auto filter = make<PathToTarget>();
    (void)converter.addObjectFilter(filter.get());
    auto package = make<UDataPackage>();
    auto song = make<FNPath>("/tmp/song.mid", FPath::kFile);
    auto other = make<FNPath>("/tmp/notes.txt", FPath::kFile);
    auto text = make<CmString>("a.mid");
    (void)package->add(song.get());
    (void)package->add(other.get());
    (void)package->add(text.get());
    package->convertPaths();
    ASSERT_EQ(package->count(), 3);
    EXPECT_TRUE(package->getAt(0, "DndFilterTarget"));
    EXPECT_EQ(package->getAt(1, nullptr), other.get());
    EXPECT_EQ(package->getAt(2, nullptr), text.get());
}

class RecordingAlerts : public IAlertHandler {
public:
    RecordingAlerts() { setAlertHandler(this); }
    ~RecordingAlerts() override { setAlertHandler(nullptr); }
    void runWarningAlert(const char* message) override { warnings.emplace_back(message); }
    void showMessageBox(const char*, const char*, Icon) override {}
    int32_t runQuestionAlert(const char*, const char* const*, int32_t) override { return -1; }
    std::vector<std::string> warnings;
};

// Writes a few bytes, then fails (or throws) as asked.
class FailingFilter : public UFileFilter {
public:
    enum class Mode { Succeed, Fail, Throw };
    explicit FailingFilter(Mode mode) : UFileFilter(nullptr, "CmString", UTextFilter::textFileType()), m_mode(mode) {}
    bool canWrite() const override { return true; }
    bool write(CmObject*) override
    {
        (void)m_context->write("partial", 7);
        if (m_mode == Mode::Throw)
            throw std::runtime_error("disk on fire");
        return m_mode == Mode::Succeed;
    }

private:
    Mode m_mode;
};

TEST(ObjectFilters, AFailedExportDeletesTheFileAndWarns)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("dnd-export-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    RecordingAlerts alerts;
    auto string = make<CmString>("x");
    struct Case { FailingFilter::Mode mode; bool written; };
    const Case cases[] = {{FailingFilter::Mode::Succeed, true}, {FailingFilter::Mode::Fail, false}, {FailingFilter::Mode::Throw, false}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = (folder / ("out" + std::to_string(n++) + ".txt")).string();
        FNPath file(path.c_str(), FPath::kFile);
        auto filter = make<FailingFilter>(c.mode);
        alerts.warnings.clear();
        EXPECT_EQ(filter->exportToFile(string.get(), &file), c.written);
        EXPECT_EQ(fs::exists(path), c.written) << path;
        ASSERT_EQ(alerts.warnings.size(), c.written ? 0u : 1u);
        if (!c.written) {
            EXPECT_EQ(alerts.warnings[0], "Could not export " + path);
        }
    }
    // Without a file and without a selector nothing is asked and nothing written.
    auto filter = make<FailingFilter>(FailingFilter::Mode::Succeed);
    EXPECT_FALSE(filter->exportToFile(string.get(), nullptr));
    auto base = make<UFileFilter>(nullptr, "CmString", UTextFilter::textFileType());
    FNPath file((folder / "never.txt").string().c_str(), FPath::kFile);
    EXPECT_FALSE(base->exportToFile(string.get(), &file)) << "a filter that cannot write exports nothing";
    EXPECT_FALSE(fs::exists(folder / "never.txt"));
    fs::remove_all(folder);
}

} // namespace objectfilters_test
