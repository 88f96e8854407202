// The expression tree as the rule loop sees it.
//
// The rule loop (CArticCreExpMgr) builds the skeleton of the expression tree, files the init
// units' expression lines into its blocks and hands the blocks it fills to the host procedure,
// but the expression classes sit above the rule engine. These three small interfaces carry
// what the loop needs; the tree (CArticExp), its tracks (CArticExpTrk) and its blocks
// (CArticExpBlk) implement them. Nothing is owned or deleted through them.
#pragma once

#include "base/List.h"

#include <cstdint>

class CArticWrkBlk;
class CArticWrkTrk;

class CArticRulExpBlkView {
public:
    // Null when the block holds no expression event.
    virtual qv::Position GetTailPos() const = 0;
    // The block's stored expression lines (owned by the block); null when it has none.
    virtual qv::StringList* GetEvntStrList() const = 0;
    virtual void SetWrkBlk(CArticWrkBlk* blk) = 0;

protected:
    ~CArticRulExpBlkView() = default;
};

class CArticRulExpTrkView {
public:
    virtual std::uint32_t GetTrkNo() const = 0;
    // The block at the list index / the first block with that number; null when none.
    virtual CArticRulExpBlkView* GetBlkView(int index) const = 0;
    virtual CArticRulExpBlkView* GetBlkView(std::uint32_t blkNo) const = 0;
    // Appends a new empty block of that number, owned by the track; null when it cannot be made.
    virtual CArticRulExpBlkView* AddNewBlk(std::uint32_t blkNo) = 0;
    // Empties the stored expression lines of every block.
    virtual void ClearEvntStrList() = 0;
    virtual void SetWrkTrk(CArticWrkTrk* trk) = 0;

protected:
    ~CArticRulExpTrkView() = default;
};

class CArticRulExpTreeView {
public:
    virtual int GetCount() const = 0;
    // The track at the list index / the first track with that number; null when none.
    virtual CArticRulExpTrkView* GetTrkView(int index) const = 0;
    virtual CArticRulExpTrkView* GetTrkView(std::uint32_t trkNo) const = 0;
    // Appends a new empty track, owned by the tree; null when it cannot be made.
    virtual CArticRulExpTrkView* AddNewTrk(std::uint32_t trkNo, std::uint32_t ch, std::uint32_t port) = 0;
    // Deletes every track, block and expression event.
    virtual void Clear() = 0;

protected:
    ~CArticRulExpTreeView() = default;
};
