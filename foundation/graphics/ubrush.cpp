#include "foundation/graphics/ubrush.h"

#include "foundation/archive/fattributes.h"
#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

// Version 2 stores the antialias flag.
CM_REGISTER_CLASS(UBrush, 2)
CM_REGISTER_PERSISTENT(UBrush)

UBrush::UBrush(const UBrush& other)
    : CmObject(other), mode(other.mode), pattern(other.pattern), color(other.color), m_bitmap(other.m_bitmap)
{
}

Orvantide::IPtr<UBrush> UBrush::UBrushWithBitmap(CmObject* bitmap)
{
    auto brush = Orvantide::IPtr<UBrush>::adopt(new UBrush(0));
    brush->setBitmap(bitmap);
    return brush;
}

void UBrush::assign(const UBrush& other)
{
    mode = other.mode;
    pattern = other.pattern;
    color = other.color;
    alpha = other.alpha;
    antialias = other.antialias;
    m_bitmap = other.m_bitmap;
}

bool UBrush::equals(const UBrush& other) const
{
    return color.equals(other.color) && mode == other.mode && pattern == other.pattern && alpha == other.alpha
        && antialias == other.antialias;
}

bool UBrush::writeObject(FObjectArchiveBase& archive)
{
    if (!color.writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    if (!stream->writeInt16(mode) || !stream->writeInt16(pattern) || !stream->writeFloat(alpha)
        || !stream->writeInt16(antialias ? 1 : 0)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UBrush::readObject(FObjectArchiveBase& archive)
{
    UColor c;
    if (!c.readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    int16_t m = 0, p = 0, flag = 0;
    float a = 1.0f;
    if (!stream->readInt16(m) || !stream->readInt16(p) || !stream->readFloat(a)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    const bool hasFlag = archive.getVersion() >= 2;
    if (hasFlag && !stream->readInt16(flag)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    color = c;
    mode = m;
    pattern = p;
    alpha = a;
    if (hasFlag)
        antialias = flag != 0 ? 1 : 0;
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UBrush::storeAttributes(FAttributes& attributes)
{
    auto nested = Orvantide::IPtr<FAttributes>::adopt(new FAttributes);
    return color.storeAttributes(*nested) && attributes.setObject("Color", std::move(nested))
        && attributes.setInt64("Mode", mode) && attributes.setInt64("Pattern", pattern)
        && attributes.setDouble("Alpha", alpha) && attributes.setInt64("Antialias", antialias ? 1 : 0);
}

bool UBrush::restoreAttributes(FAttributes& attributes)
{
    if (FAttributes* nested = attributes.getAttributes("Color"))
        (void)color.restoreAttributes(*nested);
    int16_t value = 0;
    if (attributes.getInt16("Mode", value))
        mode = value;
    if (attributes.getInt16("Pattern", value))
        pattern = value;
    float a = 0;
    if (attributes.getFloat("Alpha", a))
        alpha = a;
    int32_t flag = 0;
    if (attributes.getInt32("Antialias", flag))
        antialias = flag != 0 ? 1 : 0;
    return true;
}
