#include "ui/window/umenubar.h"

#include <strings.h>

#include <algorithm>

#include "foundation/message/fmessage.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/menu.h"
#include "ui/draw/udrawport.h"
#include "ui/menu/usystemmenu.h"
#include "ui/view/uscheme.h"
#include "ui/window/ucontroller.h"
#include "ui/window/udesktop.h"
#include "ui/window/umdiclient.h"
#include "ui/window/uwindow.h"

CM_REGISTER_CLASS(UMenuBar, 0)

namespace menubar_detail {

UMenuBar::WindowsBrowserOpener s_windowsBrowserOpener = nullptr;

// Components ask for the application's menu bar; null while the window system has none.
Orvantide::FUnknown* answerApplicationMenuBar()
{
    UController* controller = UController::instance();
    UMenuBar* bar = controller ? controller->getMenuBar() : nullptr;
    if (!bar)
        return nullptr;
    bar->addReference();
    return bar->getBarInterface();
}

void registerMenuBarHostClass()
{
    (void)registerHostClass(FUID(Orvantide::IMenuBar::iid), &answerApplicationMenuBar);
}

const int32_t s_menuBarHostClass = registerStartupFunction(0, &registerMenuBarHostClass);

} // namespace menubar_detail

namespace {

// The document area of the window system.
class UMdiWindowArranger : public IWindowArranger {
public:
    static platform::MdiLayer* layer()
    {
        UController* controller = UController::instance();
        UMdiClient* client = controller ? controller->desktop().mdiClient() : nullptr;
        return client ? &client->layer() : nullptr;
    }
    void tile(bool horizontal) override
    {
        if (platform::MdiLayer* l = layer())
            (void)l->tile(horizontal);
    }
    void cascade() override
    {
        if (platform::MdiLayer* l = layer())
            (void)l->cascade();
    }
    void unmaximize(UWindow* window) override
    {
        platform::MdiLayer* l = layer();
        if (l && window->mdiWindow() != 0) {
            if (l->state(window->mdiWindow()) == platform::ShowState::Maximized)
                (void)l->restore(window->mdiWindow());
        } else {
            window->maximize(false);
        }
    }
    void minimize(UWindow* window) override
    {
        platform::MdiLayer* l = layer();
        if (l && window->mdiWindow() != 0)
            (void)l->minimize(window->mdiWindow());
        else
            window->minimize(true);
    }
    void restore(UWindow* window) override
    {
        platform::MdiLayer* l = layer();
        if (l && window->mdiWindow() != 0)
            (void)l->restore(window->mdiWindow());
        else
            window->minimize(false);
    }
    void closeActive() override
    {
        UController* controller = UController::instance();
        UMdiClient* client = controller ? controller->desktop().mdiClient() : nullptr;
        if (!client)
            return;
        if (UWindow* window = client->windowOf(client->layer().activeWindow()))
            (void)window->close();
    }
};

UMdiWindowArranger s_mdiArranger;

} // namespace

// --- UWindowMenu

int32_t UWindowMenu::windowItemCount() const
{
    int32_t n = 0;
    for (int32_t i = fixedCount; i < countItems(); ++i)
        if (getItem(i)->getTag() == kWindowItemTag && !getItem(i)->isSeparator())
            ++n;
    return n;
}

UWindow* UWindowMenu::windowAt(int32_t index) const
{
    int32_t n = 0;
    for (int32_t i = fixedCount; i < countItems(); ++i) {
        UMenuItem* item = getItem(i);
        if (item->getTag() != kWindowItemTag || item->isSeparator())
            continue;
        if (n++ == index)
            return static_cast<UWindow*>(item->getTarget());
    }
    return nullptr;
}

UCommandMenuItem* UWindowMenu::itemOf(const UWindow* window) const
{
    for (int32_t i = fixedCount; i < countItems(); ++i) {
        UMenuItem* item = getItem(i);
        if (item->getTag() == kWindowItemTag && item->getTarget() == window)
            return static_cast<UCommandMenuItem*>(item);
    }
    return nullptr;
}

// --- UMenuBar

UMenuBar::UMenuBar(uint32_t flags) : m_flags(flags & (kLocked | kNoSystemMenu))
{
    m_menus.reserve(10);
}

UMenuBar::~UMenuBar()
{
    uninstall();
    for (UMenu* menu : m_menus) {
        menu->setParent(nullptr);
        menu->releaseReference();
    }
}

IWindowArranger& UMenuBar::arranger()
{
    return m_arranger ? *m_arranger : s_mdiArranger;
}

UMenu* UMenuBar::menuAt(int32_t index) const
{
    return index < 0 || index >= countMenus() ? nullptr : m_menus[size_t(index)];
}

void UMenuBar::setLocked(bool locked)
{
    if (((m_flags & kLocked) != 0) == locked)
        return;
    m_flags = locked ? (m_flags | kLocked) : (m_flags & ~kLocked);
    for (UMenu* menu : m_menus)
        menu->setFlags(UMenuItem::kLocked, locked);
    redraw();
}

bool UMenuBar::addMenu(UMenu* menu)
{
    if (!menu || menu->getParent() || std::find(m_menus.begin(), m_menus.end(), menu) != m_menus.end())
        return false;
    m_menus.push_back(menu);
    menu->setParent(this);
    if (isInstalled() && !menu->isHidden())
        showMenu(menu, true);
    return true;
}

bool UMenuBar::addFixedMenu(UMenu* menu)
{
    if (!addMenu(menu))
        return false;
    menu->setFlags(UMenuItem::kFixedState, true);
    m_fixedMenu = menu;
    return true;
}

bool UMenuBar::removeMenu(UMenu* menu)
{
    auto it = std::find(m_menus.begin(), m_menus.end(), menu);
    if (it == m_menus.end())
        return false;
    if (isInstalled())
        showMenu(menu, false);
    m_menus.erase(it);
    menu->setParent(nullptr);
    if (menu == m_windowMenu)
        m_windowMenu = nullptr;
    if (menu == m_fixedMenu)
        m_fixedMenu = nullptr;
    return true;
}

void UMenuBar::update()
{
    for (UMenu* menu : m_menus)
        if (!(menu->getFlags() & UMenuItem::kNoTidy))
            menu->tidy();
    setUpdateQueued(false);
    ++m_updates;
    redraw();
}

UMenu* UMenuBar::findMenu(const char* name) const
{
    if (!name)
        return nullptr;
    for (UMenu* menu : m_menus)
        if (strcasecmp(menu->getName().c_str(), name) == 0)
            return menu;
    return nullptr;
}

bool UMenuBar::createWindowMenu()
{
    if (m_windowMenu)
        return false;
    auto* menu = new UWindowMenu(translateText("Window"));
    struct Row {
        int32_t tag;
        const char* title;
    };
    static const Row rows[] = {
        {kClose, "Close"},
        {kCloseAll, "Close All"},
        {kMinimizeAll, "Minimize All"},
        {kRestoreAll, "Restore All"},
        {0, "~-~"},
        {kTileHorizontally, "Tile Horizontally"},
        {kTileVertically, "Tile Vertically"},
        {kCascade, "Cascade"},
        {0, "~-~"},
        {kWindows, "Windows..."},
    };
    for (const Row& row : rows)
        (void)menu->addNewItem(row.tag ? translateText(row.title) : row.title, row.tag, row.tag ? this : nullptr);
    menu->fixedCount = menu->countItems();
    m_windowMenu = menu;
    enableWindowsBrowserItem();
    if (!addMenu(menu)) {
        m_windowMenu = nullptr;
        menu->releaseReference();
        return false;
    }
    return true;
}

void UMenuBar::install(UWindow* window)
{
    m_window = window;
    if (!m_systemMenu) {
        assignMenuMnemonics(std::vector<FMenuEntry*>(m_menus.begin(), m_menus.end()));
        if (!(m_flags & kNoSystemMenu)) {
            m_systemMenu = std::make_unique<USystemMenu>(true);
            for (UMenu* menu : m_menus) {
                if (menu->isHidden())
                    continue;
                menu->attach();
                int32_t position = 0;
                for (UMenu* before : m_menus) {
                    if (before == menu)
                        break;
                    if (before->isInserted())
                        ++position;
                }
                if (m_systemMenu->insertItem(*menu, position))
                    menu->setFlags(UMenuItem::kInserted, true);
            }
        }
    }
    m_flags |= kInstalled;
    redraw();
}

void UMenuBar::uninstall()
{
    for (UMenu* menu : m_menus) {
        menu->detach();
        menu->setFlags(UMenuItem::kInserted, false);
    }
    m_systemMenu.reset();
    m_flags &= ~kInstalled;
}

void UMenuBar::showMenu(UMenu* menu, bool show)
{
    if (m_systemMenu && menu) {
        if (show && !menu->isInserted()) {
            assignMenuMnemonics(std::vector<FMenuEntry*>(m_menus.begin(), m_menus.end()));
            menu->attach();
            int32_t position = 0;
            for (UMenu* before : m_menus) {
                if (before == menu)
                    break;
                if (before->isInserted())
                    ++position;
            }
            if (m_systemMenu->insertItem(*menu, position))
                menu->setFlags(UMenuItem::kInserted, true);
        } else if (!show && menu->isInserted()) {
            (void)m_systemMenu->removeItem(*menu);
            menu->setFlags(UMenuItem::kInserted, false);
            menu->detach();
        }
    }
    redraw();
}

bool UMenuBar::updateItem(UMenuItem& item, int32_t code)
{
    const bool done = !m_systemMenu || m_systemMenu->updateItem(item, code);
    redraw();
    return done;
}

UMenuItem* UMenuBar::findLeafById(UMenu& menu, int32_t id) const
{
    for (int32_t i = 0; i < menu.countItems(); ++i) {
        UMenuItem* item = menu.getItem(i);
        if (item->isHidden())
            continue;
        if (UMenu* sub = item->getSubmenu()) {
            if (UMenuItem* found = findLeafById(*sub, id))
                return found;
        } else if (item->getCommandId() == id) {
            return item;
        }
    }
    return nullptr;
}

bool UMenuBar::onCommand(const void* control, int32_t commandId)
{
    if (!isInstalled() || control)
        return false;
    UMenuItem* item = nullptr;
    for (UMenu* menu : m_menus)
        if (!menu->isHidden() && (item = findLeafById(*menu, commandId)) != nullptr)
            break;
    if (!item)
        return false;
    const int32_t tag = item->getTag();
    UController* controller = UController::instance();
    if (controller && controller->focusView() && tag >= 8 && tag <= 15) {
        FMessage message("MenuSelect");
        message.setInt64Arg("Tag", tag);
        if (controller->focusView()->notify(message) != 0)
            return true;
    }
    return item->select();
}

void UMenuBar::onInitMenuPopup(UMenu* menu)
{
    if (menu && menu == m_windowMenu)
        enableWindowsBrowserItem();
    if (menu && std::find(m_menus.begin(), m_menus.end(), menu) != m_menus.end())
        (void)menu->canSelect();
}

bool UMenuBar::handleKey(const UKeyCode& key)
{
    if (m_flags & kNoSystemMenu) {
        if (key.character == 0 && key.keyIndex == UKeyCode::kAltKey)
            return true;
    }
    for (UMenu* menu : m_menus)
        if (menu->handleKey(key))
            return true;
    return false;
}

platform::Rect UMenuBar::stripRect() const
{
    UController* controller = UController::instance();
    if (!controller)
        return {};
    const platform::Rect frame = controller->display().windowRect(controller->getFrameWindow());
    return {0, 0, frame.width, controller->stripHeight()};
}

void UMenuBar::redraw()
{
    UController* controller = UController::instance();
    if (!controller || controller->getMenuBar() != this || controller->getFrameWindow() == 0)
        return;
    controller->display().invalidate(controller->getFrameWindow(), stripRect());
}

std::vector<std::pair<UMenu*, platform::Rect>> UMenuBar::titleRects(const platform::Rect& strip) const
{
    std::vector<std::pair<UMenu*, platform::Rect>> rects;
    UScheme& scheme = UScheme::defaultScheme();
    static platform::Surface s_barMeasure(1, 1);
    UDrawPort port(s_barMeasure);
    port.setFont(scheme.getFont(1));
    int32_t x = strip.x;
    for (UMenu* menu : m_menus) {
        if (menu->isHidden())
            continue;
        const int32_t width = port.getStringWidth(menu->getTitle()) + 2 * kTitlePadding;
        rects.push_back({menu, {x, strip.y, width, strip.height}});
        x += width;
    }
    return rects;
}

void UMenuBar::draw(platform::Surface& target, const platform::Rect& strip)
{
    UScheme& scheme = UScheme::defaultScheme();
    UDrawPort port(target);
    platform::fillRect(target, strip, scheme.brushColor(34));
    const UMenu* selected = menuAt(m_selected);
    for (const auto& [menu, rect] : titleRects(strip)) {
        UFont font(scheme.getFont(1));
        if (menu == selected) {
            platform::fillRect(target, rect, scheme.brushColor(25));
            font.setColor(UColor::UColorFromTable(1));
        } else if (!menu->isEnabled() || (m_flags & kLocked)) {
            font.setColor(UColor::UColorFromTable(7));
        }
        port.setFont(font);
        port.drawStringInRect(menu->getTitle(), rect, 0, 0);
    }
}

int32_t UMenuBar::trackMenu(int32_t index)
{
    UController* controller = UController::instance();
    if (!controller || m_menus.empty() || (m_flags & kLocked))
        return platform::kMenuNone;
    const platform::Rect frame = controller->display().windowRect(controller->getFrameWindow());
    const platform::Rect strip = stripRect();
    int32_t chosen = platform::kMenuNone;
    for (int32_t guard = 0; guard < 1000; ++guard) {
        index = (index % countMenus() + countMenus()) % countMenus();
        UMenu* menu = m_menus[size_t(index)];
        platform::Rect title;
        for (const auto& [m, r] : titleRects(strip))
            if (m == menu)
                title = r;
        if (title.isEmpty()) {
            ++index;
            continue;
        }
        m_selected = index;
        redraw();
        onInitMenuPopup(menu);
        const bool wasBuilt = menu->isBuilt();
        menu->attach();
        platform::MenuTrackOptions options;
        options.barMode = true;
        options.barArea = {frame.x + strip.x, frame.y + strip.y, strip.width, strip.height};
        options.barTitle = {frame.x + title.x, frame.y + title.y, title.width, title.height};
        platform::MenuTracker::End end = platform::MenuTracker::End::Cancelled;
        platform::Point sweep;
        if (menu->countItems() > 0) {
            UController* c = controller;
            options.forward = [c](const platform::DisplayEvent& event) {
                if (event.type == platform::EventType::Paint && event.window == c->getFrameWindow())
                    c->paintFrame();
            };
            const int32_t id = USystemMenu::track(menu->getSystemMenu()->list(),
                                                  {options.barTitle.x, options.barTitle.bottom()}, options);
            chosen = id;
            end = USystemMenu::lastEnd();
            sweep = USystemMenu::lastSweepPoint();
        }
        if (!wasBuilt)
            menu->detach();
        if (end == platform::MenuTracker::End::MoveLeft) {
            --index;
            continue;
        }
        if (end == platform::MenuTracker::End::MoveRight) {
            ++index;
            continue;
        }
        if (end == platform::MenuTracker::End::Sweep) {
            const platform::Point local{sweep.x - frame.x, sweep.y - frame.y};
            bool found = false;
            for (const auto& [m, r] : titleRects(strip))
                if (r.contains(local)) {
                    index = static_cast<int32_t>(std::find(m_menus.begin(), m_menus.end(), m) - m_menus.begin());
                    found = true;
                }
            if (found)
                continue;
        }
        break;
    }
    m_selected = -1;
    redraw();
    if (chosen != platform::kMenuNone)
        (void)onCommand(nullptr, chosen);
    return chosen;
}

bool UMenuBar::mouseDown(platform::Point client)
{
    const platform::Rect strip = stripRect();
    if (!strip.contains(client))
        return false;
    for (const auto& [menu, rect] : titleRects(strip))
        if (rect.contains(client)) {
            (void)trackMenu(static_cast<int32_t>(std::find(m_menus.begin(), m_menus.end(), menu) - m_menus.begin()));
            return true;
        }
    return true;
}

bool UMenuBar::handleMenuKey(const UKeyCode& key)
{
    if (m_menus.empty() || (m_flags & kNoSystemMenu))
        return false;
    const bool altAlone = key.character == 0 && key.keyIndex == UKeyCode::kAltKey;
    const bool f10 = key.keyIndex == UKeyCode::kF1 + 9 && key.modifiers == 0;
    if (m_selected < 0) {
        if (altAlone || f10) {
            m_selected = 0;
            redraw();
            return true;
        }
        if (key.modifiers != UKeyCode::kAlt)
            return false;
    } else if (altAlone || f10 || key.keyIndex == UKeyCode::kEscape) {
        m_selected = -1;
        redraw();
        return true;
    }
    switch (key.keyIndex) {
    case UKeyCode::kLeft:
        if (m_selected >= 0) {
            m_selected = (m_selected + countMenus() - 1) % countMenus();
            redraw();
            return true;
        }
        return false;
    case UKeyCode::kRight:
        if (m_selected >= 0) {
            m_selected = (m_selected + 1) % countMenus();
            redraw();
            return true;
        }
        return false;
    case UKeyCode::kDown:
    case UKeyCode::kReturn:
    case UKeyCode::kEnter:
        if (m_selected >= 0) {
            (void)trackMenu(m_selected);
            return true;
        }
        return false;
    default:
        break;
    }
    uint8_t c = key.character;
    if (c == 0 && key.keyIndex >= UKeyCode::kDigit0 && key.keyIndex < UKeyCode::kLetterA + 26)
        c = static_cast<uint8_t>(key.keyIndex - 80);
    if (c == 0)
        return m_selected >= 0;
    auto lower = [](uint32_t ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; };
    assignMenuMnemonics(std::vector<FMenuEntry*>(m_menus.begin(), m_menus.end()));
    for (int32_t i = 0; i < countMenus(); ++i) {
        UMenu* menu = m_menus[size_t(i)];
        if (!menu->isHidden() && menu->getMnemonic() != 0 && lower(menu->getMnemonic()) == lower(c)) {
            (void)trackMenu(i);
            return true;
        }
    }
    return m_selected >= 0;
}

// --- window items

bool UMenuBar::groupsOwnedWindows() const
{
    UController* controller = UController::instance();
    const bool barWindowGroups = m_window && (m_window->stateFlags() & 0x8);
    return !controller || controller->startMode() != 1 || barWindowGroups;
}

std::string UMenuBar::windowItemTitle(UWindow* window) const
{
    std::string indent;
    if (groupsOwnedWindows())
        for (UWindow* owner = window->owner(); owner && owner != m_window; owner = owner->owner())
            indent += "  ";
    return indent + window->getTitle();
}

int32_t UMenuBar::placeOf(UWindow* window) const
{
    const int32_t count = m_windowMenu->windowItemCount();
    UWindow* owner = groupsOwnedWindows() ? window->owner() : nullptr;
    if (!owner)
        return count + static_cast<int32_t>(m_windowMenu->overflow.size());
    int32_t place = -1;
    auto related = [owner](UWindow* w) {
        for (UWindow* step = w; step; step = step->owner())
            if (step == owner)
                return true;
        return false;
    };
    for (int32_t i = 0; i < count; ++i)
        if (related(m_windowMenu->windowAt(i)))
            place = i + 1;
    return place < 0 ? count + static_cast<int32_t>(m_windowMenu->overflow.size()) : place;
}

bool UMenuBar::showWindowItem(UWindow* window, int32_t place)
{
    UWindowMenu& menu = *m_windowMenu;
    if (menu.windowItemCount() == 0 && menu.countItems() == menu.fixedCount)
        (void)menu.addSeparator();
    const int32_t index = menu.fixedCount + 1 + place;
    return menu.insertNewItem(index, windowItemTitle(window).c_str(), UWindowMenu::kWindowItemTag, window) != nullptr;
}

void UMenuBar::windowAdded(UWindow* window)
{
    if (!m_windowMenu || !window || m_windowMenu->itemOf(window) ||
        std::find(m_windowMenu->overflow.begin(), m_windowMenu->overflow.end(), window) != m_windowMenu->overflow.end())
        return;
    m_windowMenu->setEnabled(true);
    const int32_t count = m_windowMenu->windowItemCount();
    const int32_t place = placeOf(window);
    auto& overflow = m_windowMenu->overflow;
    if (count < UWindowMenu::kMaxWindowItems) {
        (void)showWindowItem(window, std::min(place, count));
        return;
    }
    if (place >= count) {
        // Appended, or owned by a window that sits in the overflow.
        if (place > count + static_cast<int32_t>(overflow.size()) - 1 || !window->owner())
            overflow.push_back(window);
        else
            overflow.insert(overflow.begin() + (place - count), window);
        return;
    }
    if (place >= UWindowMenu::kMaxWindowItems - 1) {
        overflow.insert(overflow.begin(), window);
        return;
    }
    // It takes a place among the first nine: the tenth goes to the front of the overflow.
    UWindow* tenth = m_windowMenu->windowAt(UWindowMenu::kMaxWindowItems - 1);
    (void)m_windowMenu->removeItem(m_windowMenu->itemOf(tenth));
    overflow.insert(overflow.begin(), tenth);
    (void)showWindowItem(window, place);
}

void UMenuBar::windowRemoved(UWindow* window)
{
    if (!m_windowMenu || !window)
        return;
    auto& overflow = m_windowMenu->overflow;
    if (auto it = std::find(overflow.begin(), overflow.end(), window); it != overflow.end()) {
        overflow.erase(it);
        return;
    }
    UCommandMenuItem* item = m_windowMenu->itemOf(window);
    if (!item)
        return;
    (void)m_windowMenu->removeItem(item);
    if (!overflow.empty()) {
        UWindow* next = overflow.front();
        overflow.erase(overflow.begin());
        windowAdded(next);
    }
    if (m_windowMenu->windowItemCount() == 0 && m_windowMenu->countItems() > m_windowMenu->fixedCount) {
        UMenuItem* last = m_windowMenu->getItem(m_windowMenu->countItems() - 1);
        if (last->isSeparator())
            (void)m_windowMenu->removeItem(last);
    }
}

void UMenuBar::windowTitleChanged(UWindow* window)
{
    if (!m_windowMenu)
        return;
    if (UCommandMenuItem* item = m_windowMenu->itemOf(window))
        item->setTitle(windowItemTitle(window).c_str());
}

std::vector<UWindow*> UMenuBar::listedWindows() const
{
    std::vector<UWindow*> windows;
    for (int32_t i = 0; i < m_windowMenu->windowItemCount(); ++i)
        windows.push_back(m_windowMenu->windowAt(i));
    windows.insert(windows.end(), m_windowMenu->overflow.begin(), m_windowMenu->overflow.end());
    return windows;
}

int32_t UMenuBar::notify(FMessage& message)
{
    if (!message.hasName("MenuSelect"))
        return 0;
    if (!m_windowMenu)
        return -1;
    switch (message.getInt64Arg("Tag")) {
    case kTileHorizontally:
        arranger().tile(true);
        break;
    case kTileVertically:
        arranger().tile(false);
        break;
    case kCascade:
        arranger().cascade();
        break;
    case kClose:
        arranger().closeActive();
        break;
    case kWindows:
        if (menubar_detail::s_windowsBrowserOpener) {
            UController* controller = UController::instance();
            menubar_detail::s_windowsBrowserOpener(controller && controller->startMode() == UController::kMdi);
        }
        break;
    case kCloseAll: {
        int32_t index = 0;
        while (index < m_windowMenu->windowItemCount()) {
            UWindow* window = m_windowMenu->windowAt(index);
            (void)window->close();
            // A window that closed took its item with it: the next one is at the same index.
            if (m_windowMenu->windowItemCount() > index && m_windowMenu->windowAt(index) == window)
                ++index;
        }
        break;
    }
    case kMinimizeAll:
        for (UWindow* window : listedWindows()) {
            arranger().unmaximize(window);
            arranger().minimize(window);
        }
        break;
    case kRestoreAll:
        for (UWindow* window : listedWindows())
            arranger().restore(window);
        break;
    default:
        break;
    }
    return 1;
}

void UMenuBar::setWindowsBrowserOpener(WindowsBrowserOpener opener)
{
    menubar_detail::s_windowsBrowserOpener = opener;
}

void UMenuBar::enableWindowsBrowserItem()
{
    if (!m_windowMenu)
        return;
    for (int32_t i = 0; i < m_windowMenu->fixedCount; ++i) {
        UMenuItem* item = m_windowMenu->getItem(i);
        if (item && item->getTag() == kWindows)
            item->setEnabled(menubar_detail::s_windowsBrowserOpener != nullptr);
    }
}

// --- the bar as components see it

Orvantide::tresult UMenuBar::queryInterface(const Orvantide::TUID iid, void** obj)
{
    if (Orvantide::offerInterface(iid, obj, this, {{Orvantide::IMenuBar::iid, &m_barFace}}))
        return Orvantide::kResultOk;
    return CmObject::queryInterface(iid, obj);
}

Orvantide::IMenu* UMenuBar::BarFace::getMenuAt(int32_t index)
{
    UMenu* menu = m_bar.menuAt(index);
    return menu ? menu->getMenuInterface() : nullptr;
}

Orvantide::IMenu* UMenuBar::BarFace::findMenuByPath(const char* path)
{
    if (!path)
        return nullptr;
    const std::string text = path;
    UMenu* menu = nullptr;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('/', start), text.size());
        const std::string name = text.substr(start, end - start);
        if (name.empty())
            return nullptr;
        if (!menu) {
            menu = m_bar.findMenu(name.c_str());
        } else {
            UMenuItem* item = menu->findItemByName(name.c_str());
            menu = item ? item->getSubmenu() : nullptr;
        }
        if (!menu)
            return nullptr;
        start = end + 1;
    }
    return menu->getMenuInterface();
}

Orvantide::tresult UMenuBar::BarFace::addMenu(Orvantide::IMenu* menu)
{
    UMenu* own = castTo<UMenu>(cmObjectOf(menu));
    if (!own)
        return Orvantide::kResultFalse;
    own->addReference();
    if (m_bar.addMenu(own))
        return Orvantide::kResultOk;
    own->releaseReference();
    return Orvantide::kResultFalse;
}

Orvantide::tresult UMenuBar::BarFace::removeMenu(Orvantide::IMenu* menu)
{
    UMenu* own = castTo<UMenu>(cmObjectOf(menu));
    if (!own || !m_bar.removeMenu(own))
        return Orvantide::kResultFalse;
    // The bar's reference, which removeMenu hands back.
    own->releaseReference();
    return Orvantide::kResultOk;
}

Orvantide::tresult UMenuBar::BarFace::update()
{
    m_bar.update();
    m_bar.setUpdateQueued(false);
    return Orvantide::kResultOk;
}
