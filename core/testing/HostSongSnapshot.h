// What a song document holds, for tests that compare a document before and after a change
// (undo and redo round trips).
//
// By object identity: tracks in order with their index and type, their blocks (start, end,
// type, mute, name, the block a reference stands for) and each block's events in list order
// (time, kind, channel, data bytes, gate, first extension and the data block). Blocks put back
// go behind others of the same start, so blocks of one start are compared as a set.
#pragma once

#include "host/CBlock.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace qvtest {

struct SongSnapshot {
    struct Event {
        const CSongEvent* ev;
        std::int32_t time;
        std::uint32_t kind, channel;
        std::uint8_t d1, d2, d3, d4;
        std::int32_t gate, ext1;
        std::vector<std::uint8_t> data;
        bool operator==(const Event&) const = default;
    };
    struct Block {
        const CBlock* blk;
        std::int32_t type, start, end, mute;
        qv::ByteString name;
        const CBlock* refers;
        std::vector<Event> events;
        bool operator==(const Block&) const = default;
    };
    struct Track {
        const CTrack* trk;
        std::int32_t index, type;
        std::vector<Block> blocks;
        bool operator==(const Track&) const = default;
    };
    std::vector<Track> tracks;
    bool operator==(const SongSnapshot&) const = default;

    explicit SongSnapshot(const CQuorvelDoc& doc)
    {
        for (const CTrack* trk : doc.GetTrackList()) {
            Track t{trk, trk->GetInfo().index, trk->GetInfo().type, {}};
            for (const CBlock* blk : trk->GetBlockList()) {
                const BlockInfo& info = blk->GetInfo();
                CBlock* refers = nullptr;
                if (info.type == kBlockReference) doc.GetBlock(info.refTrack, info.refBlock, refers);
                Block b{blk, info.type, info.start, info.end, info.mute, info.name, refers, {}};
                for (const CSongEvent* ev : blk->GetEventList()) {
                    const SongEventRecord& r = ev->GetRecord();
                    // A text item's data begins with its own string pointer: only the rest counts.
                    const std::uint32_t skip = r.kind == kSongText ? sizeof(wchar_t*) : 0;
                    std::vector<std::uint8_t> data;
                    if (r.data && r.dataLength > skip) data.assign(r.data + skip, r.data + r.dataLength);
                    b.events.push_back({ev, r.time, r.kind, r.channel, r.data1, r.data2, r.data3, r.data4, r.gate,
                                        r.ext1, std::move(data)});
                }
                t.blocks.push_back(std::move(b));
            }
            std::sort(t.blocks.begin(), t.blocks.end(), [](const Block& x, const Block& y) {
                return std::pair(x.start, x.blk) < std::pair(y.start, y.blk);
            });
            tracks.push_back(std::move(t));
        }
    }
};

} // namespace qvtest
