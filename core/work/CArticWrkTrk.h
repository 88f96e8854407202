// One track of the working model: an ordered list of work blocks.
//
// A track carries its number, MIDI channel and port (current and as found in the song), its
// name, the selection flag the rule engine reads and the song-host track and block it came
// from. The editor bridge makes track 0 for the conductor data and one track per channel;
// part assignment and the model's re-assignment change numbers, channels and ports.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "base/OwningList.h"

#include <cstdint>
#include <memory>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

// What the track's block list needs of a block (defined beside the track).
struct CArticWrkTrkBlks {
    static void SetPos(CArticWrkBlk& blk, qv::Position pos);
    static qv::Position GetPos(const CArticWrkBlk& blk);
    static std::uint32_t No(const CArticWrkBlk& blk);
};

// The block list (counts, walks, Get by index, number or position, insertions that store the
// block's position, unlinking) is qv::OwningList's.
class CArticWrkTrk final : public qv::Object, public qv::OwningList<CArticWrkBlk, CArticWrkTrkBlks> {
    QV_DECLARE_CLASS(CArticWrkTrk)

public:
    using BlkList = ElemList;
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    CArticWrkTrk(CArticWrk* owner, std::uint32_t trkNo, std::uint32_t ch, std::uint32_t port);
    CArticWrkTrk(const CArticWrkTrk&) = delete;
    // Plain copy of the attributes and every block (events keep their numbers).
    CArticWrkTrk& operator=(const CArticWrkTrk& src);
    ~CArticWrkTrk() override;

    // Appends the track line and the lines of every block of the work-data text.
    virtual int GetStrList(qv::StringList& out, std::uint32_t setNo, int withResult);
    virtual int MakeWrkEvntList(EvntList* list, int clone);
    // New block with the lowest free number (0-31), appended; 0 when none is free.
    virtual int NewBlk(CArticWrkBlk** out);
    virtual CArticWrkBlk* NewBlk();
    virtual int GetBlkList(BlkList** out);  // always 1
    virtual BlkList* GetBlkList() { return GetElemList(); }
    virtual int HaveNote() const;
    virtual int GetOwner(CArticWrk** out) const;
    virtual CArticWrk* GetOwner() const { return m_owner; }
    virtual std::uint32_t GetTrkNo() const;
    virtual void SetTrkNo(std::uint32_t no);
    virtual std::uint32_t GetOrigTrkNo() const;
    virtual void SetOrigTrkNo(std::uint32_t no);
    virtual std::uint32_t GetMidiTrkNo() const;
    virtual void SetMidiTrkNo(std::uint32_t no);
    virtual std::uint32_t GetCh() const;
    virtual void SetCh(std::uint32_t ch);
    virtual std::uint32_t GetOrigCh() const;
    virtual void SetOrigCh(std::uint32_t ch);
    virtual std::uint32_t GetPort() const;
    virtual void SetPort(std::uint32_t port);
    virtual std::uint32_t GetOrigPort() const;
    virtual void SetOrigPort(std::uint32_t port);
    virtual void GetTrkName(qv::ByteString& out) const;
    virtual const qv::ByteString& GetTrkName() const;
    virtual void SetTrkName(const qv::ByteString& name);
    virtual std::int32_t GetSeqTrkNo() const;
    virtual void SetSeqTrkNo(std::int32_t no);
    virtual std::int64_t GetStartTime() const;
    virtual std::int64_t GetEndTime() const;
    // Renumbering copy: blocks copied with CArticWrkBlk::CopyBlkByNewEvntNo.
    virtual int CopyTrkByNewEvntNo(CArticWrkTrk* src, int link);
    virtual int GetEvntNum() const;
    // Deletes every block.
    virtual void Clear();
    virtual qv::Position GetPosTrk() const { return m_posTrk; }
    virtual void SetPosTrk(qv::Position pos);
    virtual std::int32_t GetSelTrk() const;
    virtual void SetSelTrk(std::int32_t sel);
    // How many times any track's selection was set (SetSelTrk, copies): a cache of selections
    // that saw this count knows none changed while it stays.
    static std::uint64_t SelectionChanges();
    virtual std::int32_t GetTrkAttr() const;
    virtual void SetTrkAttr(std::int32_t attr);
    virtual std::uint32_t GetOrgTrkID() const;
    virtual void SetOrgTrkID(std::uint32_t id);
    virtual std::uint32_t GetOrgBlkID() const;
    virtual void SetOrgBlkID(std::uint32_t id);
    // Copy for the conversion core: blocks copied with CArticWrkBlk::CopyForCore.
    virtual void CopyForCore(const CArticWrkTrk& src);

protected:
    // Deletes every block (the model forgets its measure block when it is one of them).
    virtual void ClearBlkList();
    virtual void CopyBlkList(const CArticWrkTrk& src);
    virtual void CopyBlkListByNewEvntNo(CArticWrkTrk* src, int link);
    virtual std::uint32_t GetFreeBlkNo() const;
    virtual void CopyBlkListForCore(const CArticWrkTrk& src);

private:
    enum class CopyKind { Plain, NewEvntNo, ForCore };
    void CopyTrk(const CArticWrkTrk& src, CopyKind kind, int link);
    void CopyBlocks(const CArticWrkTrk& src, CopyKind kind, int link);

    CArticWrk* m_owner;
    qv::Position m_posTrk = nullptr;
    std::uint32_t m_trkNo;
    std::uint32_t m_origTrkNo;
    std::uint32_t m_ch;
    std::uint32_t m_origCh;
    std::uint32_t m_port;
    std::uint32_t m_origPort;
    qv::ByteString m_trkName;
    std::uint32_t m_midiTrkNo;
    std::int32_t m_selTrk = 0;
    std::int32_t m_trkAttr = 0;
    std::uint32_t m_orgTrkID = 0;
    std::uint32_t m_orgBlkID = 0;
    std::int32_t m_seqTrkNo = -1;
};
