#include "foundation/value/gmodel.h"

#include <vector>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(GModel, 0)

GModel::GModel(const char* name)
{
    m_name.assign(name ? name : "");
}

void GModel::setName(const char* name)
{
    m_name.assign(name ? name : "");
}

bool GModel::writeObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeStringWithLength(m_name.isEmpty() ? "" : m_name.getText()))
        return false;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool GModel::readObject(FObjectArchiveBase& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // A stored length of 0 stands for a null name, which the reader answers as null too.
    int32_t length = 0;
    if (!stream->readInt32(length) || length < 0)
        return false;
    if (length == 0) {
        m_name.assign("");
        return archive.getError() == FObjectArchiveBase::kNoError;
    }
    if (length > archive.getBytesLeft())
        return false;
    std::vector<char> text(static_cast<size_t>(length));
    if (stream->read(text.data(), length) != length || text.back() != 0)
        return false;
    m_name.assign(text.data());
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool GModel::storeAttributes(FAttributes& attributes)
{
    if (!m_name.isEmpty())
        attributes.setText("Name", m_name.getText());
    return true;
}

bool GModel::restoreAttributes(FAttributes& attributes)
{
    const char* name = attributes.getText("Name");
    m_name.assign(name ? name : "");
    return true;
}
