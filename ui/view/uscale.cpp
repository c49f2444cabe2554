#include "ui/view/uscale.h"

#include <cmath>
#include <limits>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(UScale, 0)

UScale::UScale(double factor, double offset, double zoom) : m_factor(factor), m_offset(offset), m_zoom(zoom) {}

void UScale::announce()
{
    if (m_active)
        changed(1);
}

void UScale::setZoom(double zoom)
{
    if (!(zoom > 0.0) || zoom == m_zoom)
        return;
    m_zoom = zoom;
    if (m_zooming)
        announce();
}

void UScale::setZooming(bool on)
{
    if (on == m_zooming)
        return;
    m_zooming = on;
    announce();
}

void UScale::setStepSize(int32_t step)
{
    step = step < 1 ? 1 : step;
    if (step == m_step)
        return;
    m_step = step;
    announce();
}

int32_t UScale::getStepSize() const
{
    if (!m_zooming)
        return m_step;
    const double zoomed = std::floor(double(m_step) * m_zoom);
    if (zoomed < 1.0)
        return 1;
    return zoomed > double(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                  : static_cast<int32_t>(zoomed);
}

int64_t UScale::getPosition64(int64_t index) const
{
    return static_cast<int64_t>(m_offset) + index * int64_t(getStepSize());
}

bool UScale::getPosition(int32_t index, int32_t& y) const
{
    const int64_t position = getPosition64(index);
    if (position > std::numeric_limits<int32_t>::max() || position < std::numeric_limits<int32_t>::min())
        return false;
    y = static_cast<int32_t>(position);
    return true;
}

bool UScale::indexAt(int32_t y, int32_t& index) const
{
    const int64_t from = int64_t(y) - static_cast<int64_t>(m_offset);
    if (from < 0)
        return false;
    index = static_cast<int32_t>(from / getStepSize());
    return true;
}
