// One track of the expression tree: an ordered list of expression blocks.
//
// A track carries the number, MIDI channel and port of the work track its expressions act on,
// a name and the link to that work track. It owns its blocks and hands the tree-wide
// operations (stages, counting, text) to them in list order. The rule loop, the expression
// loader and the engine front build tracks; the root CArticExp owns them.
//
// The block list (counts, walks, Get by index, number or position, insertions that store the
// block's position, unlinking) is qv::OwningList's.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "base/OwningList.h"
#include "rules/CArticRulExpView.h"

#include <cstdint>
#include <memory>

class CArticExp;
class CArticExpBlk;
class CArticPasn;
class CArticWrkTrk;

// What the track's block list needs of a block (defined beside the track).
struct CArticExpTrkBlks {
    static void SetPos(CArticExpBlk& blk, qv::Position pos);
    static qv::Position GetPos(const CArticExpBlk& blk);
    static std::uint32_t No(const CArticExpBlk& blk);
};

class CArticExpTrk : public qv::Object,
                     public qv::OwningList<CArticExpBlk, CArticExpTrkBlks>,
                     public CArticRulExpTrkView {
    QV_DECLARE_CLASS(CArticExpTrk)

public:
    using BlkList = ElemList;

    // Channel values 0xFFFFFFFE and 0xFFFFFFFF and the port 0xFFFFFFFF mean "not set".
    static constexpr std::uint32_t kNoCh = 0xFFFFFFFE;
    static constexpr std::uint32_t kNoPort = 0xFFFFFFFF;

    CArticExpTrk(CArticExp* owner, std::uint32_t trkNo, std::uint32_t ch, std::uint32_t port);
    CArticExpTrk(const CArticExpTrk&) = delete;
    // Copies the name, channel, port and work-track link (not the number), then replaces the
    // blocks by copies of src's. Written out: the blocks are owned and made anew under this
    // track, and the number and owner are this track's own.
    CArticExpTrk& operator=(const CArticExpTrk& src);
    ~CArticExpTrk() override;

    void ClearEvntStrList() override;
    // Both append the header "TRK:<no>[, ch<ch+1>][, port<port>]" first, then ask every
    // block; the first non-zero block result, else 0.
    virtual int GetStrList(qv::StringList& out);
    virtual int OutStrList(std::uint32_t& no, qv::StringList& out);

    virtual int GetBlkList(BlkList** out) const;  // always 1
    virtual BlkList* GetBlkList() const;
    virtual int GetOwner(CArticExp** out) const;  // always 1
    virtual CArticExp* GetOwner() const;
    std::uint32_t GetTrkNo() const override;
    virtual void SetTrkNo(std::uint32_t no);
    virtual std::uint32_t GetCh() const;
    virtual void SetCh(std::uint32_t ch);
    virtual std::uint32_t GetPort() const;
    virtual void SetPort(std::uint32_t port);
    virtual int GetTrkName(qv::ByteString* out) const;  // always 1
    virtual const qv::ByteString& GetTrkName() const;
    virtual void SetTrkName(qv::ByteString name);
    virtual std::uint32_t GetEvntNum() const;
    virtual void Clear();
    virtual qv::Position GetPosTrk() const;
    virtual void SetPosTrk(qv::Position pos);
    // 0 (out untouched) without link.
    virtual int GetWrkTrk(CArticWrkTrk** out) const;
    virtual CArticWrkTrk* GetWrkTrk() const;
    void SetWrkTrk(CArticWrkTrk* trk) override;
    // Deletes every block; the list stays.
    virtual void ClearBlkList();
    // Appends a copy of every block of list (same number, copied events and lines).
    virtual void CopyBlkList(const BlkList* list);
    virtual void DeleteBlkList();

    // The rule loop's view: Get by index and by number, and AddTail of a new CArticExpBlk.
    CArticRulExpBlkView* GetBlkView(int index) const override;
    CArticRulExpBlkView* GetBlkView(std::uint32_t blkNo) const override;
    CArticRulExpBlkView* AddNewBlk(std::uint32_t blkNo) override;

    // Stage fan-outs: every block, never stopping; the last non-zero block result, else 0.
    virtual int ConvToWrk();
    virtual int ConvToWrkCombine();
    virtual int ConvToWrk2();
    virtual int ConvToWrk3();

    // Tree-wide fan-outs: every block, results ignored; 0.
    virtual int PasnExp(CArticPasn* pasn);
    virtual int CopyExp(CArticExpBlk* target);
    virtual int SortExp(const qv::StringList& classNames);

private:
    qv::ByteString Header() const;
    template <class Fn>
    int FanOut(Fn fn);
    template <class Fn>
    int ForEachBlk(Fn fn);

    CArticExp* m_owner;  // not owned
    qv::Position m_posTrk = nullptr;
    std::uint32_t m_trkNo;
    std::uint32_t m_ch;
    std::uint32_t m_port;
    qv::ByteString m_trkName;
    CArticWrkTrk* m_wrkTrk = nullptr;  // not owned
};
