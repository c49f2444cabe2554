// Column lists: numbering as columns come and go, the refusals of moving and hiding, the change
// markers dependents see, both archive forms (old archives included, hostile ones refused), the
// stored arrangement and the class records archives create columns by.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/cmbitset.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fmemorystream.h"
#include "ui/lists/ucolumnlist.h"

namespace columnlist_test {

using Orvantide::IPtr;

namespace {

// Records every notice with the markers set while it was delivered.
class MarkerSpy : public CmObject {
public:
    explicit MarkerSpy(UColumnList& list) : m_list(list) { list.addDependent(this); }
    ~MarkerSpy() override { m_list.removeDependent(this); }
    void update(CmObject* sender, int32_t message) override
    {
        if (sender == &m_list && message == 1)
            markers.push_back(m_list.getFlags() & 0x1c0u);
    }
    std::vector<uint32_t> markers;

private:
    UColumnList& m_list;
};

std::vector<int32_t> numbersInOrder(const UColumnList& list)
{
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < list.getCount(); ++i)
        numbers.push_back(list.getColumn(i)->number);
    return numbers;
}

std::vector<std::string> namesInOrder(const UColumnList& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.getCount(); ++i)
        names.push_back(list.getColumn(i)->name);
    return names;
}

// Columns "a", "b", "c" of width 100, 110, 120 in a list with every option on.
IPtr<UColumnList> threeColumns(int32_t options = 0x1f)
{
    auto list = IPtr<UColumnList>::adopt(new UColumnList(options));
    (void)list->addColumn(100, "a", 20);
    (void)list->addColumn(110, "b", 20);
    (void)list->addColumn(120, "c", 20);
    return list;
}

using Bytes = std::vector<uint8_t>;

Bytes archiveOf(CmObject* object)
{
    FMemoryStream stream;
    FObjectArchive archive(&stream, true);
    EXPECT_TRUE(archive.writeObject(object));
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

IPtr<CmObject> readArchive(const Bytes& bytes, int32_t* error = nullptr)
{
    Bytes copy = bytes;
    FMemoryStream stream;
    stream.constructOnMemory(copy.data(), static_cast<int32_t>(copy.size()));
    FObjectArchive archive(&stream, false);
    IPtr<CmObject> object = archive.readObject("UColumnList");
    if (error)
        *error = archive.getError();
    return object;
}

// Little-endian archive bytes built by hand, in the archive's record layout.
struct ArchiveBuilder {
    Bytes bytes;
    ArchiveBuilder& i32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    ArchiveBuilder& i16(int16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        return *this;
    }
    ArchiveBuilder& text(const char* t)
    {
        i32(static_cast<int32_t>(std::strlen(t) + 1));
        bytes.insert(bytes.end(), t, t + std::strlen(t) + 1);
        return *this;
    }
    ArchiveBuilder& record(int32_t tag, const char* className, int16_t version)
    {
        return i32(tag).text(className).i16(version);
    }
    ArchiveBuilder& append(const Bytes& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
};

// A list archive whose records carry version 0: each column's flags a 16-bit movable flag, the
// list's tail one int32 of flags. The second column refers back to the first one's class record.
Bytes oldListArchive(int32_t storedFlags)
{
    const Bytes head = ArchiveBuilder().record(-2, "CmObject", 0).record(-1, "UColumnList", 0).bytes;
    // The column record follows the list's size field, ownership mode and count.
    const int32_t columnRecordAt = static_cast<int32_t>(head.size()) + 4 + 2 + 4;
    ArchiveBuilder body;
    body.i16(1).i32(2);
    const Bytes first = ArchiveBuilder().i32(80).i32(30).text("Name").i32(0).i16(1).bytes;
    const Bytes second = ArchiveBuilder().i32(60).i32(30).text("Size").i32(1).i16(0).bytes;
    body.record(-1, "UColumn", 0).i32(static_cast<int32_t>(first.size())).append(first);
    body.i32(static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(columnRecordAt)));
    body.i32(static_cast<int32_t>(second.size())).append(second);
    body.i32(storedFlags);
    return ArchiveBuilder().append(head).i32(static_cast<int32_t>(body.bytes.size())).append(body.bytes).bytes;
}

} // namespace

// --- numbering and geometry

TEST(ColumnNumbering, FollowsAddingInsertingAndRemoving)
{
    auto list = threeColumns();
    EXPECT_EQ(numbersInOrder(*list), (std::vector<int32_t>{0, 1, 2}));

    ASSERT_NE(list->insertColumnFirst(50, "first"), nullptr);
    EXPECT_EQ(namesInOrder(*list), (std::vector<std::string>{"first", "a", "b", "c"}));
    EXPECT_EQ(numbersInOrder(*list), (std::vector<int32_t>{0, 1, 2, 3}));

    UColumn* inserted = list->insertColumn(2, 70, "mid");
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->number, 2);
    EXPECT_EQ(namesInOrder(*list), (std::vector<std::string>{"first", "a", "mid", "b", "c"}));
    EXPECT_EQ(numbersInOrder(*list), (std::vector<int32_t>{0, 1, 2, 3, 4}));

    // Removing "a" (number 1) lowers every number above it.
    EXPECT_TRUE(list->removeVisibleColumn(1));
    EXPECT_EQ(namesInOrder(*list), (std::vector<std::string>{"first", "mid", "b", "c"}));
    EXPECT_EQ(numbersInOrder(*list), (std::vector<int32_t>{0, 1, 2, 3}));

    EXPECT_FALSE(list->removeVisibleColumn(4));
    EXPECT_FALSE(list->removeVisibleColumn(-1));
    EXPECT_EQ(list->insertColumn(9, 70, "far"), nullptr);
    EXPECT_EQ(list->insertColumnFirst(0, "zero"), nullptr);
    EXPECT_EQ(list->addColumn(-1, nullptr), nullptr);
    EXPECT_EQ(list->getCount(), 4);
}

TEST(ColumnGeometry, ExtentsCountOnlyVisibleColumns)
{
    auto list = threeColumns();
    ASSERT_TRUE(list->setColumnVisible(1, false));
    int32_t left = -1;
    int32_t right = -1;
    ASSERT_TRUE(list->getColumnExtent(2, left, right));
    EXPECT_EQ(left, 100);
    EXPECT_EQ(right, 220);
    ASSERT_TRUE(list->getColumnExtentById(0, left, right));
    EXPECT_EQ(right, 100);
    EXPECT_FALSE(list->getColumnExtent(3, left, right));
    EXPECT_EQ(list->getTotalWidth(), 220);
    EXPECT_EQ(list->getColumnIdAt(150), 2);
    EXPECT_EQ(list->getVisibleIndex(1), -1);
    EXPECT_EQ(list->findColumnByName("c"), list->getColumn(2));
    EXPECT_EQ(list->findColumnByName("x"), nullptr);
}

TEST(ColumnWidths, RefuseBelowTheMinimumAndRaiseToANewOne)
{
    auto list = threeColumns();
    MarkerSpy spy(*list);
    EXPECT_FALSE(list->setColumnWidth(0, 19));
    EXPECT_FALSE(list->setColumnWidth(7, 50));
    EXPECT_TRUE(spy.markers.empty());
    EXPECT_TRUE(list->setColumnWidth(0, 20));
    EXPECT_TRUE(list->setMinimumWidth(1, 150));
    EXPECT_EQ(list->findColumn(1)->width, 150);
    EXPECT_EQ(spy.markers.size(), 2u);
}

// --- moving

TEST(ColumnMoves, AreRefusedAcrossImmovableColumns)
{
    auto list = threeColumns();
    (void)list->addColumn(130, "d", 20);
    list->getColumn(2)->flags &= ~UColumn::kMovable;
    struct Case {
        int32_t from;
        int32_t to;
        const char* why;
    } refused[] = {
        {1, 1, "same place"}, {7, 0, "no column at from"}, {2, 0, "the column itself is fixed"},
        {0, 3, "a fixed column lies between"}, {3, 1, "a fixed column lies between, moving left"},
        {0, 9, "no place at to"},
    };
    MarkerSpy spy(*list);
    for (const Case& c : refused)
        EXPECT_FALSE(list->moveColumn(c.from, c.to)) << c.why;
    EXPECT_TRUE(spy.markers.empty());
    EXPECT_EQ(namesInOrder(*list), (std::vector<std::string>{"a", "b", "c", "d"}));

    EXPECT_TRUE(list->moveColumn(1, 0));
    EXPECT_EQ(namesInOrder(*list), (std::vector<std::string>{"b", "a", "c", "d"}));
    EXPECT_EQ(spy.markers.size(), 1u);

    auto single = IPtr<UColumnList>::adopt(new UColumnList(0x1f));
    (void)single->addColumn(50, "only");
    EXPECT_FALSE(single->moveColumn(0, 0));
}

// --- visibility and the markers

TEST(ColumnVisibility, HidingTheSortingColumnResetsSortingAndMarksTheNotice)
{
    auto list = threeColumns();
    list->setSortingColumn(2);
    MarkerSpy spy(*list);
    ASSERT_TRUE(list->setColumnVisible(2, false));
    EXPECT_EQ(list->getSortingColumn(), 0);
    ASSERT_TRUE(list->setColumnVisible(2, true));
    EXPECT_EQ(list->getSortingColumn(), 0) << "showing it again does not sort by it";
    EXPECT_FALSE(list->setColumnVisible(2, true)) << "nothing changes";
    EXPECT_EQ(spy.markers, (std::vector<uint32_t>{0x140, 0x100}));
    EXPECT_EQ(list->getFlags() & 0x1c0u, 0u) << "markers only last for the notice";
}

TEST(ColumnVisibility, ColumnsThatCannotBeHiddenStay)
{
    auto list = threeColumns(0x0f);   // no hideable default
    MarkerSpy spy(*list);
    EXPECT_FALSE(list->setColumnVisible(1, false));
    EXPECT_TRUE(list->findColumn(1)->isVisible());

    CmBitSet none;
    EXPECT_TRUE(list->setVisibleSet(none));
    EXPECT_EQ(list->getVisibleCount(), 3);
    EXPECT_TRUE(spy.markers.empty());
}

TEST(ColumnVisibility, VisibleSetsRoundTripWithOneNotice)
{
    auto list = threeColumns();
    list->setSortingColumn(1);
    CmBitSet set;
    ASSERT_TRUE(list->getVisibleSet(set));
    EXPECT_TRUE(set.test(0) && set.test(1) && set.test(2));
    (void)set.set(1, false);
    (void)set.set(2, false);
    MarkerSpy spy(*list);
    ASSERT_TRUE(list->setVisibleSet(set));
    EXPECT_EQ(list->getVisibleCount(), 1);
    EXPECT_EQ(spy.markers, (std::vector<uint32_t>{0x140}));
    EXPECT_EQ(list->getSortingColumn(), 0);

    UColumnList empty;
    EXPECT_FALSE(empty.getVisibleSet(set));
}

// --- archives

TEST(ColumnArchive, BinaryFormRoundTrips)
{
    auto list = threeColumns(0x1b);
    list->getColumn(1)->flags = UColumn::kVisible | UColumn::kFixedWidth | UColumn::kUntranslated;
    list->getColumn(2)->tip = "not stored in this form";
    list->setSortingColumn(2);
    list->setDescending(true);
    IPtr<CmObject> read = readArchive(archiveOf(list.get()));
    auto* copy = castTo<UColumnList>(read.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const UColumn* a = list->getColumn(i);
        const UColumn* b = copy->getColumn(i);
        EXPECT_EQ(b->width, a->width);
        EXPECT_EQ(b->minWidth, a->minWidth);
        EXPECT_EQ(b->name, a->name);
        EXPECT_EQ(b->number, a->number);
        EXPECT_EQ(b->flags, a->flags);
        EXPECT_EQ(b->title, a->name);
    }
    EXPECT_EQ(copy->getSortingColumn(), 2);
    EXPECT_EQ(copy->getFlags(), 0x1bu | 0x20u | 0x4u) << "reading sets the translate flag";
}

TEST(ColumnArchive, OldArchivesGiveTheMovableFlagAndFlagsFromOneWord)
{
    IPtr<CmObject> read = readArchive(oldListArchive(0x7000b));
    auto* list = castTo<UColumnList>(read.get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCount(), 2);
    EXPECT_EQ(list->getFlags(), 0xbu | 0x4u);
    EXPECT_EQ(list->getSortingColumn(), 0);
    // A column made by name starts with 0x13; the old form changes only the movable bit.
    EXPECT_EQ(list->getColumn(0)->flags, 0x13u);
    EXPECT_EQ(list->getColumn(1)->flags, 0x12u);
    EXPECT_EQ(list->getColumn(1)->name, "Size");
    EXPECT_EQ(list->getColumn(1)->width, 60);
}

TEST(ColumnArchive, HugeCountsAndTruncationsAreRefused)
{
    auto list = threeColumns();
    const Bytes good = archiveOf(list.get());
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const Bytes part(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(readArchive(part), nullptr) << "cut at " << cut;
    }
    // The count field follows the class records, the size field and the ownership mode.
    Bytes hostile = good;
    const char name[] = "UColumnList";
    auto at = std::search(hostile.begin(), hostile.end(), name, name + sizeof(name));
    ASSERT_NE(at, hostile.end());
    const size_t countAt = static_cast<size_t>(at - hostile.begin()) + sizeof(name) + 2 + 4 + 2;
    for (int32_t count : {0x7fffffff, -1, 100000}) {
        for (int i = 0; i < 4; ++i)
            hostile[countAt + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i));
        int32_t error = 0;
        EXPECT_EQ(readArchive(hostile, &error), nullptr) << count;
        EXPECT_NE(error, 0) << count;
    }
}

TEST(ColumnArchive, AttributeFormRoundTripsAndDefaultsMissingWidths)
{
    auto list = threeColumns(0x0b);
    list->getColumn(0)->tip = "Tip";
    list->setSortingColumn(1);
    FAttributes attributes;
    ASSERT_TRUE(list->storeAttributes(attributes));
    UColumnList copy;
    ASSERT_TRUE(copy.restoreAttributes(attributes));
    EXPECT_EQ(namesInOrder(copy), namesInOrder(*list));
    EXPECT_EQ(copy.getColumn(0)->tip, "Tip");
    EXPECT_EQ(copy.getColumn(2)->width, 120);
    EXPECT_EQ(copy.getFlags(), 0x0bu);
    EXPECT_EQ(copy.getSortingColumn(), 1);

    UColumn bare;
    FAttributes nothing;
    ASSERT_TRUE(bare.restoreAttributes(nothing));
    EXPECT_EQ(bare.width, 100);
    EXPECT_EQ(bare.minWidth, 50);
}

// --- the stored arrangement

TEST(ColumnSetup, StoredOrderComesFirstAndTheRestFollows)
{
    auto list = threeColumns();
    auto setup = IPtr<FAttributes>::adopt(new FAttributes);
    for (int32_t number : {2, 0}) {
        auto entry = IPtr<FAttributes>::adopt(new FAttributes);
        (void)entry->setInt64("number", number);
        (void)entry->setInt64("width", 55 + number);
        (void)entry->setInt64("visible", number == 2 ? 0 : 1);
        (void)setup->addToSubList("columns", std::move(entry));
    }
    ASSERT_TRUE(list->applySetup(setup.get()));
    EXPECT_EQ(numbersInOrder(*list), (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(list->findColumn(2)->width, 57);
    EXPECT_FALSE(list->findColumn(2)->isVisible());
    EXPECT_EQ(list->findColumn(1)->width, 110);
}

TEST(ColumnSetup, RoundTripsThroughItsStoredForm)
{
    auto list = threeColumns();
    ASSERT_TRUE(list->moveColumn(2, 0));
    ASSERT_TRUE(list->setColumnWidth(1, 33));
    ASSERT_TRUE(list->setColumnVisible(0, false));
    auto fresh = threeColumns();
    ASSERT_TRUE(fresh->applySetup(list->makeSetup().get()));
    EXPECT_EQ(numbersInOrder(*fresh), numbersInOrder(*list));
    EXPECT_EQ(fresh->findColumn(1)->width, 33);
    EXPECT_FALSE(fresh->findColumn(0)->isVisible());
}

TEST(ColumnSetup, HostileEntriesAreSkippedAndEachColumnTakenOnce)
{
    auto list = threeColumns();
    auto setup = IPtr<FAttributes>::adopt(new FAttributes);
    auto add = [&setup](std::initializer_list<std::pair<const char*, int64_t>> values) {
        auto entry = IPtr<FAttributes>::adopt(new FAttributes);
        for (const auto& [name, value] : values)
            (void)entry->setInt64(name, value);
        (void)setup->addToSubList("columns", std::move(entry));
    };
    add({{"number", 1}, {"width", 0}});                 // width 0: kept as it was
    add({{"number", 1}, {"width", 77}});                // named twice: taken once
    add({{"number", 99}, {"width", 10}});               // no such column
    add({{"width", 10}});                               // no number
    add({{"number", 2}, {"width", -5}});                // negative width
    add({{"number", 0}, {"width", 0x7fffffffLL}});      // no width a user dragged
    (void)setup->addToSubList("columns", IPtr<CmObject>::adopt(new CmString("not an entry")));
    ASSERT_TRUE(list->applySetup(setup.get()));
    EXPECT_EQ(numbersInOrder(*list), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(list->findColumn(1)->width, 110);
    EXPECT_EQ(list->findColumn(2)->width, 120);
    EXPECT_EQ(list->findColumn(0)->width, 100);
    EXPECT_EQ(list->getTotalWidth(), 330);

    // Missing or of another class: nothing changes.
    MarkerSpy spy(*list);
    EXPECT_FALSE(list->applySetup(nullptr));
    auto text = IPtr<CmString>::adopt(new CmString("setup"));
    EXPECT_FALSE(list->applySetup(text.get()));
    EXPECT_TRUE(spy.markers.empty());
    EXPECT_EQ(numbersInOrder(*list), (std::vector<int32_t>{1, 2, 0}));
}

// --- class records

TEST(ColumnClassRecords, CreateColumnsAndListsByName)
{
    const struct {
        const char* name;
        const char* parent;
        uint16_t version;
    } records[] = {{"UColumn", "CmObject", 1}, {"UColumnList", "CmObject", 1}, {"UColumnView", "UView", 0}};
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        const CmClassInfo* record = CmClassDictionary::registry().findClass(r.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->getClassVersion(), r.version);
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getName(), r.parent);
        EXPECT_NE(record->getCreator(), nullptr);
    }
    IPtr<CmObject> column = CmClassDictionary::registry().createObject("UColumn");
    auto* c = castTo<UColumn>(column.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->width, 0);
    EXPECT_EQ(c->flags, 0x13u);
    IPtr<CmObject> list = CmClassDictionary::registry().createObject("UColumnList");
    ASSERT_NE(castTo<UColumnList>(list.get()), nullptr);
    EXPECT_EQ(castTo<UColumnList>(list.get())->getFlags(), 3u);
}

} // namespace columnlist_test
