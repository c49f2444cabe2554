// The shipped skin in use: it loads through the skin manager without an error, its resources are
// made, and every template of the manifest builds with a controller that answers exactly the
// manifest's names and is asked for none it lacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "files/image/ubitmap.h"
#include "foundation/object/funknown.h"
#include "foundation/startup/fapplicationidentity.h"
#include "foundation/value/uvaluecontainer.h"
#include "ui/draw/uidescription.h"
#include "ui/draw/uiwizard.h"
#include "ui/skin/ftagnode.h"
#include "ui/skin/uiskinloader.h"
#include "ui/skin/uiviewbuilder.h"
#include "ui/lists/ucolumnchooser.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/umatrixview.h"
#include "ui/tests/skinmanifest.h"
#include "ui/text/ufindtextcontroller.h"
#include "ui/view/uscheme.h"
#include "ui/view/uview.h"

namespace skintemplates_test {

using Orvantide::IPtr;
using skinmanifest::Row;

// Schemes the skin sets go to a scratch look, and the skin manager goes with the test.
class ShippedSkinLoaded : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = UScheme::getTemporaryScheme();
        UScheme::setTemporaryScheme(&m_look);
        UISkinLoader::install();
        m_loaded = UIWizard::getInstance().loadSkin((skinmanifest::builtSkinFolder() + "/skin.xml").c_str());
        std::string error;
        ASSERT_TRUE(skinmanifest::readManifest(m_rows, error)) << error;
    }
    void TearDown() override
    {
        UIViewBuilder::setDocument(nullptr);
        UIWizard::destroy();
        UScheme::setTemporaryScheme(m_saved);
    }

    UScheme m_look;
    UScheme* m_saved = nullptr;
    bool m_loaded = false;
    std::vector<Row> m_rows;
};

TEST_F(ShippedSkinLoaded, LoadsWithoutAnErrorAndMakesItsResources)
{
    ASSERT_TRUE(m_loaded) << UIWizard::getInstance().getErrorText();
    UIDescription* document = UIWizard::getInstance().getDocument();
    ASSERT_NE(document, nullptr);
    std::string application;
    ASSERT_TRUE(document->getInfo("Application", application));
    EXPECT_EQ(application, FApplicationIdentity::productName());
    EXPECT_TRUE(document->hasScheme());

    document->prepareResources();
    EXPECT_NE(document->getPreviewBitmap(), nullptr);
    std::set<std::string> members;
    for (const Row& row : m_rows)
        if (row.kind == "collection") {
            EXPECT_NE(document->getCollection(row.name), nullptr) << row.name;
            for (const std::string& member : row.list("bitmaps"))
                members.insert(member);
        }
    for (const Row& row : m_rows) {
        if (row.kind != "bitmap" || row.field("header") == "yes" || members.count(row.name))
            continue;
        SCOPED_TRACE(row.name);
        UBitmap* bitmap = document->getBitmap(row.name);
        ASSERT_NE(bitmap, nullptr);
        // A film strip answers the size of one frame.
        const int32_t frames = std::stoi(row.field("frames"));
        const bool strip = frames > 1 && row.name != "bmCheckBox" && row.name != "bmRadioButton" && row.name != "bmButton";
        const bool vertical = row.field("direction") == "vertical";
        const int32_t width = bitmap->getWidth() * (strip && !vertical ? frames : 1);
        const int32_t height = bitmap->getHeight() * (strip && vertical ? frames : 1);
        EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), row.field("size"));
    }
    // The font strip is "temporary": gone after preparation, while its bitmap font keeps it.
    EXPECT_NE(document->getBitmapFont("standard"), nullptr);
}

// Answers exactly a manifest row's values, conditions and views, and notes every name it is asked.
class RecordingController : public UValueContainer {
public:
    explicit RecordingController(const Row& row)
    {
        int32_t tag = 1;
        for (const std::string& name : row.list("values"))
            (void)addIntValue(0, 100, nullptr, tag++, name.c_str());
        for (const std::string& name : row.list("conditions"))
            m_conditions.insert(name);
        for (const std::string& name : row.list("views"))
            m_views.insert(name);
    }
    UValue* findValue(const char* name) override
    {
        askedValues.insert(name ? name : "");
        return UValueContainer::findValue(name);
    }
    bool checkCondition(const char* name) override
    {
        askedConditions.insert(name ? name : "");
        return m_conditions.count(name ? name : "") != 0;
    }
    UView* createView(UIDescriptionNode* description, UView* parent) override
    {
        (void)parent;
        FTagNode* node = FTagNode::cast(description);
        if (!node || !m_views.count(node->getNodeName()))
            return nullptr;
        madeViews.insert(node->getNodeName());
        const auto* view = static_cast<FViewNode*>(node);
        return new UView(URect(view->getPosition().x, view->getPosition().y, view->getPosition().x + view->getWidth(),
                               view->getPosition().y + view->getHeight()),
                         nullptr);
    }

    std::set<std::string> askedValues, askedConditions, madeViews;

private:
    std::set<std::string> m_conditions, m_views;
};

TEST_F(ShippedSkinLoaded, EveryTemplateBuildsWithTheNamesOfItsController)
{
    ASSERT_TRUE(m_loaded) << UIWizard::getInstance().getErrorText();
    UIViewBuilder::setDocument(UIWizard::getInstance().getDocument());
    int32_t built = 0;
    for (const Row& row : m_rows) {
        if (row.kind != "template")
            continue;
        SCOPED_TRACE(row.name);
        RecordingController controller(row);
        auto view = IPtr<UView>::adopt(UIViewBuilder::createViewFromTemplate(row.name.c_str(), &controller));
        ASSERT_NE(view, nullptr);
        ++built;
        const std::vector<std::string> values = row.list("values");
        const std::vector<std::string> conditions = row.list("conditions");
        const std::vector<std::string> views = row.list("views");
        // Asked for no name the controller lacks ...
        for (const std::string& asked : controller.askedValues)
            EXPECT_TRUE(std::find(values.begin(), values.end(), asked) != values.end()) << "value " << asked;
        for (const std::string& asked : controller.askedConditions)
            EXPECT_TRUE(std::find(conditions.begin(), conditions.end(), asked) != conditions.end()) << "condition " << asked;
        // ... and for every one it answers.
        EXPECT_EQ(controller.askedValues, std::set<std::string>(values.begin(), values.end()));
        EXPECT_EQ(controller.askedConditions, std::set<std::string>(conditions.begin(), conditions.end()));
        EXPECT_EQ(controller.madeViews, std::set<std::string>(views.begin(), views.end()));
        EXPECT_GT(view->getWidth(), 0);
        EXPECT_GT(view->getHeight(), 0);
    }
    EXPECT_GE(built, 8);
}

// The program builds its dialogs from the loaded skin: the wizard answers the skin's templates
// without any built in code, and the find dialog's "history" view is the controller's history button.
TEST_F(ShippedSkinLoaded, TheWizardAnswersTheSkinsTemplatesAndTheFindDialogMakesItsHistoryButton)
{
    ASSERT_TRUE(m_loaded) << UIWizard::getInstance().getErrorText();
    UIWizard& wizard = UIWizard::getInstance();
    for (const Row& row : m_rows) {
        if (row.kind == "template") {
            EXPECT_TRUE(wizard.hasTemplate(row.name.c_str())) << row.name;
        }
    }
    EXPECT_FALSE(wizard.hasTemplate("NoSuchTemplate"));
    EXPECT_FALSE(wizard.hasTemplate(nullptr));

    UIViewBuilder::setDocument(wizard.getDocument());
    auto owner = IPtr<UView>::adopt(new UView(URect(0, 0, 10, 10), nullptr));
    auto find = IPtr<UTextFindConroller>::adopt(new UTextFindConroller(owner.get(), "SkinTemplatesFind"));
    auto view = IPtr<UView>::adopt(UIViewBuilder::createViewFromTemplate(UTextFindConroller::kTemplateName, find.get()));
    ASSERT_NE(view, nullptr);
    std::vector<UView*> buttons;
    view->collectViews("UFindHistoryButton", buttons, true);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons.front()->getFrame().getWidth(), 16);
    EXPECT_EQ(buttons.front()->getFrame().getHeight(), 20);

    // The column chooser's "columns" view is its own list, made once, into the skin's layout.
    auto columns = IPtr<UColumnList>::adopt(new UColumnList(0x1b));
    for (const char* name : {"a", "b", "c"})
        (void)columns->addColumn(100, name, 40);
    auto chooser = IPtr<UChooseColumnsController>::adopt(new UChooseColumnsController(columns.get(), true));
    auto dialog = IPtr<UView>::adopt(UIViewBuilder::createViewFromTemplate(UChooseColumnsController::kTemplateName, chooser.get()));
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(chooser->getView(), nullptr);
    std::vector<UView*> made;
    dialog->collectViews(chooser->getView()->getClassName(), made, true);
    EXPECT_EQ(made.size(), 1u);
}

} // namespace skintemplates_test
