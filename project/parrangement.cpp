#include "project/parrangement.h"

#include <atomic>
#include <string>

#include "files/path/fnpath.h"
#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fstring.h"
#include "foundation/text/ftranslationtable.h"
#include "platform/file.h"
#include "project/mdatanode.h"
#include "project/mprojectlist.h"
#include "project/mprojectsetup.h"
#include "project/mversionrecord.h"

CM_REGISTER_CLASS(PArrangement, 3)
CM_REGISTER_PERSISTENT(PArrangement)
// A plain second record: files name the class "PArrangement", either name makes one.
static CmClassInfo s_arrangementAliasInfo(PArrangement::kAliasName, GDocument::ownClassInfo(),
                                          &cmCreate<PArrangement>, static_cast<uint16_t>(sizeof(PArrangement)), 3);
static FPersistentClassEntry s_arrangementAliasPersistent(PArrangement::kAliasName);

using Orvantide::IPtr;

namespace {

std::atomic<bool> s_writingCopy{false};
std::atomic<bool> s_autoSaving{false};

constexpr double kDefaultRate = 44100.0;
constexpr int32_t kDefaultSampleSize = 16;

} // namespace

PArrangement::PArrangement() = default;

PArrangement::PArrangement(const char* folder)
{
    m_setup = IPtr<PArrangeSetup>::adopt(new PArrangeSetup(folder != nullptr));
    if (folder && *folder && !platform::folderExists(folder) && !platform::makeFolders(folder))
        m_lastError = "Could not create project directory!";
    m_root = MRoot::createForProject(this);
    m_root->setStart(0.0);
    m_root->setLength(m_setup->getLength().getSeconds());
    if (folder && *folder) {
        std::string text = folder;
        if (text.back() != '/')
            text += '/';
        auto path = IPtr<FNPath>::adopt(new FNPath(text.c_str(), FNPath::kFolder));
        m_root->setWorkingDirectory(path.get());
    }
    makeUniqueName();
    if (MProject* list = MProject::instance())
        list->addProject(m_root.get());
}

PArrangement::PArrangement(const PArrangement& other)
    : GDocument(other), m_author(other.m_author), m_company(other.m_company), m_defaultTitle(other.m_defaultTitle)
{
    setPath(nullptr);
    clearModified();
}

PArrangement::~PArrangement()
{
    leaveProjectList();
    if (m_root)
        m_root->setDocument(nullptr);
}

void PArrangement::leaveProjectList()
{
    if (!m_root)
        return;
    if (MProject* list = MProject::instance())
        list->removeProject(m_root.get());
}

void PArrangement::setWritingCopy(bool on)
{
    s_writingCopy.store(on);
}

void PArrangement::setAutoSaving(bool on)
{
    s_autoSaving.store(on);
}

void PArrangement::makeUniqueName()
{
    const char* base = translateText("Untitled");
    MProject* list = MProject::instance();
    for (int32_t n = 1;; ++n) {
        const std::string candidate = base + std::to_string(n);
        bool taken = false;
        for (int32_t i = 0; list && i < list->getProjectCount() && !taken; ++i) {
            auto* other = dynamic_cast<PArrangement*>(list->getProject(i)->getDocument());
            taken = other && other != this && !other->getPath() &&
                    other->getName().compare(candidate.c_str(), Orvantide::kCompareByDefault) == 0;
        }
        if (!taken) {
            setName(candidate.c_str());
            return;
        }
    }
}

bool PArrangement::hasUnsavedChanges(bool ignoreAutoSave) const
{
    if (isModified())
        return true;
    if ((m_stateFlags & kAutoSavedChanges) != 0 && !ignoreAutoSave)
        return true;
    return m_root && (m_root->getState() & MRoot::kStateModified) != 0;
}

void PArrangement::clearModified()
{
    if (m_root)
        m_root->setState(m_root->getState() & ~MRoot::kStateModified);
    GDocument::clearModified();
}

double PArrangement::getEffectiveSampleRate() const
{
    return m_setup ? m_setup->getEffectiveSampleRate() : kDefaultRate;
}

double PArrangement::getSampleRate() const
{
    return m_setup ? static_cast<double>(m_setup->getSampleRate()) : kDefaultRate;
}

int32_t PArrangement::getSampleSize() const
{
    return m_setup ? m_setup->getSampleSize() : kDefaultSampleSize;
}

std::string PArrangement::getFilePath() const
{
    auto* path = castTo<FNPath>(getPath());
    return path ? path->getSystemText() : std::string();
}

void PArrangement::filePathChanged(const std::string& path)
{
    auto object = IPtr<FNPath>::adopt(new FNPath(path.c_str(), FNPath::kFile));
    setPath(object.get());
}

void PArrangement::setPath(CmObject* path)
{
    GDocument::setPath(path);
    // Views showing the project name follow the file.
    if (m_root && m_root->getNode()) {
        m_root->getNode()->addFlags(MDataNode::kChangeName);
        m_root->getNode()->deferChanged(1);
    }
}

void PArrangement::update(CmObject* sender, int32_t message)
{
    if (sender && sender == m_root.get() && m_setup)
        m_setup->setLength(m_root->getLength());
    GDocument::update(sender, message);
}

void PArrangement::adopt(IPtr<MRoot> root, IPtr<PArrangeSetup> setup)
{
    leaveProjectList();
    if (m_root)
        m_root->setDocument(nullptr);
    m_root = std::move(root);
    m_setup = std::move(setup);
    m_root->setDocument(this);
    if (MProject* list = MProject::instance())
        list->addProject(m_root.get());
    clearModified();
}

void PArrangement::beforeWriting(bool& hadUnsavedChanges)
{
    hadUnsavedChanges = hasUnsavedChanges(false);
}

void PArrangement::afterWriting(bool hadUnsavedChanges)
{
    if (s_writingCopy.load())
        return;
    clearModified();
    if (s_autoSaving.load() && hadUnsavedChanges)
        m_stateFlags |= kAutoSavedChanges;
    else
        m_stateFlags &= ~kAutoSavedChanges;
}

bool PArrangement::writeObject(FObjectArchiveBase& archive)
{
    if (!m_root || !m_setup)
        return false;
    bool unsaved = false;
    beforeWriting(unsaved);
    const bool ok = archive.writeObject(m_root.get()) && archive.writeObject(m_setup.get()) &&
                    storedtext::write(archive, m_author) && storedtext::write(archive, m_company) &&
                    storedtext::write(archive, m_defaultTitle) && archive.getError() == FObjectArchiveBase::kNoError;
    if (ok)
        afterWriting(unsaved);
    return ok;
}

bool PArrangement::readObject(FObjectArchiveBase& archive)
{
    const int16_t version = archive.getVersion();
    auto root = castTo<MRoot>(archive.readObject(MRoot::kClassName));
    if (!root)
        return false;
    auto setup = castTo<PArrangeSetup>(archive.readObject(PArrangeSetup::kClassName));
    if (!setup)
        return false;
    std::string author;
    std::string company;
    std::string title;
    if (version >= 1 && !(storedtext::read(archive, author) && storedtext::read(archive, company) &&
                          storedtext::read(archive, title))) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    // The window layouts of version 2 belong to the window manager, which is not part of the model.
    if (version == 2)
        (void)archive.readObject(nullptr);
    if (archive.getError() != FObjectArchiveBase::kNoError)
        return false;
    m_author = std::move(author);
    m_company = std::move(company);
    m_defaultTitle = std::move(title);
    adopt(std::move(root), std::move(setup));
    return true;
}

bool PArrangement::storeAttributes(FAttributes& attributes)
{
    if (!m_root || !m_setup)
        return false;
    bool unsaved = false;
    beforeWriting(unsaved);
    bool ok = attributes.setPlainObject("Data Root", m_root.get()) && attributes.setPlainObject("Setup", m_setup.get());
    if (!m_author.empty())
        attributes.setText("Author", m_author.c_str());
    if (!m_company.empty())
        attributes.setText("Company", m_company.c_str());
    if (!m_defaultTitle.empty())
        attributes.setText("Def-Title", m_defaultTitle.c_str());
    if (ok)
        afterWriting(unsaved);
    return ok;
}

bool PArrangement::restoreAttributes(FAttributes& attributes)
{
    auto root = castTo<MRoot>(attributes.getObject("Data Root", MRoot::kClassName));
    if (!root)
        return false;
    auto setup = castTo<PArrangeSetup>(attributes.getObject("Setup", PArrangeSetup::kClassName));
    if (!setup)
        setup = IPtr<PArrangeSetup>::adopt(new PArrangeSetup(false));
    const char* author = attributes.getText("Author");
    const char* company = attributes.getText("Company");
    const char* title = attributes.getText("Def-Title");
    m_author = author ? author : "";
    m_company = company ? company : "";
    m_defaultTitle = title ? title : "";
    adopt(std::move(root), std::move(setup));
    return true;
}
