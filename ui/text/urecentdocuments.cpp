#include "ui/text/urecentdocuments.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "files/path/fnpath.h"
#include "files/system/fnfilesystem.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/text/ftranslationtable.h"
#include "ui/control/utextbutton.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/lists/ustringlist.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(GRecentDocumentPaths, 0)
CM_REGISTER_PERSISTENT(GRecentDocumentPaths)

namespace recentdocuments_detail {

std::string s_applicationName;
bool s_quitInsteadOfCancel = false;
bool s_dialogBuilt = false;

std::string fullPathOf(const FNPath& path)
{
    Orvantide::String text;
    return path.getFullPath(text) ? std::string(text.getText()) : std::string(path.getName().getText());
}

} // namespace recentdocuments_detail

// --- GRecentDocumentPaths

GRecentDocumentPaths::GRecentDocumentPaths()
{
    (void)m_paths.setOwnership(CmContainer::kOwned);
}

GRecentDocumentPaths::GRecentDocumentPaths(const GRecentDocumentPaths& other)
    : CmObject(other), m_paths(other.m_paths), m_limit(other.m_limit), m_target(other.m_target)
{
}

GRecentDocumentPaths& GRecentDocumentPaths::program()
{
    static GRecentDocumentPaths* paths = new GRecentDocumentPaths();   // lives as long as the program
    return *paths;
}

void GRecentDocumentPaths::trimTo(int32_t n)
{
    m_limit = n;
    while (m_paths.count() > 0 && m_paths.count() >= n)
        (void)m_paths.removeAt(m_paths.count() - 1);
}

FNPath* GRecentDocumentPaths::getPath(int32_t index) const
{
    return castTo<FNPath>(m_paths.at(index));
}

bool GRecentDocumentPaths::appendPath(const FNPath& path)
{
    return m_paths.append(new FNPath(path));
}

bool GRecentDocumentPaths::storeAttributes(FAttributes& attributes)
{
    bool ok = true;
    for (int32_t i = 0; i < m_paths.count(); ++i)
        if (FNPath* path = getPath(i))
            ok = attributes.addObjectToSubList("Paths", path) && ok;
    return ok;
}

bool GRecentDocumentPaths::restoreAttributes(FAttributes& attributes)
{
    m_paths.removeAll();
    for (;;) {
        auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath(FPath::kFile));
        if (!attributes.restoreNextFromSubList("Paths", path.get()))
            break;
        // A document that has gone (or a path of another system) is no longer offered.
        if (!path->getName().isEmpty() && FNFileSystem::global().fileExists(*path))
            (void)m_paths.append(path.take());
    }
    return true;
}

bool GRecentDocumentPaths::writeObject(FObjectArchiveBase& archive)
{
    return m_paths.writeObject(archive);
}

bool GRecentDocumentPaths::readObject(FObjectArchiveBase& archive)
{
    return m_paths.readObject(archive);
}

int32_t GRecentDocumentPaths::notify(FMessage& message)
{
    if (message.hasName("MenuSelect")) {
        const int64_t tag = message.getInt64Arg("Tag");
        FNPath* path = tag >= 0 && tag < m_paths.count() ? getPath(int32_t(tag)) : nullptr;
        if (m_target && path) {
            // A copy: opening may change the list.
            auto copy = Orvantide::IPtr<FNPath>::adopt(new FNPath(*path));
            (void)m_target->openRecentDocument(*copy, 0);
        }
        return 1;
    }
    if (message.hasName("MenuCanSelect"))
        return 1;
    return 0;
}

// --- GOpenDocumentOptions

void GOpenDocumentOptions::setApplicationName(const char* name)
{
    recentdocuments_detail::s_applicationName = name ? name : "";
}

void GOpenDocumentOptions::setQuitInsteadOfCancel(bool quit)
{
    recentdocuments_detail::s_quitInsteadOfCancel = quit;
}

bool GOpenDocumentOptions::wasBuilt()
{
    return recentdocuments_detail::s_dialogBuilt;
}

GOpenDocumentOptions::GOpenDocumentOptions() : GOpenDocumentOptions(GRecentDocumentPaths::program()) {}

GOpenDocumentOptions::GOpenDocumentOptions(const GRecentDocumentPaths& paths)
    : UModalDialog(platform::Rect{0, 0, 400, 200}, 0x3001, "")
{
    using namespace recentdocuments_detail;
    constexpr int32_t kWidth = 400;
    constexpr int32_t kHeight = 200;
    char title[256];
    std::snprintf(title, sizeof title, translateText("%s Open Document Options"), s_applicationName.c_str());
    setTitle(title);

    const UScheme& scheme = dialogScheme();
    const int32_t m = scheme.getMetric(0);
    const int32_t h = scheme.getMetric(1);
    int32_t w = scheme.getMetric(2);
    const UFont font = scheme.getFont(0);
    for (const char* text : {"Open Selection", "Open Other...", "New Project"})
        w = std::max(w, measureTextWidth(font, translateText(text)) + 20);

    // Two documents of one name in different folders: every row shows its whole path.
    std::vector<FNPath*> rows;
    for (int32_t i = 0; i < paths.count(); ++i)
        if (FNPath* path = paths.getPath(i))
            rows.push_back(path);
    for (size_t a = 0; a < rows.size() && !m_fullPaths; ++a)
        for (size_t b = a + 1; b < rows.size() && !m_fullPaths; ++b)
            m_fullPaths = rows[a]->getName().compare(rows[b]->getName().getText(), Orvantide::kCompareByDefault) == 0;

    m_list = new UStringList(URect(m, m, kWidth - 2 * m - w, kHeight - 2 * m - h), 0x0DB80012, 0, nullptr);
    m_list->setAutosizeFlags(int16_t(kAttachLeft | kAttachTop | kAttachRight | kAttachBottom));
    for (FNPath* path : rows)
        m_list->addString(m_fullPaths ? fullPathOf(*path).c_str() : path->getName().getText());
    if (!rows.empty())
        m_list->setSelection(0);
    (void)addView(m_list);

    const int32_t x = kWidth - w - m;
    const auto button = [&](const char* text, int32_t tag, int32_t y, int16_t attach) {
        auto* made = new UTextButton(URect(x, y, x + w, y + h), 0, nullptr, translateText(text));
        made->setTarget(this, tag);
        made->setAutosizeFlags(attach);
        (void)addView(made);
        return made;
    };
    const auto topRight = int16_t(kAttachTop | kAttachRight);
    m_open = button("Open Selection", kOpenSelection, m, topRight);
    m_other = button("Open Other...", kOpenOther, 2 * m + h, topRight);
    m_new = button("New Project", kNewProject, 3 * m + 2 * h, topRight);
    if (rows.empty()) {
        m_open->setEnabled(false);
        setDefaultControl(m_new);
    } else {
        setDefaultControl(m_open);
    }
    (void)addHelpButton("open options");
    m_cancel = button(s_quitInsteadOfCancel ? "Quit" : "Cancel", kCancel, kHeight - h - m,
                      int16_t(kAttachRight | kAttachBottom));

    const int32_t maxHeight = scheme.getMetric(7) * (paths.getLimit() + 1) + h + 3 * m;
    setSizeLimits(platform::Rect{w + 3 * m + 120, 150, m_fullPaths ? 800 : 500, maxHeight});
    s_dialogBuilt = true;
}

UTextButton* GOpenDocumentOptions::getButton(int32_t tag) const
{
    switch (tag) {
    case kOpenSelection:
        return m_open;
    case kOpenOther:
        return m_other;
    case kNewProject:
        return m_new;
    case kCancel:
        return m_cancel;
    default:
        return nullptr;
    }
}
