// The font table: faces sorted by name, exact and loose look-ups, the used list whose positions
// are font numbers, and the name list for font choosers; the faces the platform reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/graphics/ufontdesc.h"
#include "foundation/value/ustringlistvalue.h"
#include "ui/draw/ufonttable.h"

namespace views_fonttable_test {

// Counts the change notices a table sends.
class ChangeCounter : public CmObject {
public:
    void update(CmObject*, int32_t message) override { changes += message == 1 ? 1 : 0; }
    int32_t changes = 0;
};

std::vector<UFontDesc> someFaces()
{
    return {UFontDesc(2, "Times"), UFontDesc(1, "Courier"), UFontDesc(2, "Arial"),
            UFontDesc(2, "Arial Black")};
}

std::vector<std::string> namesOf(const UStringListValue& value)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < value.countItems(); ++i)
        names.emplace_back(value.getItemText(i));
    return names;
}

TEST(FontTable, FacesAreSortedAndFoundExactlyOrLoosely)
{
    UFontTable table(someFaces());
    ASSERT_EQ(table.countFaces(), 4);
    EXPECT_STREQ(table.getFace(0)->getFaceName(), "Arial");
    EXPECT_STREQ(table.getFace(3)->getFaceName(), "Times");
    EXPECT_EQ(table.getFace(4), nullptr);
    EXPECT_EQ(table.getFace(-1), nullptr);
    ASSERT_NE(table.getDefaultDesc(), nullptr);
    EXPECT_STREQ(table.getDefaultDesc()->getFaceName(), "Arial");

    EXPECT_EQ(table.indexOfFace("Arial"), 0);
    EXPECT_EQ(table.indexOfFace("arial"), -1);
    EXPECT_EQ(table.indexOfFace(""), -1);
    EXPECT_EQ(table.indexOfFace(nullptr), -1);
    EXPECT_EQ(table.findFace("arial"), table.getFace(0));
    EXPECT_EQ(table.findFace("ARIAL BLACK"), table.getFace(1));
    // No face has the whole text as its name: the first, in order, that the text holds.
    EXPECT_EQ(table.findFace("Times New Roman Bold"), table.getFace(3));
    EXPECT_EQ(table.findFace("Arial Narrow"), table.getFace(0));
    EXPECT_EQ(table.findFace("Helvetica"), nullptr);
    EXPECT_EQ(table.findFace(nullptr), nullptr);

    UFontTable noArial({UFontDesc(2, "Verdana")});
    EXPECT_EQ(noArial.getDefaultDesc(), nullptr);
    EXPECT_EQ(noArial.addToUsed(nullptr), -1);
    EXPECT_EQ(noArial.countUsed(), 0);
}

TEST(FontTable, AFaceKeepsItsNumberAndIsAnnouncedOnce)
{
    UFontTable table(someFaces());
    ChangeCounter counter;
    table.addDependent(&counter);
    const int16_t times = table.useFace("Times");
    EXPECT_EQ(times, 0);
    EXPECT_EQ(table.useFace("Times"), times);
    EXPECT_EQ(counter.changes, 1);
    UFont courier(1, "Courier", 12);
    EXPECT_EQ(table.useFont(&courier), 1);
    EXPECT_EQ(counter.changes, 2);
    EXPECT_TRUE(table.usedFontHasName(1, "Courier"));
    EXPECT_FALSE(table.usedFontHasName(1, "courier"));
    EXPECT_FALSE(table.usedFontHasName(2, "Courier"));
    EXPECT_EQ(table.getUsedFont(-1), nullptr);
    EXPECT_EQ(table.getUsedFont(2), nullptr);
    // The default description stands for a null font.
    EXPECT_EQ(table.addToUsed(nullptr), 2);
    EXPECT_TRUE(table.usedFontHasName(2, "Arial"));

    // A face the system lacks is numbered too, silently.
    const int16_t missing = table.useFace("Nowhere Sans");
    EXPECT_EQ(missing, 3);
    EXPECT_EQ(table.useFace("Nowhere Sans"), missing);
    EXPECT_EQ(counter.changes, 3);
    EXPECT_TRUE(table.usedFontHasName(missing, "Nowhere Sans"));

    UFont faceless;
    EXPECT_EQ(table.useFont(&faceless), 0);
    EXPECT_EQ(table.useFace(nullptr), 0);
    EXPECT_TRUE(table.clearUsed());
    EXPECT_EQ(table.countUsed(), 0);
    table.removeDependent(&counter);
}

TEST(FontTable, NameListsPutUsedSystemFacesFirst)
{
    UFontTable table(someFaces());
    (void)table.useFace("Times");
    UStringListValue one;
    EXPECT_TRUE(table.fillNameList(one, nullptr));
    EXPECT_EQ(namesOf(one), (std::vector<std::string>{"Times", "Arial", "Arial Black", "Courier", "Times"}));

    (void)table.useFace("Courier");
    (void)table.useFace("Nowhere Sans");
    UStringListValue two;
    EXPECT_TRUE(table.fillNameList(two, [](const UFont& font) { return font.getFaceName()[0] != 'A'; }));
    EXPECT_EQ(namesOf(two), (std::vector<std::string>{"Times", "Courier", "~-~", "Courier", "Times"}));
}

TEST(FontTable, TheProgramsTableHoldsThePlatformsFaces)
{
    UFontTable& table = UFontTable::get();
    EXPECT_EQ(&UFontTable::get(), &table);
    ASSERT_GT(table.countFaces(), 0);
    EXPECT_GE(table.indexOfFace("DejaVu Sans"), 0);
    for (int32_t i = 1; i < table.countFaces(); ++i)
        EXPECT_LT(table.getFace(i - 1)->compare(table.getFace(i)), 1) << i;
    // A font dialog's choice takes the table's own spelling of the face.
    ULogFont chosen;
    chosen.faceName = "dejavu sans";
    chosen.height = -15;
    UFont font;
    font.fromLogFont(chosen, &UFontTable::lookupFace);
    EXPECT_STREQ(font.getFaceName(), "DejaVu Sans");
    EXPECT_EQ(font.getSize(), 15);
    EXPECT_TRUE(UFontTable::deleteFontTable());
}

} // namespace views_fonttable_test
