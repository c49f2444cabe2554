#include "transport/time/tchannelparameterpaths.h"

namespace {

// First character in the most significant byte.
constexpr int32_t fourCc(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

constexpr int32_t kNoTag = TChannelParameterPaths::kNoTag;

struct Row {
    int32_t tag;
    const char* path;
};

constexpr Row kRows[] = {
    {1025, "volume"}, // 0
    {1027, "mute"}, // 1
    {1028, "solo"}, // 2
    {4000, "selected"}, // 3
    {4001, "monitor"}, // 4
    {4002, "recordEnable"}, // 5
    {4015, "writeEnable"}, // 6
    {4016, "readEnable"}, // 7
    {4009, "allMeter"}, // 8
    {4010, "allMeterMax"}, // 9
    {4041, "edit"}, // 10
    {kNoTag, "quickControls:QuickControl1"}, // 11
    {kNoTag, "quickControls:QuickControl2"}, // 12
    {kNoTag, "quickControls:QuickControl3"}, // 13
    {kNoTag, "quickControls:QuickControl4"}, // 14
    {kNoTag, "quickControls:QuickControl5"}, // 15
    {kNoTag, "quickControls:QuickControl6"}, // 16
    {kNoTag, "quickControls:QuickControl7"}, // 17
    {kNoTag, "quickControls:QuickControl8"}, // 18
    {1026, "panner:panX"}, // 19
    {fourCc('P', 'A', 'N', '1'), "panner:panY"}, // 20
    {fourCc('E', 'Q', 'E', '0'), "eqs:bypass"}, // 21
    {fourCc('E', 'Q', 'O', '0'), "eqs/band1:on"}, // 22
    {fourCc('E', 'Q', 'O', '1'), "eqs/band2:on"}, // 23
    {fourCc('E', 'Q', 'O', '2'), "eqs/band3:on"}, // 24
    {fourCc('E', 'Q', 'O', '3'), "eqs/band4:on"}, // 25
    {fourCc('E', 'Q', 'G', '0'), "eqs/band1:gain"}, // 26
    {fourCc('E', 'Q', 'G', '1'), "eqs/band2:gain"}, // 27
    {fourCc('E', 'Q', 'G', '2'), "eqs/band3:gain"}, // 28
    {fourCc('E', 'Q', 'G', '3'), "eqs/band4:gain"}, // 29
    {fourCc('E', 'Q', 'F', '0'), "eqs/band1:freq"}, // 30
    {fourCc('E', 'Q', 'F', '1'), "eqs/band2:freq"}, // 31
    {fourCc('E', 'Q', 'F', '2'), "eqs/band3:freq"}, // 32
    {fourCc('E', 'Q', 'F', '3'), "eqs/band4:freq"}, // 33
    {fourCc('E', 'Q', 'Q', '0'), "eqs/band1:q"}, // 34
    {fourCc('E', 'Q', 'Q', '1'), "eqs/band2:q"}, // 35
    {fourCc('E', 'Q', 'Q', '2'), "eqs/band3:q"}, // 36
    {fourCc('E', 'Q', 'Q', '3'), "eqs/band4:q"}, // 37
    {1058, "sends:bypass"}, // 38
    {fourCc('F', 'X', 'G', '0'), "sends/slot1:volume"}, // 39
    {fourCc('F', 'X', 'O', '0'), "sends/slot1:on"}, // 40
    {fourCc('F', 'X', 'P', '0'), "sends/slot1:prePost"}, // 41
    {fourCc('F', 'X', 'G', '1'), "sends/slot2:volume"}, // 42
    {fourCc('F', 'X', 'O', '1'), "sends/slot2:on"}, // 43
    {fourCc('F', 'X', 'P', '1'), "sends/slot2:prePost"}, // 44
    {fourCc('F', 'X', 'G', '2'), "sends/slot3:volume"}, // 45
    {fourCc('F', 'X', 'O', '2'), "sends/slot3:on"}, // 46
    {fourCc('F', 'X', 'P', '2'), "sends/slot3:prePost"}, // 47
    {fourCc('F', 'X', 'G', '3'), "sends/slot4:volume"}, // 48
    {fourCc('F', 'X', 'O', '3'), "sends/slot4:on"}, // 49
    {fourCc('F', 'X', 'P', '3'), "sends/slot4:prePost"}, // 50
    {fourCc('F', 'X', 'G', '4'), "sends/slot5:volume"}, // 51
    {fourCc('F', 'X', 'O', '4'), "sends/slot5:on"}, // 52
    {fourCc('F', 'X', 'P', '4'), "sends/slot5:prePost"}, // 53
    {fourCc('F', 'X', 'G', '5'), "sends/slot6:volume"}, // 54
    {fourCc('F', 'X', 'O', '5'), "sends/slot6:on"}, // 55
    {fourCc('F', 'X', 'P', '5'), "sends/slot6:prePost"}, // 56
    {fourCc('F', 'X', 'G', '6'), "sends/slot7:volume"}, // 57
    {fourCc('F', 'X', 'O', '6'), "sends/slot7:on"}, // 58
    {fourCc('F', 'X', 'P', '6'), "sends/slot7:prePost"}, // 59
    {fourCc('F', 'X', 'G', '7'), "sends/slot8:volume"}, // 60
    {fourCc('F', 'X', 'O', '7'), "sends/slot8:on"}, // 61
    {fourCc('F', 'X', 'P', '7'), "sends/slot8:prePost"}, // 62
    {5052, "inserts:bypass"}, // 63
    {5053, "inserts/slot1:on"}, // 64
    {kNoTag, "inserts/slot1:bypass"}, // 65
    {5061, "inserts/slot1:edit"}, // 66
    {5054, "inserts/slot2:on"}, // 67
    {kNoTag, "inserts/slot2:bypass"}, // 68
    {5062, "inserts/slot2:edit"}, // 69
    {5055, "inserts/slot3:on"}, // 70
    {kNoTag, "inserts/slot3:bypass"}, // 71
    {5063, "inserts/slot3:edit"}, // 72
    {5056, "inserts/slot4:on"}, // 73
    {kNoTag, "inserts/slot4:bypass"}, // 74
    {5064, "inserts/slot4:edit"}, // 75
    {5057, "inserts/slot5:on"}, // 76
    {kNoTag, "inserts/slot5:bypass"}, // 77
    {5065, "inserts/slot5:edit"}, // 78
    {5058, "inserts/slot6:on"}, // 79
    {kNoTag, "inserts/slot6:bypass"}, // 80
    {5066, "inserts/slot6:edit"}, // 81
    {5059, "inserts/slot7:on"}, // 82
    {kNoTag, "inserts/slot7:bypass"}, // 83
    {5067, "inserts/slot7:edit"}, // 84
    {5060, "inserts/slot8:on"}, // 85
    {kNoTag, "inserts/slot8:bypass"}, // 86
    {5068, "inserts/slot8:edit"}, // 87
    {kNoTag, "inputExtReturnProxy"}, // 88
    {kNoTag, "inputAuxProxy"}, // 89
    {kNoTag, "inputMixProxy"}, // 90
    {kNoTag, "inputStudioProxy1"}, // 91
    {kNoTag, "inputStudioProxy2"}, // 92
    {kNoTag, "inputStudioProxy3"}, // 93
    {kNoTag, "inputStudioProxy4"}, // 94
    {kNoTag, "volumeMerger"}, // 95
    {kNoTag, "inputMergerSelected"}, // 96
    {kNoTag, "enableAlertDim"}, // 97
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == TChannelParameterPaths::kRowCount);

constexpr int32_t kInsertIndexBase = TChannelParameterPaths::kRowCount;
// Indexes reach the tags of slots 1 to 16; slot 17's one tag is reached by tag only.
constexpr int32_t kLastInsertIndex = 4193;

void insertPath(int32_t tag, Orvantide::String& out)
{
    const int32_t offset = tag - TChannelParameterPaths::kFirstInsertTag;
    out.printf("inserts/slot%d:[Tag:%d]", offset / 256 + 1, offset % 256 + 4200);
}

} // namespace

bool TChannelParameterPaths::pathForTag(int32_t tag, Orvantide::String& out)
{
    if (tag >= kFirstInsertTag && tag <= kLastInsertTag) {
        insertPath(tag, out);
        return true;
    }
    for (const Row& row : kRows) {
        if (row.tag == tag) {
            out = row.path;
            return true;
        }
    }
    return false;
}

bool TChannelParameterPaths::pathForIndex(int32_t index, Orvantide::String& out)
{
    if (index >= 0 && index < kRowCount) {
        out = kRows[index].path;
        return true;
    }
    if (index >= kInsertIndexBase && index <= kLastInsertIndex) {
        insertPath(kFirstInsertTag + (index - kInsertIndexBase), out);
        return true;
    }
    return false;
}
