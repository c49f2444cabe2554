#pragma once

#include <algorithm>
#include <memory>
#include <vector>

// The global list behind one kind of start-up record: made by the first record constructed, deleted
// by its runner. It borrows the records, which are static objects (or, in tests, locals that leave
// the list when they go).
template <class Record> class FStartupList {
public:
    static std::unique_ptr<std::vector<Record*>>& list()
    {
        static std::unique_ptr<std::vector<Record*>> s_list;
        return s_list;
    }
    static std::vector<Record*>& made()
    {
        auto& l = list();
        if (!l)
            l = std::make_unique<std::vector<Record*>>();
        return *l;
    }
    static void remove(const Record* record)
    {
        auto& l = list();
        if (l)
            l->erase(std::remove(l->begin(), l->end(), record), l->end());
    }
    // Takes the list away, so that a runner owns what it runs and a second run finds none.
    static std::unique_ptr<std::vector<Record*>> take() { return std::move(list()); }
};
