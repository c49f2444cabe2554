#pragma once

#include <cstdint>

class CmIterator;
class CmObject;

// Searches and steps over any CmIterator. The searches leave the iterator on the element after
// (before, walking backwards) the one they answer, so repeated calls find the following matches.

// The next element from the current one on that isEqual to the object; null at the end.
CmObject* findNextEqual(CmIterator& iterator, const CmObject* object);
// The same walking backwards from the current element.
CmObject* findEqualBackward(CmIterator& iterator, const CmObject* object);
// Restarts and stops on that very object; false (the iterator done) when it is not there.
bool moveTo(CmIterator& iterator, const CmObject* object);
// Steps n times and answers the element then current (null when done).
CmObject* skipForward(CmIterator& iterator, int32_t n);
CmObject* skipBack(CmIterator& iterator, int32_t n);
