#include "score/mscoreevent.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/object/fhostclasses.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fstream.h"
#include "midi/parts/iscoretextevents.h"

CM_REGISTER_CLASS(MScoreEvent, 0)
CM_REGISTER_PERSISTENT(MScoreEvent)

namespace scoreevent_detail {

// A stored text longer than this is malformed.
constexpr int32_t kMaxStoredText = 50000;

class ScoreTextEvents : public IScoreTextEvents {
public:
    Orvantide::IPtr<MEvent> makeTextEvent(const char* text, bool lyric) override
    {
        return Orvantide::IPtr<MEvent>::adopt(
            new MScoreEvent(MScoreEvent::kText, text, lyric ? ScTextAttrib::kLyric : 0));
    }
    bool readTextEvent(const MEvent* event, Orvantide::String& text, bool& lyric) override
    {
        const auto* score =
            event && event->isA(MScoreEvent::kClassName) ? static_cast<const MScoreEvent*>(event) : nullptr;
        if (!score || score->getType() != MScoreEvent::kText)
            return false;
        text.assign(score->getTextAttrib().text.c_str());
        lyric = score->getTextAttrib().isLyric();
        return true;
    }
};

void installScoreTextEvents()
{
    MScoreEvent::installTextEvents();
}

const int32_t s_scoreTextEvents = registerStartupFunction(0, &installScoreTextEvents);

} // namespace scoreevent_detail

MScoreEvent::MScoreEvent(int16_t type, const char* text, uint32_t textFlags) : m_type(type)
{
    m_textAttrib.text = text ? text : "";
    m_textAttrib.flags = textFlags;
}

void MScoreEvent::installTextEvents()
{
    static scoreevent_detail::ScoreTextEvents s_events;
    IScoreTextEvents::install(&s_events);
}

bool MScoreEvent::writeObject(FObjectArchiveBase& archive)
{
    if (!MEvent::writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    const auto length = static_cast<int32_t>(m_textAttrib.text.size());
    if (!stream || !stream->writeInt16(m_type) || !stream->writeInt32(length) ||
        stream->write(m_textAttrib.text.data(), length) != length ||
        !stream->writeInt32(static_cast<int32_t>(m_textAttrib.flags))) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return true;
}

bool MScoreEvent::readObject(FObjectArchiveBase& archive)
{
    if (!MEvent::readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    int32_t length = 0;
    if (!stream || !stream->readInt16(m_type) || !stream->readInt32(length)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    if (length < 0 || length > scoreevent_detail::kMaxStoredText || length > archive.getBytesLeft()) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    std::string text(static_cast<size_t>(length), '\0');
    int32_t flags = 0;
    if (stream->read(text.data(), length) != length || !stream->readInt32(flags)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    m_textAttrib.text = std::move(text);
    m_textAttrib.flags = static_cast<uint32_t>(flags);
    return true;
}

bool MScoreEvent::storeAttributes(FAttributes& attributes)
{
    if (!MEvent::storeAttributes(attributes))
        return false;
    if (m_type != kText)
        attributes.setInt64("Type", m_type);
    if (!m_textAttrib.text.empty())
        attributes.setText("Text", m_textAttrib.text.c_str());
    if (m_textAttrib.flags != 0)
        attributes.setInt64("TextFlags", m_textAttrib.flags);
    return true;
}

bool MScoreEvent::restoreAttributes(FAttributes& attributes)
{
    if (!MEvent::restoreAttributes(attributes))
        return false;
    (void)attributes.getInt16("Type", m_type);
    Orvantide::String text;
    if (attributes.getString("Text", text))
        m_textAttrib.text = text.getText();
    (void)attributes.getInt32("TextFlags", m_textAttrib.flags);
    return true;
}
