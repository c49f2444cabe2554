#include "foundation/object/cmorderedarray.h"

#include <limits>
#include <vector>

#include "foundation/object/cmclassinfo.h"

CM_REGISTER_CLASS(CmOrderedArray, 0)

int32_t insertPositionSorted(const CmArray& array, const CmObject* object, int32_t low, int32_t high)
{
    if (!object)
        return -1;
    const int32_t n = array.count();
    if (n == 0)
        return 0;
    const int32_t last = n - 1;
    if (high <= 0 || high >= n)
        high = last;
    if (low < 0)
        low = 0;
    if (low > n)
        low = n;
    if (high == last && object->compare(array.at(last)) >= 0)
        return n;
    if (low == 0 && object->compare(array.at(0)) <= 0)
        return 0;
    int32_t mid = low;
    while (low <= high) {
        mid = low + (high - low) / 2;
        const int32_t order = object->compare(array.at(mid));
        if (order > 0)
            low = mid + 1;
        else if (order < 0)
            high = mid - 1;
        else
            break;
    }
    // An object equal to inner elements goes after them.
    while (mid < n && object->compare(array.at(mid)) >= 0)
        ++mid;
    return mid;
}

bool addSorted(CmArray& array, CmObject* object)
{
    if (!object)
        return false;
    // insertAt, never add: an ordered array's add comes back here.
    if (array.isEmpty())
        return array.insertAt(0, object);
    return array.insertAt(insertPositionSorted(array, object, 0, -1), object);
}

namespace {

// Positions among the present elements, found inwards from both ends of the source, each search
// narrowed by the results before it.
std::vector<int32_t> mergePositions(const CmArray& array, const std::vector<CmObject*>& source)
{
    const auto c = static_cast<int32_t>(source.size());
    std::vector<int32_t> positions(source.size());
    int32_t low = 0;
    int32_t high = -1;
    int32_t front = 0;
    int32_t back = c - 1;
    while (front <= back) {
        low = positions[static_cast<size_t>(front)] = insertPositionSorted(array, source[static_cast<size_t>(front)], low, high);
        ++front;
        if (front > back)
            break;
        high = positions[static_cast<size_t>(back)] = insertPositionSorted(array, source[static_cast<size_t>(back)], low, high);
        --back;
    }
    // A source that is not in order must not make the block moves overwrite elements.
    for (size_t i = 1; i < positions.size(); ++i)
        if (positions[i] < positions[i - 1])
            positions[i] = positions[i - 1];
    return positions;
}

} // namespace

bool addAllSorted(CmArray& array, const CmContainer& sorted)
{
    std::vector<CmObject*> source;
    source.reserve(static_cast<size_t>(sorted.count() > 0 ? sorted.count() : 0));
    for (auto iterator = sorted.newIterator(); !iterator->isDone();)
        if (CmObject* element = iterator->next())
            source.push_back(element);
    if (source.empty())
        return true;
    const uint16_t mode = array.ownership();
    // The array would own each of its elements twice.
    if (mode == CmContainer::kOwned && &sorted == &array)
        return false;
    const int32_t n = array.count();
    if (source.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - n))
        return false;
    const auto c = static_cast<int32_t>(source.size());
    if (array.capacity() < n + c && !array.setCapacity(n + c))
        return false;

    std::vector<int32_t> positions;
    if (n == 0 || source.front()->compare(array.at(n - 1)) >= 0)
        positions.assign(source.size(), n);
    else if (source.back()->compare(array.at(0)) <= 0)
        positions.assign(source.size(), 0);
    else
        positions = mergePositions(array, source);

    // Plain pointer moves: no reference changes while the elements shift.
    (void)array.setOwnership(CmContainer::kPlain);
    for (CmObject* element : source)
        (void)array.insertAt(array.count(), element);
    int32_t end = n;
    for (int32_t i = c - 1; i >= 0; --i) {
        const int32_t position = positions[static_cast<size_t>(i)];
        for (int32_t j = end - 1; j >= position; --j)
            (void)array.setAt(j + i + 1, array.at(j));
        (void)array.setAt(position + i, source[static_cast<size_t>(i)]);
        end = position;
    }
    (void)array.setOwnership(mode);
    if (mode == CmContainer::kCounted)
        for (CmObject* element : source)
            element->addReference();
    return true;
}

CmOrderedArray::CmOrderedArray(const CmContainer& other) : CmArray(other.count(), 0)
{
    // Filled here, not by the base constructor, so that every element goes through the sorted add.
    (void)copyFrom(other);
}

int32_t CmOrderedArray::insertPositionAfterEquals(const CmObject* object) const
{
    int32_t low = 0;
    int32_t high = count();
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (object->compare(at(mid)) < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

bool CmOrderedArray::add(CmObject* object)
{
    if (!object)
        return false;
    return insertAt(insertPositionAfterEquals(object), object);
}

int32_t CmOrderedArray::findIndex(const CmObject* object) const
{
    const int32_t n = count();
    if (!object || n == 0)
        return -1;
    if (n <= 2) {
        for (int32_t i = 0; i < n; ++i)
            if (at(i)->isEqual(object))
                return i;
        return -1;
    }
    int32_t low = 0;
    int32_t high = n - 1;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        const int32_t order = at(mid)->compare(object);
        if (order < 0) {
            low = mid + 1;
        } else if (order > 0) {
            high = mid - 1;
        } else {
            int32_t first = mid;
            while (first > 0 && at(first - 1)->compare(object) == 0)
                --first;
            return first;
        }
    }
    return -1;
}

CmObject* CmOrderedArray::findEqual(const CmObject* object) const
{
    const int32_t index = findIndex(object);
    return index < 0 ? nullptr : at(index);
}

bool CmOrderedArray::remove(CmObject* object)
{
    const int32_t start = findIndex(object);
    if (start < 0)
        return false;
    for (int32_t i = start; i < count(); ++i)
        if (at(i)->isEqual(object))
            return removeAt(i);
    return false;
}

bool CmOrderedArray::removeIdentical(const CmObject* object)
{
    const int32_t start = findIndex(object);
    if (start < 0)
        return false;
    for (int32_t i = start; i < count(); ++i)
        if (at(i) == object)
            return removeAt(i);
    return false;
}

bool CmOrderedArray::removeAtIterator(CmIterator& iterator)
{
    // The iterator's position names its current element, also when that object is stored twice.
    if (iterator.container() != this || iterator.isDone())
        return false;
    return CmArray::removeAtIterator(iterator);
}

int32_t CmOrderedArray::indexOfIteratorElement(const CmIterator& iterator) const
{
    if (iterator.isDone())
        return -1;
    if (iterator.container() == this)
        return indexOfIterator(iterator);
    return indexOf(iterator.current());
}
