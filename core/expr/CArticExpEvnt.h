// Base of every expression event.
//
// An expression event belongs to an expression block, carries its event number and error
// state, and reports its failures once through the error store and the error dialog. While its
// stage operation runs it is the toolkit's current expression event (CArticWrkUtil::SetExpEvnt),
// through which the editing primitives report. The expression classes derive from it.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "base/SizedPool.h"
#include "work/CArticExpEvntReport.h"

#include <cstdint>

class CArticExpBlk;
class CArticPasnCommon;
class CArticPasnData;
class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

// Expression events are made and deleted by the ten thousand in a conversion: each class's come
// from the pool of their size (SizedBlocks).
class CArticExpEvnt : public qv::Object, public CArticExpEvntReport {
    QV_DECLARE_CLASS(CArticExpEvnt)
    QV_SIZED_NEW

public:
    CArticExpEvnt();
    CArticExpEvnt(CArticExpBlk* owner, std::uint32_t evntNo);
    // Copies EvntType, TgNeed and PasnData; owner, position, number and error state stay.
    CArticExpEvnt& operator=(const CArticExpEvnt& src);
    CArticExpEvnt(const CArticExpEvnt&) = delete;
    // Unregisters the event from its tree when the tree's record is this event's. An event
    // taken out of its block (Remove) must not outlive that block.
    ~CArticExpEvnt() override;

    virtual qv::Position GetPosEvnt() const;
    // Writes the event's list position, its block's and its track's; an output without a
    // source is left alone.
    virtual void GetPos(qv::Position* trkPos, qv::Position* blkPos, qv::Position* evntPos) const;
    virtual void SetPosEvnt(qv::Position pos);

    // Re-point the target lists into wrk; 0 in the base. The families with target lists
    // override them.
    virtual int ReLinkWrkEvntList(CArticWrk* wrk);
    virtual int ReLinkWrkEvntList2(CArticWrk* wrk);
    // Re-points part-assignment block 0 to wrk's block of the same track (by first-assigned
    // number) and block number; 0 when done or already there, 1 otherwise (nothing changes).
    virtual int ReLinkWrkBlk(CArticWrk* wrk);

    // The expression line "e<number>:<class>( ... )"; non-zero and no line when the parameter
    // words cannot be written.
    virtual int GetStrList(qv::StringList& out);
    // Records the expression line as a message line of the error store.
    virtual void SetErrMsgList();

    virtual int GetOwner(CArticExpBlk** out) const;
    virtual CArticExpBlk* GetOwner() const;
    virtual void SetOwner(CArticExpBlk* owner);
    virtual std::uint32_t GetEvntNo() const;
    virtual void SetEvntNo(std::uint32_t no);
    virtual std::uint8_t GetEvntType() const;
    virtual void SetEvntType(std::uint8_t type);
    std::uint8_t GetErrKind() const override;
    virtual void SetErrKind(std::uint8_t kind);
    virtual std::int32_t GetError() const;
    virtual void SetError(std::int32_t error);
    virtual std::uint16_t GetTgNeed() const;
    virtual void SetTgNeed(std::uint16_t need);
    virtual int GetPasnData(CArticPasnData** out) const;
    virtual CArticPasnData* GetPasnData() const;
    virtual void SetPasnData(CArticPasnData* data);

    // Part-assignment blocks. Each gives null, or does nothing, when a link on the way is
    // missing. "Mid" blocks are the part blocks of this event's block; "common" blocks are
    // shared by several parts.
    // A new track of kind blkType (CArticWrk::NewTrk) and block in src's model, stored at
    // index; null (nothing stored) when no track number is free.
    virtual CArticWrkBlk* NewMidWrkBlk(std::uint32_t index, std::uint8_t blkType, CArticWrkBlk* src);
    // As NewMidWrkBlk, stored as shared block index used by src.
    virtual CArticWrkBlk* NewMidCommonWrkBlk(std::uint32_t index, std::uint8_t blkType, CArticWrkBlk* src);
    virtual int GetMidWrkBlk(std::uint32_t index, CArticWrkBlk** out) const;
    virtual CArticWrkBlk* GetMidWrkBlk(std::uint32_t index) const;
    virtual void SetMidWrkBlk(std::uint32_t index, CArticWrkBlk* blk);
    virtual int GetMidCommonWrkBlk(std::uint32_t index, CArticWrkBlk** out) const;
    virtual CArticWrkBlk* GetMidCommonWrkBlk(std::uint32_t index) const;
    virtual void SetMidCommonWrkBlk(std::uint32_t index, CArticWrkBlk* blk, CArticWrkBlk* src);
    virtual void EntryMidCommonWrkBlk(std::uint32_t index, CArticWrkBlk* src);
    // The model of part-assignment block 0 / of the work block linked to this event's block.
    virtual int GetMidWrk(CArticWrk** out) const;
    virtual CArticWrk* GetMidWrk() const;
    virtual int GetWrk(CArticWrk** out) const;
    virtual CArticWrk* GetWrk() const;

    // Stage operations; 0 in the base.
    virtual int ConvToWrk();
    virtual int ConvToWrkCombine();
    virtual int ConvToWrk2();
    virtual int ConvToWrk3();

    virtual void GetClassName(qv::ByteString& out) const;
    virtual qv::ByteString GetClassName() const;

    // Reports once: records the error with this event's class name, shows it (type 16),
    // sets the error kind to 3 and records the expression line.
    void DispErrMsg(qv::ByteString title, qv::ByteString message, qv::ByteString function,
                    qv::ByteString detail) override;
    // Warns once: records a warning (not an error) with this event's class name and its number
    // as the detail and shows it with the warning icon; the error kind stays as it is.
    void DispWarnMsg(qv::ByteString message, qv::ByteString function) override;

protected:
    // The target-list re-link of the families: the entries of list become the events of wrk
    // with the same numbers (entries without one are dropped). 1 without wrk or list, else 0.
    static int ReLinkTargets(CArticWrk* wrk, qv::PtrList<CArticWrkEvnt>* list);

private:
    CArticPasnCommon* GetCommon() const;
    // A block on a new track of src's model; null when either cannot be made.
    static CArticWrkBlk* NewPartBlk(std::uint8_t blkType, CArticWrkBlk* src);

    CArticExpBlk* m_owner = nullptr;
    qv::Position m_posEvnt = nullptr;
    std::uint32_t m_evntNo = 0;
    std::uint8_t m_evntType = 0;
    std::uint8_t m_errKind = 0;
    bool m_warned = false;
    std::int32_t m_error = 0;
    std::uint16_t m_tgNeed = 1;
    CArticPasnData* m_pasnData = nullptr;
};
