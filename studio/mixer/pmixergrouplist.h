#pragma once

#include <cstdint>

class PMixerChannel;
class PMixerDevice;
class PMixerGroup;

// The one program-wide list of mixer groups, shared by all mixers. It owns its groups: a group that
// leaves the list is dissolved and released. Names compare with the program's default rule.
// User-interface thread only.
class PMixerGroupList {
public:
    static int32_t count();
    // No reference added; null outside the list.
    static PMixerGroup* at(int32_t index);
    // The first match in list order, or null.
    static PMixerGroup* findGroupByName(const char* name);
    static PMixerGroup* findGroupOfChannel(const PMixerChannel* channel);
    // While another group carries the name, the group takes the first free "<name> <n>", n = 1, 2 ...
    static void makeGroupNameUnique(PMixerGroup* group);
    // Takes over the caller's reference; the name is made unique first. False for null or a group
    // already listed.
    static bool addGroup(PMixerGroup* group);
    // Dissolved, removed and released; false when it is not listed.
    static bool removeGroup(PMixerGroup* group);
    // An empty name takes the channel out of its group (a group left with fewer than two members is
    // removed); an existing group's name adds it there; any other name makes a new group of it alone.
    static void setChannelGroup(PMixerChannel* channel, const char* name);
    // The device's selected channels leave their groups and form a new group "Group" (made unique),
    // anchored on the last one's grouped parameters. Null when no channel is selected.
    static PMixerGroup* groupSelectedChannels(PMixerDevice* device);
    // Removes the group of the device's first selected channel.
    static void removeGroupOfSelected(PMixerDevice* device);
    static void removeAllGroups();

private:
    // Takes the channel out of its group; the group is removed when fewer than two members are left.
    static void leaveGroup(PMixerChannel* channel);
};
