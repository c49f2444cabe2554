#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/message/fdependencies.h"
#include "foundation/object/cmclassdictionary.h"
#include "foundation/object/cmobject.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/value/icontroller.h"
#include "foundation/value/uvalue.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/ucolumnview.h"
#include "ui/lists/umatrixvalue.h"
#include "ui/lists/umatrixview.h"
#include "ui/skin/uidescriptiontree.h"
#include "ui/skin/uiskinfactory.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/view/uscheme.h"

namespace viewbuilder_matrix_test {

using Orvantide::IPtr;

class MatrixController : public CmObject, public IController {
public:
    std::map<std::string, IPtr<UValue>> values;

    UValue* findValue(const char* name) override
    {
        auto found = values.find(name);
        return found == values.end() ? nullptr : found->second.get();
    }
    bool checkCondition(const char*) override { return false; }
    CmObject* findObject(const char*) override { return nullptr; }
    UView* adjustView(UView* view, UIDescriptionNode*) override { return view; }
    void viewCreated(UView*, UIDescriptionNode*) override {}
    void retain() override { addReference(); }
    void releaseController() override { release(); }
};

// Two columns by name; texts "r<row>", the check flag of odd rows.
class RowModel : public UMatrixCellModel {
public:
    int32_t getText(int32_t row, const char* column, std::string& text) override
    {
        if (std::string(column) != "name")
            return -1;
        text = "r" + std::to_string(row);
        return 0;
    }
    int32_t getFlag(int32_t row, const char*, bool& flag) override
    {
        flag = (row % 2) != 0;
        return 0;
    }
};

// Counts the change notices of what it watches.
class ChangeWatcher : public CmObject {
public:
    int notices = 0;
    void update(CmObject*, int32_t message) override
    {
        if (message == UValue::kMessageChanged)
            ++notices;
    }
};

const char* const kMatrixTemplate =
    "<template name='t' size='0,0,200,120'>"
    "<matrix name='m' size='0,0,180,100' style='title|vscroll'><property name='lineColor1' value='#112233'/>"
    "<columns name='cols' style='move'>"
    "<column name='name' title='Name' width='80' style='text|edit'/>"
    "<column name='on' title='On' width='20' style='checkmark'/>"
    "</columns></matrix></template>";

class ViewBuilderMatrix : public ::testing::Test {
protected:
    ViewBuilderMatrix() { UIViewBuilder::setDocument(nullptr); }
    ~ViewBuilderMatrix() override
    {
        UIViewBuilder::setDocument(nullptr);
        UScheme::setTemporaryScheme(savedScheme);
    }

    IPtr<UView> build(const std::string& templates)
    {
        const std::string text = "<skin><templates>" + templates + "</templates></skin>";
        document = IPtr<UIDescription>::adopt(new UIDescription);
        std::string error;
        SkinNodeFactories factories;
        EXPECT_TRUE(readDescriptionTree(text.data(), text.size(), *document->getRoot(), &error)) << error;
        UIViewBuilder::setDocument(document.get());
        return IPtr<UView>::adopt(UIViewBuilder::createViewFromTemplate("t", controller.get(), nullptr));
    }

    UScheme* savedScheme = UScheme::getTemporaryScheme();
    IPtr<MatrixController> controller = IPtr<MatrixController>::adopt(new MatrixController);
    IPtr<UIDescription> document;
};

TEST_F(ViewBuilderMatrix, TheElementMakesAMatrixViewOverTheValuesDefinition)
{
    auto value = IPtr<UMatrixValue>::adopt(new UMatrixValue);
    value->setRowCount(4);
    controller->values["m"] = IPtr<UValue>::share(value.get());
    auto view = build(kMatrixTemplate);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->countSubviews(), 1);
    auto* matrix = dynamic_cast<UMatrixView*>(view->subviews()[0]);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->getMatrixDef(), value->getMatrixDef());
    EXPECT_EQ(value->getMatrixDef()->getMatrixView(), matrix);
    ASSERT_NE(matrix->getColumnList(), nullptr);
    EXPECT_EQ(matrix->getColumnList()->getCount(), 2);
    EXPECT_EQ(matrix->getFrame().getWidth(), 180);
    auto* header = dynamic_cast<UColumnView*>(matrix->getHeaderView());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getSetupName(), "cols");

    UPlugMatrixDef* definition = value->getMatrixDef();
    ASSERT_EQ(definition->countColumns(), 2);
    EXPECT_EQ(definition->getColumn(0)->name, "name");
    EXPECT_EQ(definition->getColumn(0)->flags, 0x1u | UPlugColDef::kEditable);
    EXPECT_EQ(definition->getColumn(0)->width, 80);
    EXPECT_EQ(definition->getColumn(1)->flags, 0x8u);
    EXPECT_EQ(definition->findColumn("ON"), 1);
    EXPECT_EQ(definition->findColumn("off"), -1);
}

TEST_F(ViewBuilderMatrix, TheBoundValueFollowsTheView)
{
    auto value = IPtr<UMatrixValue>::adopt(new UMatrixValue);
    value->setRowCount(5);
    value->setModel(IPtr<RowModel>::adopt(new RowModel).get());
    controller->values["m"] = IPtr<UValue>::share(value.get());
    auto view = build(kMatrixTemplate);
    ASSERT_TRUE(view);
    auto* matrix = dynamic_cast<UMatrixView*>(view->subviews()[0]);
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(matrix->getRowCount(), 5);
    EXPECT_EQ(value->getMax(), 4);

    auto watcher = IPtr<ChangeWatcher>::adopt(new ChangeWatcher);
    value->addDependent(watcher.get());
    value->setValue(2);
    FDependencies::instance()->deliverDeferredChanges();
    EXPECT_GE(watcher->notices, 1);
    value->removeDependent(watcher.get());
    EXPECT_TRUE(matrix->isRowSelected(2));
    EXPECT_EQ(value->getSelectedRow(), 2);
    EXPECT_EQ(value->getValue(), 2);
    value->deselectRow(-1);
    EXPECT_EQ(value->getSelectedRow(), -1);

    value->setRowCount(7);
    EXPECT_EQ(matrix->getRowCount(), 7);
    EXPECT_STREQ(value->getMatrixDef()->getText(3, "name"), "r3");
    EXPECT_EQ(value->getMatrixDef()->getText(3, "on"), nullptr);
    EXPECT_TRUE(value->getMatrixDef()->getFlag(3, "on"));
    EXPECT_FALSE(value->getMatrixDef()->getFlag(2, "on"));

    // The view gone, the value answers from what it kept.
    view = nullptr;
    EXPECT_EQ(value->getMatrixDef()->getMatrixView(), nullptr);
    EXPECT_EQ(value->getRowCount(), 7);
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_EQ(value->getSelectedRow(), -1);
    EXPECT_FALSE(value->isRowSelected(2));
}

TEST_F(ViewBuilderMatrix, WithoutAMatrixValueNothingIsMade)
{
    auto none = build(kMatrixTemplate);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->countSubviews(), 0);

    controller->values["m"] = IPtr<UValue>::adopt(new UValue);
    auto plain = build(kMatrixTemplate);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->countSubviews(), 0);
}

TEST(MatrixValue, WithoutAViewItKeepsItsRowCount)
{
    auto value = IPtr<UMatrixValue>::adopt(new UMatrixValue);
    EXPECT_EQ(value->getRowCount(), 0);
    value->setMax(9);
    EXPECT_EQ(value->getRowCount(), 10);
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_EQ(value->getSelectedRow(), -1);
    value->setRowCount(-3);
    EXPECT_EQ(value->getRowCount(), 0);
    EXPECT_EQ(value->getMatrixDef()->getText(0, "x"), nullptr);
    EXPECT_FALSE(value->getMatrixDef()->setFlag(0, "x", true));
}

TEST(MatrixValue, TheHostClassMakesANewValue)
{
    runStartupFunctions();
    Orvantide::FUnknown* made = createHostClassObject(FUID(0x41D044E8, 0x3C8641ED, 0x8C35949E, 0xA64E65FF).data());
    ASSERT_NE(made, nullptr);
    made->release();
    auto byName = CmClassDictionary::registry().createObject("UMatrixValue");
    ASSERT_TRUE(byName);
    EXPECT_TRUE(byName->isA("UIntValue"));
}

} // namespace viewbuilder_matrix_test
