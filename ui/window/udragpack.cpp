#include "ui/window/udragpack.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/path/fnpath.h"
#include "foundation/dialog/ialerthandler.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/cmstring.h"
#include "foundation/stream/fmemorystream.h"
#include "foundation/text/iobjectexporter.h"
#include "foundation/util/uclipboard.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "ui/view/uview.h"
#include "ui/window/udesktopdrop.h"

CM_REGISTER_CLASS(UDragPack, 0)

namespace {

constexpr int32_t kDragScrollMargin = 20;
constexpr uint32_t kNoDragScrollFlag = 0x2000;   // a view that never scrolls under a drag
constexpr uint32_t kDropButtons = 1 | 4;         // releasing both the primary and the secondary drops
constexpr int32_t kMaxListedNames = 20;

UView* rootOf(UView* view)
{
    while (view && view->getParent())
        view = view->getParent();
    return view;
}

// A UTF-8 name as it can stand on one line of a message in the program's code page: control
// characters and characters the code page lacks are written as their numbers (<U+4E2D>), bytes
// that are no UTF-8 as <0xFF>, so that the user can tell which file is meant.
std::string messageName(const std::string& name)
{
    std::string out;
    char number[16];
    size_t i = 0;
    while (i < name.size()) {
        const auto byte = static_cast<unsigned char>(name[i]);
        char32_t code = 0;
        size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= name.size();
        if (valid) {
            code = length == 1 ? byte : byte & (0xFF >> (length + 1));
            for (size_t k = 1; k < length; ++k) {
                const auto next = static_cast<unsigned char>(name[i + k]);
                valid = valid && (next & 0xC0) == 0x80;
                code = (code << 6) | (next & 0x3F);
            }
        }
        if (!valid) {
            std::snprintf(number, sizeof number, "<0x%02X>", byte);
            out += number;
            ++i;
            continue;
        }
        i += length;
        const char shown = code >= 0x20 && code != 0x7F ? platform::unicodeToAnsi(code) : platform::kReplacementChar;
        if (shown != platform::kReplacementChar || code == U'?')
            out += shown;
        else {
            std::snprintf(number, sizeof number, "<U+%04X>", static_cast<unsigned>(code));
            out += number;
        }
    }
    return out;
}

} // namespace

void UDragHost::warn(const char* message)
{
    runWarningAlert(message);
}

// --- construction

UDragPack::UDragPack()
{
    if (auto maker = UDragScroller::maker())
        m_scroller = maker(kDragScrollMargin);
}

UDragPack::UDragPack(CmObject* first, UView* source, uint32_t constructionFlags) : UDragPack()
{
    m_sourceView = source;
    if (constructionFlags & kAllowConstrain)
        m_flags |= kConstrainAllowed;
    if (constructionFlags & kAllowConstrain2)
        m_flags |= kConstrainAllowed2;
    if (constructionFlags & kCopyByModifiers)
        m_flags |= kModifierCopy;
    if (constructionFlags & kConstrainDominant)
        m_flags |= kAlwaysConstrain;
    becomeCurrent();
    if (UDragHost* host = UDragHost::installed()) {
        m_clickPoint = host->mousePosition();
        m_mousePoint = m_clickPoint;
        m_startPoint = m_clickPoint;
        if (UView* root = rootOf(source)) {
            const Orvantide::Point origin = host->windowOrigin(root);
            m_startPoint = {m_clickPoint.x - origin.x, m_clickPoint.y - origin.y};
            source->windowToLocal(m_startPoint);
        }
    }
    m_imageOffset = {m_startPoint.x - m_imageRect.x, m_startPoint.y - m_imageRect.y};
    (void)UDataPackage::add(first);
}

UDragPack::UDragPack(const SystemData& data) : UDragPack()
{
    m_flags = kExternal;
    becomeCurrent();
    if (!data.files.empty()) {
        m_droppedFiles = data.files;
        for (int32_t i = 0; i < getFileCount(); ++i)
            if (auto path = getDroppedItem(i))
                (void)UDataPackage::add(path.get());
    } else if (data.hasText) {
        m_droppedText = data.text;
        m_hasText = true;
        if (auto text = getDroppedItem(0))
            (void)UDataPackage::add(text.get());
    }
    if (s_convertPaths)
        convertPaths();
}

UDragPack::UDragPack(const UDragPack& other)
    : UDataPackage(other), m_lastModifiers(other.m_lastModifiers), m_imageRect(other.m_imageRect),
      m_mousePoint(other.m_mousePoint), m_clickPoint(other.m_clickPoint), m_imageOffset(other.m_imageOffset),
      m_startPoint(other.m_startPoint), m_sourceView(other.m_sourceView),
      m_flags(other.m_flags & ~(kAccepted | kFeedbackShown)), m_result(other.m_result),
      m_droppedFiles(other.m_droppedFiles), m_droppedText(other.m_droppedText), m_hasText(other.m_hasText)
{
    // A copy is a record of the drag, never a second drag: it targets nothing and draws nothing.
    if (auto maker = UDragScroller::maker())
        m_scroller = maker(kDragScrollMargin);
}

UDragPack::~UDragPack()
{
    setTargetView(nullptr);
    if (m_targetWindow)
        m_targetWindow->removeDependent(this);
    if (s_current == this)
        s_current = nullptr;
}

void UDragPack::becomeCurrent()
{
    s_current = this;
}

void UDragPack::update(CmObject* sender, int32_t message)
{
    if (message != 2 || !sender)
        return;
    // The view is going: forget it without calling it again.
    if (sender == m_targetView) {
        m_targetView = nullptr;
        m_flags &= ~(kAccepted | kVertical | kHorizontal);
    }
    if (sender == m_targetWindow)
        m_targetWindow = nullptr;
}

void UDragPack::setTargetView(UView* view)
{
    if (view == m_targetView)
        return;
    if (m_targetView)
        m_targetView->removeDependent(this);
    m_targetView = view;
    if (m_targetView)
        m_targetView->addDependent(this);
}

// --- settings

void UDragPack::setDragImageRect(const platform::Rect& rect)
{
    m_imageRect = rect;
    m_imageOffset = {m_startPoint.x - rect.x, m_startPoint.y - rect.y};
}

void UDragPack::setFeedback(std::unique_ptr<IDragFeedback> feedback)
{
    const bool shown = (m_flags & kFeedbackShown) != 0;
    if (shown)
        hideFeedback();
    m_feedback = std::move(feedback);
    if (shown)
        showFeedback();
}

bool UDragPack::isCopyModifier(uint32_t modifiers) const
{
    if (!(m_flags & kModifierCopy))
        return false;
    return m_modifierCallback ? m_modifierCallback->isCopy(modifiers) : (modifiers & 2) != 0;
}

bool UDragPack::isConstrainModifier(uint32_t modifiers) const
{
    return m_modifierCallback ? m_modifierCallback->isConstrain(modifiers) : (modifiers & 4) != 0;
}

// --- dropped items

int32_t UDragPack::getFileCount() const
{
    return m_droppedFiles.empty() ? 1 : static_cast<int32_t>(std::min<size_t>(m_droppedFiles.size(), INT32_MAX));
}

Orvantide::IPtr<CmObject> UDragPack::getDroppedItem(int32_t index) const
{
    if (!m_droppedFiles.empty()) {
        if (index < 0 || static_cast<size_t>(index) >= m_droppedFiles.size())
            return {};
        const std::string& name = m_droppedFiles[static_cast<size_t>(index)];
        const int16_t kind = platform::folderExists(name) ? FPath::kFolder : FPath::kFile;
        auto path = Orvantide::IPtr<FNPath>::adopt(new FNPath(kind));
        path->setSystemText(name, kind);
        return path;
    }
    if (!m_hasText)
        return {};
    std::string text;
    if (!platform::utf8ToAnsi(m_droppedText, text))
        return {};
    if (IObjectExporter* converter = getObjectExporter()) {
        auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
        stream->setFileType(UClipboard::textFileType());
        if (stream->write(text.data(), static_cast<int64_t>(text.size())) == static_cast<int64_t>(text.size())) {
            stream->rewind();
            if (auto object = converter->readObject(*stream, CmString::kClassName))
                return object;
        }
    }
    // Without a converter the text still arrives, up to its first zero byte as a text would.
    return Orvantide::IPtr<CmObject>::adopt(new CmString(text.c_str()));
}

// --- transfer formats

std::vector<int32_t> UDragPack::availableFormats() const
{
    std::vector<int32_t> formats;
    IObjectExporter* converter = getObjectExporter();
    bool text = false;
    bool files = false;
    for (int32_t i = 0; i < count(); ++i) {
        CmObject* object = getAt(i, nullptr);
        text = text || (converter && converter->canExport(object, UClipboard::textFileType()));
        files = files || object->isA("FNPath");
    }
    if (text)
        formats.push_back(kFormatText);
    if (files)
        formats.push_back(kFormatFileList);
    return formats;
}

bool UDragPack::getData(int32_t format, std::vector<uint8_t>& out) const
{
    out.clear();
    if (format == kFormatText) {
        IObjectExporter* converter = getObjectExporter();
        for (int32_t i = 0; converter && i < count(); ++i) {
            CmObject* object = getAt(i, nullptr);
            if (!converter->canExport(object, UClipboard::textFileType()))
                continue;
            auto stream = Orvantide::IPtr<FMemoryStream>::adopt(new FMemoryStream);
            stream->setFileType(UClipboard::textFileType());
            if (!converter->exportToStream(object, *stream))
                return false;
            out.assign(stream->getData(), stream->getData() + stream->getSize());
            return true;
        }
        return false;
    }
    if (format != kFormatFileList)
        return false;
    constexpr uint32_t kHeaderSize = 20;
    out.assign(kHeaderSize, 0);
    out[0] = static_cast<uint8_t>(kHeaderSize);   // the rest of the header is 0
    bool any = false;
    for (int32_t i = 0; i < count(); ++i) {
        const CmObject* object = getAt(i, "FNPath");
        FString text;
        // A name the 8-bit form cannot carry would reach another file: it is left out.
        if (!object || !FNPath::toCodePage(FString(static_cast<const FNPath*>(object)->getSystemText().c_str()), text))
            continue;
        const char* bytes = text.getText();
        out.insert(out.end(), bytes, bytes + std::strlen(bytes));
        out.push_back(0);
        any = true;
    }
    out.push_back(0);
    if (!any)
        out.clear();
    return any;
}

// --- the loop

int32_t UDragPack::doDragDrop()
{
    m_result = kRefused;
    UDragHost* host = UDragHost::installed();
    if (!host)
        return m_result;
    // A target's reaction may release the source's last reference.
    const auto keep = Orvantide::IPtr<UDragPack>::share(this);
    host->beginCapture();
    Orvantide::Point last = host->mousePosition();
    uint32_t lastModifiers = host->modifiers();
    dragOverAt(last);
    bool dropped = false;
    for (;;) {
        if (host->escapePressed())
            break;
        if ((host->mouseButtons() & kDropButtons) == 0) {
            (void)dropAt(host->mousePosition());
            dropped = true;
            break;
        }
        if (!host->trackingStep())
            break;
        const Orvantide::Point now = host->mousePosition();
        const uint32_t modifiers = host->modifiers();
        if (!(now == last) || modifiers != lastModifiers) {
            dragOverAt(now);
            last = now;
            lastModifiers = modifiers;
        } else if (m_targetView && (host->mouseButtons() & kDropButtons)) {
            autoScroll(now, toTarget(now));
        }
    }
    if (!dropped)
        endTracking();
    host->setDragCursor(UDragHost::kNone);
    host->endCapture();
    return m_result;
}

void UDragPack::dragOverAt(const Orvantide::Point& screen)
{
    UDragHost* host = UDragHost::installed();
    if (!host)
        return;
    UView* window = host->windowAt(screen);
    if (window != m_targetWindow) {
        if (m_targetWindow)
            leaveTarget();
        enterWindow(window);
    }
    trackDrag(screen);

    const uint32_t modifiers = host->modifiers();
    bool copy = true;
    if (m_targetView && !isExternal())
        copy = isCopyModifier(modifiers);
    host->setDragCursor(!isAccepted() ? UDragHost::kNoDrop : copy ? UDragHost::kCopy : UDragHost::kMove);
    // The first report only records the decision; later changes also tell the feedback.
    const bool changed = m_copyDecided && (copy != isCopyMode() || modifiers != m_lastModifiers);
    if (!m_copyDecided || changed) {
        m_copyDecided = true;
        setCopyMode(copy);
        m_lastModifiers = modifiers;
        if (changed && m_feedback && (m_flags & kFeedbackShown))
            m_feedback->move(*this, m_targetView, m_mousePoint);
    }
}

void UDragPack::enterWindow(UView* window)
{
    if (m_targetWindow)
        m_targetWindow->removeDependent(this);
    m_targetWindow = window;
    if (m_targetWindow)
        m_targetWindow->addDependent(this);
}

Orvantide::Point UDragPack::toTarget(const Orvantide::Point& screen) const
{
    Orvantide::Point local = screen;
    UDragHost* host = UDragHost::installed();
    if (!host || !m_targetWindow)
        return local;
    const Orvantide::Point origin = host->windowOrigin(m_targetWindow);
    local = {screen.x - origin.x, screen.y - origin.y};
    if (m_targetView)
        m_targetView->windowToLocal(local);
    return local;
}

bool UDragPack::targetHolds(const Orvantide::Point& local) const
{
    URect visible;
    return m_targetView && m_targetView->getVisibleRect(visible) && visible.pointInside(local) &&
           rootOf(m_targetView) == m_targetWindow;
}

void UDragPack::applyConstraint(Orvantide::Point& point)
{
    if (m_targetView != m_sourceView || !(m_flags & (kConstrainAllowed | kConstrainAllowed2)))
        return;
    UDragHost* host = UDragHost::installed();
    const bool active = (m_flags & kAlwaysConstrain) || (host && isConstrainModifier(host->modifiers()));
    if (!active) {
        m_flags &= ~(kVertical | kHorizontal);
        return;
    }
    if ((m_flags & kAlwaysConstrain) || !(m_flags & (kVertical | kHorizontal))) {
        m_flags &= ~(kVertical | kHorizontal);
        const int32_t dx = std::abs(point.x - m_startPoint.x);
        const int32_t dy = std::abs(point.y - m_startPoint.y);
        m_flags |= dy < dx ? kHorizontal : kVertical;
    }
    if (m_flags & kVertical)
        point.x = m_startPoint.x;
    else
        point.y = m_startPoint.y;
}

bool UDragPack::askDragOver(const Orvantide::Point& local)
{
    const bool accepted = m_targetView && m_targetView->dragOver(local, this);
    // The target may have gone while it answered.
    setFlag(kAccepted, accepted && m_targetView);
    return isAccepted();
}

void UDragPack::trackDrag(const Orvantide::Point& screen)
{
    if (!m_targetWindow)
        return;
    if (m_targetView) {
        const Orvantide::Point local = toTarget(screen);
        if (targetHolds(local)) {
            Orvantide::Point constrained = local;
            applyConstraint(constrained);
            const Orvantide::Point before = m_mousePoint;
            const Orvantide::Point point{screen.x + constrained.x - local.x, screen.y + constrained.y - local.y};
            const bool accepted = askDragOver(constrained);
            m_mousePoint = point;
            if (accepted) {
                if (!(m_flags & kFeedbackShown)) {
                    if (m_feedback || m_defaultShown)
                        showFeedback();
                } else if (!(before == point)) {
                    if (m_feedback)
                        m_feedback->move(*this, m_targetView, point);
                    else if (m_defaultShown) {
                        // The default frame follows: removed where it was, drawn where it is.
                        UDragHost* host = UDragHost::installed();
                        host->invertFeedbackFrame(m_defaultRect);
                        m_defaultRect = defaultFeedbackRect();
                        host->invertFeedbackFrame(m_defaultRect);
                    }
                }
            } else if (m_flags & kFeedbackShown) {
                hideFeedback();
            }
            return;
        }
        leaveTarget();
    }
    if (!m_targetWindow)
        return;
    // The point the search is made for is where feedback shows.
    m_mousePoint = screen;
    const Orvantide::Point origin = UDragHost::installed()->windowOrigin(m_targetWindow);
    (void)findTarget(m_targetWindow, {screen.x - origin.x, screen.y - origin.y});
}

void UDragPack::leaveTarget()
{
    if (m_targetView) {
        const auto keep = Orvantide::IPtr<UView>::share(m_targetView);
        m_targetView->dragLeave(toTarget(m_mousePoint), this);
    }
    hideFeedback();
    m_feedback.reset();
    m_defaultShown = false;
    m_flags &= ~(kAccepted | kVertical | kHorizontal);
    setTargetView(nullptr);
}

bool UDragPack::findTarget(UView* view, const Orvantide::Point& point)
{
    if (!view || !view->isEnabled() || !view->isVisible())
        return false;
    // Subviews are clipped to their parent, so nothing below a view outside the point takes it.
    if (!view->getSizeRect().pointInside(point))
        return false;
    URect visible;
    if (view->getVisibleRect(visible) && visible.pointInside(point)) {
        const auto keep = Orvantide::IPtr<UView>::share(view);
        setTargetView(view);
        if (view->dragEnter(point, this) && m_targetView == view) {
            const bool accepted = askDragOver(point);
            if (accepted && m_feedback)
                showFeedback();
            return true;
        }
        setTargetView(nullptr);
    }
    // A copy: a subview's reaction may change the list.
    const std::vector<UView*> subviews = view->subviews();
    for (UView* subview : subviews) {
        Orvantide::Point local = point;
        subview->parentToLocal(local);
        if (findTarget(subview, local))
            return true;
    }
    return false;
}

void UDragPack::autoScroll(const Orvantide::Point& screen, const Orvantide::Point& local)
{
    if (!m_scroller || !m_targetView || (m_targetView->getFlags() & kNoDragScrollFlag))
        return;
    if (!m_scroller->compute(m_targetView, screen))
        return;
    const bool shown = (m_flags & kFeedbackShown) != 0;
    if (shown)
        hideFeedback();
    m_scroller->apply();
    if (shown)
        showFeedback();
    const bool was = isAccepted();
    if (askDragOver(local) != was) {
        if (isAccepted() && m_feedback)
            showFeedback();
        else if (!isAccepted())
            hideFeedback();
    }
}

int32_t UDragPack::dropAt(const Orvantide::Point& screen)
{
    const auto keep = Orvantide::IPtr<UDragPack>::share(this);
    m_result = kRefused;
    if (m_targetView && isAccepted()) {
        const auto target = Orvantide::IPtr<UView>::share(m_targetView);
        Orvantide::Point local = toTarget(screen);
        applyConstraint(local);
        hideFeedback();
        m_result = target->drop(local, this);
        if (m_result < kRefused || m_result > kCopied)
            m_result = kRefused;
        if (m_result != kRefused && m_targetWindow)
            if (UDragHost* host = UDragHost::installed())
                host->activateWindow(m_targetWindow);
    }
    endTracking();
    return m_result;
}

void UDragPack::endTracking()
{
    if (m_targetView) {
        const auto keep = Orvantide::IPtr<UView>::share(m_targetView);
        m_targetView->dragLeave(toTarget(m_mousePoint), this);
    }
    hideFeedback();
    m_feedback.reset();
    m_defaultShown = false;
    setTargetView(nullptr);
    enterWindow(nullptr);
    if (m_scroller)
        m_scroller->reset();
    m_flags &= ~(kAccepted | kVertical | kHorizontal);
}

// --- feedback

platform::Rect UDragPack::defaultFeedbackRect() const
{
    return {m_mousePoint.x - m_imageOffset.x, m_mousePoint.y - m_imageOffset.y, m_imageRect.width, m_imageRect.height};
}

void UDragPack::showFeedback()
{
    if (m_flags & kFeedbackShown)
        return;
    m_flags |= kFeedbackShown;
    if (m_feedback) {
        m_feedback->show(*this, m_targetView);
        return;
    }
    m_defaultShown = true;
    m_defaultRect = defaultFeedbackRect();
    if (UDragHost* host = UDragHost::installed())
        host->invertFeedbackFrame(m_defaultRect);
}

void UDragPack::hideFeedback()
{
    if (!(m_flags & kFeedbackShown))
        return;
    m_flags &= ~kFeedbackShown;
    if (m_feedback) {
        m_feedback->hide(*this, m_targetView);
        return;
    }
    if (UDragHost* host = UDragHost::installed())
        host->invertFeedbackFrame(m_defaultRect);
}

// --- drops from other programs

int32_t UDragPack::dropSystemData(const std::vector<std::string>& utf8Files, const std::string* utf8Text,
                                  const Orvantide::Point& screen)
{
    UDragHost* host = UDragHost::installed();
    // Our own drag is running its loop: another program cannot drop in the middle of it.
    if (!host || s_current)
        return kRefused;
    SystemData data;
    std::vector<const std::string*> refused;
    for (const std::string& name : utf8Files) {
        FString shown;
        if (!name.empty() && FNPath::toCodePage(FString(name.c_str(), static_cast<int32_t>(name.size())), shown) &&
            name.find('\0') == std::string::npos)
            data.files.push_back(name);
        else
            refused.push_back(&name);
    }
    if (!refused.empty()) {
        std::string message = "These files cannot be dropped: the program cannot show their names.";
        for (size_t i = 0; i < refused.size() && i < static_cast<size_t>(kMaxListedNames); ++i) {
            message += '\n';
            message += messageName(*refused[i]);
        }
        if (refused.size() > static_cast<size_t>(kMaxListedNames))
            message += "\n... and " + std::to_string(refused.size() - kMaxListedNames) + " more";
        host->warn(message.c_str());
    }
    if (data.files.empty()) {
        if (!utf8Text || !utf8Files.empty())
            return kRefused;
        data.text = *utf8Text;
        data.hasText = true;
    }

    auto pack = Orvantide::IPtr<UDragPack>::adopt(new UDragPack(data));
    UView* window = host->windowAt(screen);
    if (!window) {
        UDesktopDropTarget desktop;
        int32_t result = kRefused;
        if (desktop.dragEnter(*pack) && desktop.dragOver(*pack))
            result = desktop.drop(*pack);
        desktop.dragLeave(*pack);
        pack->m_result = result;
        return result;
    }
    pack->m_mousePoint = screen;
    pack->dragOverAt(screen);
    return pack->dropAt(screen);
}

// --- text feedback

UDragTextFeedback::UDragTextFeedback(const std::string& text)
{
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        m_lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

void UDragTextFeedback::show(UDragPack& pack, UView* target)
{
    move(pack, target, pack.getMousePoint());
}

void UDragTextFeedback::hide(UDragPack&, UView*)
{
    UDragHost* host = UDragHost::installed();
    if (m_shown && host)
        host->eraseFeedbackArea(m_drawn);
    m_shown = false;
}

void UDragTextFeedback::move(UDragPack& pack, UView* target, const Orvantide::Point& point)
{
    hide(pack, target);
    if (UDragHost* host = UDragHost::installed()) {
        m_drawn = host->drawFeedbackText(m_lines, point);
        m_shown = true;
    }
}
