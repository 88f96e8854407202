// A track of the song host: its record and its blocks in order of their start.
//
// The document (CQuorvelDoc) owns its tracks; a track owns its blocks (CBlock) and its own
// plug-in manager. The SMF reader builds tracks and hands them to the document, the writer
// and the host services walk them by list position. Every change of the block list or the
// record holds the owner document's lock, when the track has an owner document.
#pragma once

#include "base/ByteString.h"
#include "base/Object.h"
#include "host/CBlock.h"
#include "host/CPluginManager.h"
#include "host/LivePtrList.h"

#include <cstdint>
#include <memory>

class CQuorvelDoc;

// Settings of a track that the host stores and copies unchanged.
struct TrackParts {
    std::int32_t first = 1;  // non-zero: the SMF writer applies the track's key shift
    std::int32_t values[5] = {};
    qv::ByteString text;
    std::int32_t value6 = 0;
    std::uint8_t bytes[16] = {};
    std::int32_t value7 = 0x200040;
    std::int32_t value8 = 0;
    std::uint8_t tail[4] = {};
    bool operator==(const TrackParts&) const = default;
};

// The descriptive record of a track.
struct TrackInfo {
    std::int32_t type = 2;  // 2 MIDI track; blocks go into tracks of kind 2 and 4 only
    std::int32_t port = 1;  // key of the document's output port map
    std::int32_t channel = 0;
    std::int32_t fourth = 0;    // stored and copied
    std::int32_t keyShift = 0;  // semitones, applied by the writer when parts.first is non-zero
    std::int32_t solo = 0;
    std::int32_t mute = 0;
    std::int32_t index = 0;  // place in the document's track list; 0 is the conductor track
    qv::ByteString name;
    TrackParts parts;
    bool operator==(const TrackInfo&) const = default;
};

inline constexpr std::int32_t kTrackMidi = 2;
inline constexpr std::int32_t kTrackTimedItems = 4;  // its blocks follow their timed items

class CTrack : public qv::Object {
    QV_DECLARE_CLASS(CTrack)
public:
    CTrack();
    explicit CTrack(CQuorvelDoc* doc);
    CTrack(const CTrack&) = delete;
    CTrack& operator=(const CTrack&) = delete;
    ~CTrack() override;

    CQuorvelDoc* GetDocument() const { return m_doc; }
    // Sets the owner document of the track and of its plug-in manager.
    void SetDocument(CQuorvelDoc* doc);

    const TrackInfo& GetInfo() const { return m_info; }
    void GetInfo(TrackInfo& out) const { out = m_info; }
    // Copies type to name; the part settings only when withParts is non-zero; returns 1.
    int SetInfo(const TrackInfo& info, int withParts);

    // A new empty block of the track's document in out; 1, or 0 when memory runs out.
    int NewBlock(std::unique_ptr<CBlock>& out) const;
    // Inserts the block after every block of the same or an earlier start and takes it over
    // (out of block); the block gets the track's document. Null, leaving block and the list as
    // they were, when memory runs out.
    qv::Position AddBlock(std::unique_ptr<CBlock>& block);
    // Unlinks the block at a live position and hands it back without document; null for any
    // other position.
    std::unique_ptr<CBlock> RemoveBlockAt(qv::Position pos);
    void DeleteAllBlocks();

    const qv::LivePtrList<CBlock>& GetBlockList() const { return m_blocks; }
    CPluginManager* GetPluginManager() const { return m_plugins.get(); }

    // Record (port 0 for a MIDI track whose port the document cannot use), part settings,
    // blocks.
    void Serialize(qv::Archive& ar) override;

private:
    CQuorvelDoc* m_doc = nullptr;
    TrackInfo m_info;
    qv::LivePtrList<CBlock> m_blocks;  // owned
    std::unique_ptr<CPluginManager> m_plugins;
};
