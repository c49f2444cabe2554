#include "foundation/graphics/upen.h"

#include "foundation/archive/fobjectarchivebase.h"
#include "foundation/archive/fpersistentclasses.h"
#include "foundation/object/cmclassinfo.h"
#include "foundation/stream/fstream.h"

CM_REGISTER_CLASS(UPen, 0)
CM_REGISTER_PERSISTENT(UPen)

UPen::UPen(const UPen& other)
    : CmObject(other), drawMode(other.drawMode), lineStyle(other.lineStyle), width(other.width), color(other.color),
      factor(other.factor), flag(other.flag)
{
}

UPen& UPen::operator=(const UPen& other)
{
    drawMode = other.drawMode;
    lineStyle = other.lineStyle;
    width = other.width;
    color = other.color;
    factor = other.factor;
    flag = other.flag;
    return *this;
}

bool UPen::equals(const UPen& other) const
{
    return drawMode == other.drawMode && lineStyle == other.lineStyle && width == other.width
        && color.equals(other.color) && factor == other.factor && flag == other.flag;
}

bool UPen::writeObject(FObjectArchiveBase& archive)
{
    if (!color.writeObject(archive))
        return false;
    FStream* stream = archive.getStream();
    if (!stream->writeInt16(drawMode) || !stream->writeInt16(lineStyle) || !stream->writeInt32(width)
        || !stream->writeFloat(factor) || !stream->writeInt16(flag ? 1 : 0)) {
        archive.setError(FObjectArchiveBase::kStreamError);
        return false;
    }
    return archive.getError() == FObjectArchiveBase::kNoError;
}

bool UPen::readObject(FObjectArchiveBase& archive)
{
    UColor c;
    if (!c.readObject(archive))
        return false;
    FStream* stream = archive.getStream();
    int16_t mode = 0, style = 0, f = 0;
    int32_t w = 0;
    float factorRead = 1.0f;
    if (!stream->readInt16(mode) || !stream->readInt16(style) || !stream->readInt32(w) || !stream->readFloat(factorRead)
        || !stream->readInt16(f)) {
        archive.setError(FObjectArchiveBase::kRecordError);
        return false;
    }
    color = c;
    drawMode = mode;
    lineStyle = style;
    width = w;
    factor = factorRead;
    flag = f != 0 ? 1 : 0;
    return archive.getError() == FObjectArchiveBase::kNoError;
}
