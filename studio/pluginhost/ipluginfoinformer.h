#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class FComponentDescription;
class URect;
// Drawn and shown by the user interface above this library; only passed through here.
class UColumnList;
class UDrawPort;
class UView;

// What a kind of plug-in adds to the plug-in information list of its category: instance counts and
// names, a refresh after a rescan, its own columns (ids from 11 on in the list; here counted from
// 0), an extra view beside the list's Update button, extra attributes for the export and the order
// of its own columns. The list does not own the informer, which must outlive it. UI thread.
class IPlugInfoInformer {
public:
    // How many instances of the entry's plug-in exist now.
    virtual int32_t getInstanceCount(FComponentDescription* entry) = 0;
    // The names of those instances, appended.
    virtual void collectInstances(FComponentDescription* entry, std::vector<std::string>& names) = 0;
    // After the registry rescanned its plug-ins.
    virtual void refresh() = 0;
    virtual void addColumns(UColumnList& columns) = 0;
    virtual void drawColumn(UDrawPort& port, const URect& cell, FComponentDescription* entry, int32_t column) = 0;
    // Null for none; the list adds it to its view (with a reference of its own).
    virtual UView* getExtraView() = 0;
    // Name and value pairs appended; the list escapes the values as it writes them.
    virtual void writeAttributes(std::vector<std::pair<std::string, std::string>>& attributes,
                                 FComponentDescription* entry) = 0;
    // Below 0 when a comes first in ascending order of the column.
    virtual int32_t compareColumn(FComponentDescription* a, FComponentDescription* b, int32_t column,
                                  bool descending) = 0;

protected:
    ~IPlugInfoInformer() = default;
};
