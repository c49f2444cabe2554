#include <vector>

#include <gtest/gtest.h>

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchive.h"
#include "foundation/object/fstring.h"
#include "foundation/stream/fmemorystream.h"
#include "midi/parts/iscoretextevents.h"
#include "midi/parts/mmidieditmethods.h"
#include "project/mcontext.h"
#include "score/mscoreevent.h"

namespace scoreevent_test {

using Orvantide::IPtr;

TEST(ScoreTextEvents, TheMidiSideMakesAndReadsLyrics)
{
    MScoreEvent::installTextEvents();
    IScoreTextEvents* texts = IScoreTextEvents::installed();
    ASSERT_NE(texts, nullptr);
    IPtr<MEvent> lyric = texts->makeTextEvent("la", true);
    IPtr<MEvent> words = texts->makeTextEvent("Verse", false);
    ASSERT_TRUE(lyric && words);
    Orvantide::String text;
    bool isLyric = false;
    ASSERT_TRUE(texts->readTextEvent(lyric.get(), text, isLyric));
    EXPECT_STREQ(text.getText(), "la");
    EXPECT_TRUE(isLyric);
    ASSERT_TRUE(texts->readTextEvent(words.get(), text, isLyric));
    EXPECT_STREQ(text.getText(), "Verse");
    EXPECT_FALSE(isLyric);
    auto other = IPtr<MScoreEvent>::adopt(new MScoreEvent(1, "x", 0));
    EXPECT_FALSE(texts->readTextEvent(other.get(), text, isLyric));
    EXPECT_FALSE(texts->readTextEvent(nullptr, text, isLyric));

    MContext context(static_cast<MRoot*>(nullptr));
    EXPECT_TRUE(MMidiPartEditMethods::instance().acceptsEvent(lyric.get(), context));
}

TEST(ScoreTextEvents, BothFormsKeepTheText)
{
    auto event = IPtr<MScoreEvent>::adopt(new MScoreEvent(MScoreEvent::kText, "do re", ScTextAttrib::kLyric));
    event->setStart(480.0);
    FMemoryStream stream;
    {
        FObjectArchive archive(&stream, true);
        ASSERT_TRUE(archive.writeObject(event.get()));
    }
    stream.seek(0, FEndianStream::kSeekSet);
    FObjectArchive reader(&stream, false);
    auto back = castTo<MScoreEvent>(reader.readObject(MScoreEvent::kClassName));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getStart(), 480.0);
    EXPECT_EQ(back->getTextAttrib().text, "do re");
    EXPECT_TRUE(back->getTextAttrib().isLyric());

    auto attributes = IPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(event->storeAttributes(*attributes));
    MScoreEvent restored;
    ASSERT_TRUE(restored.restoreAttributes(*attributes));
    EXPECT_EQ(restored.getStart(), 480.0);
    EXPECT_EQ(restored.getType(), MScoreEvent::kText);
    EXPECT_EQ(restored.getTextAttrib().text, "do re");
    EXPECT_EQ(restored.getTextAttrib().flags, ScTextAttrib::kLyric);
}

} // namespace scoreevent_test
