#include "ui/composite/gpluginsview.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <strings.h>

#include "foundation/component/fcomponentdescription.h"
#include "files/path/fpath.h"
#include "files/system/ffilesystem.h"
#include "foundation/component/fcomponentregistry.h"
#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/text/ftranslationtable.h"
#include "foundation/stream/ffiletype.h"
#include "foundation/value/uvalue.h"
#include "platform/file.h"
#include "platform/localtime.h"
#include "studio/pluginhost/ipluginfoinformer.h"
#include "ui/composite/ucontextmenu.h"
#include "ui/dialog/umodaldialog.h"
#include "ui/control/utextbutton.h"
#include "ui/draw/ucursor.h"
#include "ui/draw/udrawport.h"
#include "ui/draw/uphysicaldrawdevice.h"
#include "ui/lists/ucolumnlist.h"
#include "ui/lists/ucolumnview.h"
#include "ui/lists/umatrixview.h"
#include "ui/menu/umenu.h"
#include "ui/util/uweblauncher.h"
#include "ui/view/uscheme.h"

CM_REGISTER_CLASS(Sortable, 0)
CM_CLASS_WITHOUT_RECORD(GPluginsView)
CM_CLASS_WITHOUT_RECORD(GPluginsPreference)
CM_CLASS_WITHOUT_RECORD(GPluginsDialog)

namespace gpluginsview_detail {

constexpr int32_t kMaxFitWidth = 300;
constexpr const char* kSetupPrefix = "Plug-In Information Columns : ";

struct ColumnSpec {
    const char* title;
    int32_t width;    // 0: fit to the texts
    int32_t minWidth;
    bool fullOnly;
};

constexpr ColumnSpec kColumns[] = {
    {"Active", 17, 17, false},  {"Instances", 20, 20, false}, {"Name", 0, 50, false},
    {"Vendor", 0, 50, false},   {"File", 0, 50, false},       {"Path", 0, 5, true},
    {"Category", 0, 50, true},  {"Version", 0, 50, true},     {"SDK", 0, 50, true},
    {"Website", 0, 50, true},   {"Contact", 0, 50, true},
};

std::string textOf(const Orvantide::String& text)
{
    const char* chars = text.getText();
    return chars ? std::string(chars) : std::string();
}

UColor brightenedPluginColour(const UColor& colour, float factor)
{
    auto scale = [factor](uint16_t channel) {
        const float v = static_cast<float>(channel) * factor;
        return static_cast<uint16_t>(std::min(v, 65535.0f));
    };
    return UColor::UColorWithChannels(scale(colour.red), scale(colour.green), scale(colour.blue));
}

// Attribute values of the export: the XML specials written as entities, control characters but
// tab left out, so every value reads back as it was.
std::string xmlAttributeValue(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20)
                out += c;
        }
    }
    return out;
}

// A comment may hold no "--" and may not end in '-'.
std::string xmlCommentText(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '-' && !out.empty() && out.back() == '-')
            out += ' ';
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    if (!out.empty() && out.back() == '-')
        out += ' ';
    return out;
}

// Attribute names from an informer: letters, digits, '_', '-', '.' and ':' only, starting with a
// letter or '_'; anything else is not written.
bool isXmlName(const std::string& name)
{
    if (name.empty())
        return false;
    const auto first = static_cast<unsigned char>(name.front());
    if (!(std::isalpha(first) || first == '_'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || u == '_' || u == '-' || u == '.' || u == ':';
    });
}

const char* tr(const char* text) { return FTranslationTable::instance().translate(text); }

} // namespace gpluginsview_detail


// --- rows

int32_t Sortable::compare(const CmObject* other) const
{
    const auto* that = castTo<const Sortable>(const_cast<CmObject*>(other));
    if (!that || !entry || !that->entry)
        return -1;
    const int32_t column = s_sortColumn;
    const bool descending = s_descending;
    if (column >= GPluginsView::kFirstInformerColumn && informer)
        return informer->compareColumn(entry, that->entry, column - GPluginsView::kFirstInformerColumn, descending);
    int32_t textColumn = column;
    if (column == 1) {
        if (instances != that->instances) {
            const int32_t order = instances < that->instances ? -1 : 1;
            return descending ? -order : order;
        }
        textColumn = 2;
    }
    const int32_t order = strcasecmp(GPluginsView::columnText(entry, textColumn).c_str(),
                                     GPluginsView::columnText(that->entry, textColumn).c_str());
    const int32_t sign = order < 0 ? -1 : order > 0 ? 1 : 0;
    return descending ? -sign : sign;
}

// --- the table's definition

GPluginsDef::GPluginsDef(FComponentRegistry& registry, const char* category, IPlugInfoInformer* informer)
    : m_registry(registry), m_category(category ? category : ""), m_informer(informer)
{
    m_rows.reserve(10);
    fillRows();
}

void GPluginsDef::fillRows()
{
    m_rows.clear();
    const int32_t count = m_registry.countInCategory(m_category.c_str());
    for (int32_t i = 0; i < count; ++i) {
        FComponentDescription* entry = m_registry.getEntry(m_category.c_str(), i);
        if (!entry)
            continue;
        const int32_t instances = m_informer ? m_informer->getInstanceCount(entry) : 0;
        m_rows.push_back(Orvantide::IPtr<Sortable>::adopt(new Sortable(entry, instances, m_informer)));
    }
}

Sortable* GPluginsDef::getRow(int32_t row) const
{
    return row >= 0 && row < getRowCount() ? m_rows[size_t(row)].get() : nullptr;
}

FComponentDescription* GPluginsDef::getEntry(int32_t row) const
{
    Sortable* item = getRow(row);
    return item ? item->entry : nullptr;
}

void GPluginsDef::sortRows(int32_t column, bool descending)
{
    Sortable::s_sortColumn = column;
    Sortable::s_descending = descending;
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const Orvantide::IPtr<Sortable>& a, const Orvantide::IPtr<Sortable>& b) {
                         return a->compare(b.get()) < 0;
                     });
}

bool GPluginsDef::drawCell(UDrawPort& port, const URect& cell, int32_t column, int32_t row)
{
    Sortable* item = getRow(row);
    if (!item || !item->entry)
        return false;
    FComponentDescription* entry = item->entry;
    UScheme& scheme = UScheme::currentScheme();
    const bool selected = getMatrixView() && getMatrixView()->isRowSelected(row);
    UFont font = scheme.getFont(9);
    font.setColor(port.getFont().getColor());
    UFont linkFont = font;
    linkFont.addStyle(UFont::kUnderline);
    if (!selected)
        linkFont.setColor(udraw::fromPlatform(scheme.getColor(35)));
    if (column == 1 || column == 2) {
        font.addStyle(UFont::kBold);
        font.setColor(gpluginsview_detail::brightenedPluginColour(font.getColor(), 1.3f));
    } else if (column == 4 || column == 5 || column == 8) {
        font.setColor(gpluginsview_detail::brightenedPluginColour(font.getColor(), 1.4f));
    }
    const platform::Rect rect{cell.left, cell.top, cell.getWidth(), cell.getHeight()};
    switch (column) {
    case 0: {
        const platform::Rect box{rect.x + 1, rect.y + 1, std::max(rect.width - 2, 0), std::max(rect.height - 2, 0)};
        const platform::Color ink = scheme.getColor(29);
        if (entry->isAvailable()) {
            scheme.drawCheckBox(port, box, true, ink, 0);
            port.setPen(UPen(udraw::fromPlatform(ink)));
            for (int32_t k = 0; k < 3; ++k) {
                port.moveTo({box.x + 2, box.y + 5 + k});
                port.lineTo({box.x + 4, box.y + 7 + k});
                port.lineTo({box.x + 9, box.y + 2 + k});
            }
        } else {
            scheme.drawCheckBox(port, box, false, ink, 0);
        }
        return true;
    }
    case 1: {
        port.setFont(font);
        const std::string count = m_informer && item->instances >= 1 ? std::to_string(item->instances) : "-";
        port.drawStringInRect(count, rect, 0, 0);
        return true;
    }
    case 9: {
        const std::string url = GPluginsView::columnText(entry, 9);
        const bool link = isWebAddress(url.c_str());
        port.setFont(link ? linkFont : font);
        port.drawStringInRect(link ? stripWebScheme(url.c_str()) : url, rect, UDrawDevice::kAlignLeft, 2);
        return true;
    }
    case 10: {
        const std::string contact = GPluginsView::columnText(entry, 10);
        const bool link = isMailAddress(contact.c_str());
        port.setFont(link ? linkFont : font);
        port.drawStringInRect(link ? stripMailScheme(contact.c_str()) : contact, rect, UDrawDevice::kAlignLeft, 2);
        return true;
    }
    default:
        break;
    }
    if (column >= GPluginsView::kFirstInformerColumn) {
        if (m_informer)
            m_informer->drawColumn(port, cell, entry, column - GPluginsView::kFirstInformerColumn);
        return true;
    }
    port.setFont(font);
    port.drawStringInRect(GPluginsView::columnText(entry, column), rect, UDrawDevice::kAlignLeft, 2);
    return true;
}

bool GPluginsDef::onCellClick(const URect& cell, int32_t column, int32_t row, bool byKeyboard)
{
    (void)byKeyboard;
    Sortable* item = getRow(row);
    if (!item || !item->entry)
        return false;
    FComponentDescription* entry = item->entry;
    switch (column) {
    case 0:
        // A plug-in in use stays on.
        if (m_informer && m_informer->getInstanceCount(entry) != 0)
            break;
        entry->setAvailable(!entry->isAvailable());
        if (UMatrixView* table = getMatrixView())
            table->redrawRow(row);
        break;
    case 1: {
        if (!m_informer)
            break;
        std::vector<std::string> names;
        m_informer->collectInstances(entry, names);
        if (names.empty())
            break;
        // The cell's bottom-left corner; the cell is in the content view's coordinates, which
        // already count the scroll offset.
        Orvantide::Point where{cell.left, cell.bottom};
        Orvantide::Point screen = where;
        if (UMatrixView* table = getMatrixView())
            if (UView* client = table->getClient()) {
                (void)client->localToScreen(screen);
                (void)client->localToWindow(where);
            }
        if (s_instanceMenu) {
            (void)s_instanceMenu(names, where);
        } else {
            UMenu menu;
            for (const std::string& name : names)
                (void)menu.addNewItem(name.c_str());
            (void)menu.popup({screen.x, screen.y});
        }
        break;
    }
    case 9: {
        const std::string url = GPluginsView::columnText(entry, 9);
        // Only web addresses: the launcher refuses every other scheme.
        if (isWebAddress(url.c_str()))
            (void)openWebAddress(url.c_str());
        break;
    }
    case 10: {
        const std::string contact = GPluginsView::columnText(entry, 10);
        if (isMailAddress(contact.c_str()))
            (void)sendMail(contact.c_str(), gpluginsview_detail::textOf(entry->getName()).c_str());
        break;
    }
    default:
        break;
    }
    return false;
}

void GPluginsDef::initColors()
{
    const UColor background = udraw::fromPlatform(UScheme::currentScheme().getColor(28));
    setColor(8, gpluginsview_detail::brightenedPluginColour(background, 0.965f));
}

bool GPluginsDef::mouseOverCell(int32_t column, int32_t row)
{
    FComponentDescription* entry = getEntry(row);
    bool link = false;
    if (entry && column == 9)
        link = isWebAddress(GPluginsView::columnText(entry, 9).c_str());
    else if (entry && column == 10)
        link = isMailAddress(GPluginsView::columnText(entry, 10).c_str());
    const int32_t wanted = link ? 4 : 0;
    if (wanted != m_cursorShown) {
        m_cursorShown = wanted;
        if (UViewHost* host = UView::host()) {
            UMatrixView* table = getMatrixView();
            UCursor* cursor = wanted ? UCursor::get(wanted) : nullptr;
            host->setCursor(table ? static_cast<UView*>(table->getClient()) : nullptr, cursor);
            if (cursor)
                cursor->releaseReference();
        }
    }
    return false;
}

// --- the view

GPluginsView::GPluginsView(const URect& frame, const char* category, bool full, IPlugInfoInformer* informer,
                           FComponentRegistry* registry)
    : UBaseView(frame, 0xFF, nullptr)
{
    setAutosizeFlags(0xF00);
    FComponentRegistry& reg = registry ? *registry : FComponentRegistry::global();
    auto definition = Orvantide::IPtr<GPluginsDef>::adopt(new GPluginsDef(reg, category, informer));
    m_definition = definition.get();

    const UScheme& scheme = UScheme::currentScheme();
    const UFont fitFont = scheme.getFont(4);
    m_columns = new UColumnList(0x1B);
    for (int32_t id = 0; id < int32_t(std::size(gpluginsview_detail::kColumns)); ++id) {
        const gpluginsview_detail::ColumnSpec& spec = gpluginsview_detail::kColumns[id];
        if (spec.fullOnly && !full)
            break;
        int32_t width = spec.width;
        if (width == 0) {
            for (int32_t row = 0; row < m_definition->getRowCount(); ++row)
                width = std::max(width, measureTextWidth(fitFont, columnText(m_definition->getEntry(row), id).c_str()) + 4);
            if (id != 9 && id != 10)
                width = std::max(width, measureTextWidth(fitFont, gpluginsview_detail::tr(spec.title)) + 2);
            width = std::min(std::max(width, 1), gpluginsview_detail::kMaxFitWidth);
        }
        uint32_t flags = 0;
        if (id == 0)
            flags = UColumn::kFixedWidth;
        UColumn* column = m_columns->addColumn(width, spec.title, spec.minWidth, flags);
        if (column && id == 0)
            column->flags &= ~UColumn::kSortable;
    }
    if (full && informer)
        informer->addColumns(*m_columns);

    const int32_t m = scheme.getMetric(0);
    const int32_t w = scheme.getMetric(2);
    const int32_t h = scheme.getMetric(1);
    int32_t tableTop = 0;
    if (informer) {
        auto* button = new UTextButton(URect(m, m, m + w, m + h), 0, nullptr, gpluginsview_detail::tr("Update"));
        button->setTarget(this, kUpdateTag);
        button->sizeToFit(0, 0);
        (void)addView(button);
        m_updateButton = button;
        int32_t bottom = button->getFrame().bottom;
        if (UView* extra = informer->getExtraView()) {
            extra->addReference();
            const URect place = extra->getFrame();
            const int32_t left = button->getFrame().right + m;
            (void)extra->setFrame(URect(left, m, left + place.getWidth(), m + place.getHeight()), false);
            (void)addView(extra);
            bottom = std::max(bottom, extra->getFrame().bottom);
        }
        tableTop = bottom + 2 * m;
    }

    const URect bounds = getBounds();
    m_table = new UMatrixView(URect(0, tableTop, bounds.getWidth(), std::max(bounds.getHeight(), tableTop)), 0x2001B,
                              definition.take(), m_columns, -1, UMatrixView::kStripedRows);
    const int32_t rowHeight = std::max(scheme.getMetric(7), 1);
    m_table->setRowMetric(rowHeight);
    (void)m_table->setRowCount(m_definition->getRowCount());
    m_table->setAutosizeFlags(0xF00);
    (void)addView(m_table);

    m_columns->addDependent(this);
    m_columns->setSortingColumn(2);
    m_definition->sortRows(2, m_columns->isDescending());
    if (auto* header = castTo<UColumnView>(m_table->getHeaderView()))
        header->setSetupName((std::string(gpluginsview_detail::kSetupPrefix) + m_definition->getCategory()).c_str());
}

GPluginsView::~GPluginsView()
{
    if (m_columns) {
        m_columns->removeDependent(this);
        m_columns->releaseReference();
    }
}

std::string GPluginsView::folderName(FComponentDescription* entry)
{
    if (!entry)
        return {};
    const std::string relative = gpluginsview_detail::textOf(entry->getDescription());
    const size_t slash = relative.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

std::string GPluginsView::columnText(FComponentDescription* entry, int32_t column)
{
    if (!entry)
        return {};
    switch (column) {
    case 2: return gpluginsview_detail::textOf(entry->getName());
    case 3: return gpluginsview_detail::textOf(entry->getVendor());
    case 4: return gpluginsview_detail::textOf(entry->getModuleName());
    case 5: {
        std::string path = gpluginsview_detail::textOf(entry->getModulePath());
        const size_t slash = path.find_last_of("/\\");
        path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        if (!path.empty() && (path.back() == '\\' || path.back() == '/') && path.size() > 1)
            path.pop_back();
        return path;
    }
    case 6: return gpluginsview_detail::textOf(entry->getSubCategories());
    case 7: return gpluginsview_detail::textOf(entry->getVersion());
    case 8: return gpluginsview_detail::textOf(entry->getSdkVersion());
    case 9: return gpluginsview_detail::textOf(entry->getUrl());
    case 10: return gpluginsview_detail::textOf(entry->getEmail());
    default: return {};
    }
}

void GPluginsView::sortAndShow()
{
    m_definition->sortRows(m_columns->getSortingColumn(), m_columns->isDescending());
    if (m_table)
        m_table->redrawRow(-1);
}

void GPluginsView::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_columns) {
        if (m_columns->getFlags() & 0x40)
            sortAndShow();
        return;
    }
    if (auto* value = castTo<UValue>(sender)) {
        if (value->getTag() == kUpdateTag && value->getValue() != 0) {
            if (s_rescan)
                s_rescan(m_definition->getRegistry());
            if (IPlugInfoInformer* informer = m_definition->getInformer())
                informer->refresh();
            m_definition->fillRows();
            (void)m_table->setRowCount(m_definition->getRowCount());
            m_table->invalidate();
            return;
        }
    }
    UBaseView::update(sender, message);
}

int32_t GPluginsView::notify(FMessage& message)
{
    if (message.hasName("ContextMenu")) {
        if (auto* menu = castTo<UContextMenu>(message.getObjectArg("ContextMenu"))) {
            (void)menu->addNewItem(gpluginsview_detail::tr("Export"), kExportTag, this);
            return 1;
        }
    }
    if (message.hasName("MenuSelect") && message.getInt64Arg("Tag") == kExportTag) {
        static const auto fileType = Orvantide::IPtr<FFileType>::adopt(
            new FFileType("Orvantide XML File", "TEXT", "xml", "xml", nullptr, nullptr));
        const std::string proposed = getTitle() + "-Info.txt";
        Orvantide::IPtr<FPath> chosen = FFileSystem::saveFileDialog(gpluginsview_detail::tr("Choose Location"), fileType.get(), proposed.c_str());
        Orvantide::String path;
        if (chosen && chosen->getFullPath(path) && path.getText() && *path.getText())
            (void)exportTo(path.getText());
        return 1;
    }
    return UBaseView::notify(message);
}

std::string GPluginsView::longDateToday()
{
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    platform::CalendarTime now;
    if (!platform::toLocalTime(platform::currentUnixTime(), now))
        return {};
    char text[96];
    std::snprintf(text, sizeof text, "%s, %s %d, %lld", gpluginsview_detail::tr(kDays[std::clamp(now.weekday, 0, 6)]),
                  gpluginsview_detail::tr(kMonths[std::clamp(now.month, 1, 12) - 1]), now.day, static_cast<long long>(now.year));
    return text;
}

std::string GPluginsView::exportText(const std::string& date) const
{
    const std::string crlf = "\r\n";
    std::string out;
    out += "<!-- =============================== -->" + crlf;
    out += "<!-- Plugins Information : " + gpluginsview_detail::xmlCommentText(getTitle() + " (" + date + ")") + " -->" + crlf;
    out += "<!-- =============================== -->" + crlf;
    out += crlf;
    const std::string& category = m_definition->getCategory();
    out += "<PlugList category=\"" + gpluginsview_detail::xmlAttributeValue(category) + "\">" + crlf;
    FComponentRegistry& registry = m_definition->getRegistry();
    IPlugInfoInformer* informer = m_definition->getInformer();
    const int32_t count = registry.countInCategory(category.c_str());
    for (int32_t i = 0; i < count; ++i) {
        FComponentDescription* entry = registry.getEntry(category.c_str(), i);
        if (!entry)
            continue;
        out += "<!-- " + std::to_string(i + 1) + " ============================ -->" + crlf;
        out += "<PlugInfo ";
        auto attribute = [&out](const char* name, const std::string& value, bool always) {
            if (always || !value.empty())
                out += std::string(" ") + name + "=\"" + gpluginsview_detail::xmlAttributeValue(value) + "\"";
        };
        attribute("name", columnText(entry, 2), true);
        attribute("subCategories", columnText(entry, 6), false);
        attribute("vendor", columnText(entry, 3), true);
        attribute("version", columnText(entry, 7), false);
        attribute("SDKVersion", columnText(entry, 8), false);
        attribute("vendorUrl", columnText(entry, 9), false);
        attribute("vendorContact", columnText(entry, 10), false);
        char id[33] = {};
        entry->getClassID().toString(id);
        attribute("classID", id, true);
        attribute("folderName", folderName(entry), false);
        attribute("filename", columnText(entry, 4), false);
        if (informer) {
            std::vector<std::pair<std::string, std::string>> extra;
            informer->writeAttributes(extra, entry);
            for (const auto& [name, value] : extra)
                if (gpluginsview_detail::isXmlName(name))
                    attribute(name.c_str(), value, true);
        }
        out += "/>" + crlf;
        out += crlf;
    }
    out += "</PlugList>" + crlf;
    return out;
}

bool GPluginsView::exportTo(const std::string& path) const
{
    const std::string text = exportText(longDateToday());
    return platform::writeFileReplacing(path, text.data(), static_cast<int64_t>(text.size()));
}

// --- the dialog

GPluginsDialog::GPluginsDialog(const URect& frame, const char* category, FComponentRegistry* registry)
    : UView(frame, nullptr)
{
    const UScheme& scheme = UScheme::currentScheme();
    const int32_t m = scheme.getMetric(0);
    const int32_t width = frame.getWidth();
    const int32_t height = frame.getHeight();
    int32_t listBottom = height - m;
    if (!s_moreAddress.empty()) {
        const char* title = gpluginsview_detail::tr("Get more Plug-Ins!");
        const int32_t buttonHeight = scheme.getMetric(1);
        const int32_t buttonWidth = measureTextWidth(scheme.getFont(1), title) + 8;
        listBottom = height - 2 * m - buttonHeight;
        auto* link = new UTextButton(URect(m, listBottom + m, m + buttonWidth, listBottom + m + buttonHeight), 0,
                                     nullptr, title);
        link->setTarget(this, kMorePluginsTag);
        link->setAutosizeFlags(0x800);
        (void)addView(link);
        m_link = link;
    }
    m_list = new GPluginsView(URect(m, m, width - m, std::max(listBottom, m + 1)), category, true, nullptr, registry);
    (void)addView(m_list);
}

void GPluginsDialog::update(CmObject* sender, int32_t message)
{
    if (auto* value = castTo<UValue>(sender); value && value->getTag() == kMorePluginsTag && value->getValue() != 0) {
        (void)openWebAddress(s_moreAddress.c_str());
        return;
    }
    UView::update(sender, message);
}

bool showPluginsDialog(const char* category, const char* title)
{
    return runStandardDialog(new GPluginsDialog(URect(0, 0, 600, 400), category), 1, false, title);
}

// --- the preference page

GPluginsPreference::GPluginsPreference(const char* name, const char* category)
    : GPreference(name), m_category(category ? category : "")
{
}

UView* GPluginsPreference::createView(const URect& frame)
{
    URect place = frame;
    if (place.getWidth() < 300)
        place.right = place.left + 300;
    m_view = new GPluginsView(place, m_category.c_str(), true, nullptr);
    return m_view;
}

void GPluginsPreference::closeView()
{
    m_view = nullptr;
}
