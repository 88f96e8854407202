// The init unit of an articulation rule script ("#init" up to the next unit header).
//
// CArticRulInit reads the script-wide settings (";##PbProc:", ";##TgMode:", ";##InstNum:",
// "#procNest") and the per track ("#trkN") and block ("#blkN") sections with expression lines
// of their own ("#expN:Class(args)", constants only). The rule container holds two units; the
// rule loader loads them and copies their settings, the rule loop files the sections'
// expression lines into the expression tree.
//
// CArticRulInitTrk is one track section, CArticRulInitBlk one block section holding the
// expression records (CArticRulExpEvnt, without rule set). Each list owns its entries; Remove
// and RemoveAll unlink without deleting (the caller owns what it removed). Getters with an
// out-parameter return 1 when an entry results, else 0.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "work/CExString.h"

#include <climits>
#include <cstdint>
#include <memory>

class CArticRul;
class CArticRulElmList;
class CArticRulExpEvnt;
class CArticRulInit;
class CArticRulInitTrk;

class CArticRulInitBlk : public qv::Object {
    QV_DECLARE_CLASS(CArticRulInitBlk)

public:
    using EvntList = qv::PtrList<CArticRulExpEvnt>;  // owns its records

    CArticRulInitBlk(CArticRulInitTrk* owner = nullptr, std::uint32_t blkNo = 0);
    CArticRulInitBlk(const CArticRulInitBlk&) = delete;
    // Copies the name and deep copies of the records (same numbers).
    CArticRulInitBlk& operator=(const CArticRulInitBlk& src);
    ~CArticRulInitBlk() override;

    // Appends "BLK:" and the number, then the text of every record that has one. 0, or 1
    // without list.
    virtual int GetStrList(qv::StringList& out);
    virtual int GetCount() const;
    virtual qv::Position GetHeadPos() const;
    virtual qv::Position GetTailPos() const;
    virtual qv::Position GetPos(int index) const;
    virtual int GetNext(qv::Position& pos, CArticRulExpEvnt** out) const;
    virtual CArticRulExpEvnt* GetNext(qv::Position& pos) const;
    virtual int GetPrev(qv::Position& pos, CArticRulExpEvnt** out) const;
    virtual CArticRulExpEvnt* GetPrev(qv::Position& pos) const;
    // By list index and by number; the Get forms forward here. Any argument but an int or a
    // std::uint32_t (a long, a size_t, a char, a bool) is refused, so no conversion picks one.
    virtual CArticRulExpEvnt* ByIndex(int index) const;
    virtual CArticRulExpEvnt* ByNo(std::uint32_t evntNo) const;
    int Get(std::uint32_t evntNo, CArticRulExpEvnt** out) const;
    int Get(int index, CArticRulExpEvnt** out) const;
    CArticRulExpEvnt* Get(std::uint32_t evntNo) const { return ByNo(evntNo); }
    CArticRulExpEvnt* Get(int index) const { return ByIndex(index); }
    template <class N>
    CArticRulExpEvnt* Get(N) const = delete;
    template <class N>
    int Get(N, CArticRulExpEvnt**) const = delete;
    virtual int Get(qv::Position pos, CArticRulExpEvnt** out) const;
    virtual CArticRulExpEvnt* Get(qv::Position pos) const;
    // The list takes the record over; null position (record deleted) without list.
    virtual qv::Position AddHead(std::unique_ptr<CArticRulExpEvnt> rec);
    virtual qv::Position AddTail(std::unique_ptr<CArticRulExpEvnt> rec);
    virtual qv::Position InsertAfter(qv::Position pos, std::unique_ptr<CArticRulExpEvnt> rec);
    virtual qv::Position InsertBefore(qv::Position pos, std::unique_ptr<CArticRulExpEvnt> rec);
    virtual qv::Position Find(const CArticRulExpEvnt* rec, qv::Position start = nullptr) const;
    // Unlinks the record (searched from start); 1 when it was found.
    virtual int Remove(const CArticRulExpEvnt* rec, qv::Position start);
    virtual void Remove(qv::Position pos);
    virtual void RemoveAll();
    virtual int GetEvntList(EvntList** out) const;  // always 1
    virtual EvntList* GetEvntList() const;
    virtual int GetOwner(CArticRulInitTrk** out) const;  // always 1
    virtual CArticRulInitTrk* GetOwner() const;
    // The unit that owns the track section; 1 when there is one.
    virtual int GetRulInit(CArticRulInit** out) const;
    virtual CArticRulInit* GetRulInit() const;
    virtual std::uint32_t GetBlkNo() const;
    virtual void SetBlkNo(std::uint32_t no);
    virtual int GetBlkName(qv::ByteString* out) const;  // always 1
    virtual qv::ByteString GetBlkName() const;
    virtual void SetBlkName(const qv::ByteString& name);
    virtual int SetEvntPos();    // does nothing, 1
    virtual int ResetEvntPos();  // does nothing, 1
    // The owning section's track number and the block number; 1 without owner, else 0.
    virtual int GetTrkNoBlkNo(std::uint32_t* trkNo, std::uint32_t* blkNo) const;
    virtual void Clear();
    virtual qv::Position GetPosBlk() const;
    virtual void SetPosBlk(qv::Position pos);

protected:
    virtual void ClearEvntList();
    virtual void CopyEvntList(const EvntList& src);
    virtual void DeleteEvntList();

private:
    CArticRulInitTrk* m_owner;  // not owned
    std::uint32_t m_blkNo;
    std::unique_ptr<EvntList> m_evntList;
    qv::Position m_posBlk = nullptr;
    qv::ByteString m_name;
};

class CArticRulInitTrk : public qv::Object {
    QV_DECLARE_CLASS(CArticRulInitTrk)

public:
    using BlkList = qv::PtrList<CArticRulInitBlk>;  // owns its sections

    CArticRulInitTrk(CArticRulInit* owner = nullptr, std::uint32_t trkNo = 0);
    CArticRulInitTrk(const CArticRulInitTrk&) = delete;
    // Copies the name and deep copies of the block sections.
    CArticRulInitTrk& operator=(const CArticRulInitTrk& src);
    ~CArticRulInitTrk() override;

    // Appends "TRK:" and the number, then the lines of every block section. The first
    // non-zero block result, else 0; 1 without list.
    virtual int GetStrList(qv::StringList& out);
    virtual int GetCount() const;
    virtual qv::Position GetHeadPos() const;
    virtual qv::Position GetTailPos() const;
    virtual qv::Position GetPos(int index) const;
    virtual int GetNext(qv::Position& pos, CArticRulInitBlk** out) const;
    virtual CArticRulInitBlk* GetNext(qv::Position& pos) const;
    virtual int GetPrev(qv::Position& pos, CArticRulInitBlk** out) const;
    virtual CArticRulInitBlk* GetPrev(qv::Position& pos) const;
    // By list index and by number; the Get forms forward here. Any argument but an int or a
    // std::uint32_t (a long, a size_t, a char, a bool) is refused, so no conversion picks one.
    virtual CArticRulInitBlk* ByIndex(int index) const;
    virtual CArticRulInitBlk* ByNo(std::uint32_t blkNo) const;
    int Get(std::uint32_t blkNo, CArticRulInitBlk** out) const;
    int Get(int index, CArticRulInitBlk** out) const;
    CArticRulInitBlk* Get(std::uint32_t blkNo) const { return ByNo(blkNo); }
    CArticRulInitBlk* Get(int index) const { return ByIndex(index); }
    template <class N>
    CArticRulInitBlk* Get(N) const = delete;
    template <class N>
    int Get(N, CArticRulInitBlk**) const = delete;
    virtual int Get(qv::Position pos, CArticRulInitBlk** out) const;
    virtual CArticRulInitBlk* Get(qv::Position pos) const;
    // 0-based list index of the section, -1 when it is not in the list.
    virtual int GetIndex(const CArticRulInitBlk* blk) const;
    virtual qv::Position AddHead(std::unique_ptr<CArticRulInitBlk> blk);
    virtual qv::Position AddTail(std::unique_ptr<CArticRulInitBlk> blk);
    virtual qv::Position InsertAfter(qv::Position pos, std::unique_ptr<CArticRulInitBlk> blk);
    virtual qv::Position InsertBefore(qv::Position pos, std::unique_ptr<CArticRulInitBlk> blk);
    virtual qv::Position Find(const CArticRulInitBlk* blk, qv::Position start = nullptr) const;
    virtual int Remove(const CArticRulInitBlk* blk, qv::Position start);
    virtual void Remove(qv::Position pos);
    virtual void RemoveAll();
    virtual int GetBlkList(BlkList** out) const;  // always 1
    virtual BlkList* GetBlkList() const;
    virtual int GetOwner(CArticRulInit** out) const;  // always 1
    virtual CArticRulInit* GetOwner() const;
    virtual std::uint32_t GetTrkNo() const;
    virtual void SetTrkNo(std::uint32_t no);
    virtual int GetTrkName(qv::ByteString* out) const;  // always 1
    virtual qv::ByteString GetTrkName() const;
    virtual void SetTrkName(const qv::ByteString& name);
    virtual void Clear();
    virtual qv::Position GetPosTrk() const;
    virtual void SetPosTrk(qv::Position pos);

protected:
    virtual void ClearBlkList();
    virtual void CopyBlkList(const BlkList& src);
    virtual void DeleteBlkList();

private:
    CArticRulInit* m_owner;  // not owned
    std::uint32_t m_trkNo;
    std::unique_ptr<BlkList> m_blkList;
    qv::Position m_posTrk = nullptr;
    qv::ByteString m_name;
};

class CArticRulInit : public qv::Object {
    QV_DECLARE_CLASS(CArticRulInit)

public:
    using TrkList = qv::PtrList<CArticRulInitTrk>;  // owns its sections

    // The "none" value of the current track and block while a unit is read.
    static constexpr std::uint32_t kNone = INT_MAX;

    explicit CArticRulInit(CArticRul* owner = nullptr);
    CArticRulInit(const CArticRulInit&) = delete;
    // Clear, then the nesting settings and deep copies of the track sections.
    CArticRulInit& operator=(const CArticRulInit& src);
    ~CArticRulInit() override;

    // Reporting.
    virtual void DispLoadErrMsg(const qv::ByteString& function, const qv::ByteString& line, int result);
    virtual void DispErrMsg(const qv::ByteString& title, const qv::ByteString& text,
                            const qv::ByteString& function, const qv::ByteString& detail);
    virtual std::uint8_t GetErrKind() const;
    virtual void SetErrKind(std::uint8_t kind);

    // Track sections.
    virtual int GetCount() const;
    virtual qv::Position GetHeadPos() const;
    virtual qv::Position GetTailPos() const;
    virtual qv::Position GetPos(int index) const;
    virtual int GetNext(qv::Position& pos, CArticRulInitTrk** out) const;
    virtual CArticRulInitTrk* GetNext(qv::Position& pos) const;
    virtual int GetPrev(qv::Position& pos, CArticRulInitTrk** out) const;
    virtual CArticRulInitTrk* GetPrev(qv::Position& pos) const;
    // By list index and by number; the Get forms forward here. Any argument but an int or a
    // std::uint32_t (a long, a size_t, a char, a bool) is refused, so no conversion picks one.
    virtual CArticRulInitTrk* ByIndex(int index) const;
    virtual CArticRulInitTrk* ByNo(std::uint32_t trkNo) const;
    int Get(std::uint32_t trkNo, CArticRulInitTrk** out) const;
    int Get(int index, CArticRulInitTrk** out) const;
    CArticRulInitTrk* Get(std::uint32_t trkNo) const { return ByNo(trkNo); }
    CArticRulInitTrk* Get(int index) const { return ByIndex(index); }
    template <class N>
    CArticRulInitTrk* Get(N) const = delete;
    template <class N>
    int Get(N, CArticRulInitTrk**) const = delete;
    virtual int Get(qv::Position pos, CArticRulInitTrk** out) const;
    virtual CArticRulInitTrk* Get(qv::Position pos) const;
    // Track number of the section at index; block number of a track's block section. 0
    // when missing.
    virtual std::uint32_t GetTrkNo(int index) const;
    virtual std::uint32_t GetBlkNo(int trkIndex, int blkIndex) const;
    virtual int GetIndex(const CArticRulInitTrk* trk) const;
    virtual qv::Position AddHead(std::unique_ptr<CArticRulInitTrk> trk);
    virtual qv::Position AddTail(std::unique_ptr<CArticRulInitTrk> trk);
    virtual qv::Position InsertAfter(qv::Position pos, std::unique_ptr<CArticRulInitTrk> trk);
    virtual qv::Position InsertBefore(qv::Position pos, std::unique_ptr<CArticRulInitTrk> trk);
    virtual qv::Position Find(const CArticRulInitTrk* trk, qv::Position start = nullptr) const;
    virtual int Remove(const CArticRulInitTrk* trk, qv::Position start);
    virtual void Remove(qv::Position pos);
    virtual void RemoveAll();

    // Settings.
    virtual std::uint32_t GetInitNo() const;
    virtual std::int32_t GetProcNestFlag() const;
    virtual std::int32_t GetProcNest() const;
    virtual std::int32_t GetDirection() const;
    virtual std::int32_t GetPbProc() const;
    virtual std::int32_t GetTgMode() const;
    virtual std::int32_t GetInstNum() const;
    virtual void SetInitNo(std::uint32_t no);
    virtual void SetProcNestFlag(std::int32_t flag);
    virtual void SetProcNest(std::int32_t nest);
    virtual void SetDirection(std::int32_t direction);

    void GetClassName(qv::ByteString* out) const;
    qv::ByteString GetClassName() const;

    // Error kind, nesting settings and track sections reset; the init number and the three
    // comment settings stay.
    virtual void Clear();
    // Reads the unit's lines: 0, 1 for an empty list, else the last failing line's result.
    // Every failing line is reported and reading goes on.
    virtual int Load(const qv::StringList& lines);
    // Does nothing; 1.
    virtual int GetExpEvnt(qv::StringList& lines);

    virtual int GetTrkList(TrkList** out) const;  // always 1
    virtual TrkList* GetTrkList() const;

protected:
    virtual void ClearTrkList();
    virtual void CopyTrkList(const TrkList& src);
    virtual void DeleteTrkList();

    virtual int LoadLine1(CExString& line, std::uint32_t& trkNo, std::uint32_t& blkNo);
    virtual int CheckHeader(CExString& header, CExString& keyword, int& number);
    virtual int MakeProcNest(CExString& rest);
    virtual int MakeInitTrk(std::uint32_t trkNo);
    virtual int MakeInitBlk(std::uint32_t trkNo, std::uint32_t blkNo);
    virtual int MakeExpEvnt(std::uint32_t trkNo, std::uint32_t blkNo, std::uint32_t evntNo, CExString& rest);
    virtual int CheckExpFunc(CExString& text);
    virtual int CheckExpArgument(CExString& text, int count, const int* masks);
    virtual int MakeExpFunc(CExString& text, std::uint32_t evntNo, CArticRulInitBlk* blk);
    virtual int MakeExpArgument(CExString& text, CArticRulElmList* list);

private:
    CArticRul* m_owner;  // not owned
    std::uint32_t m_initNo = 0xFFFFFFFF;
    std::unique_ptr<TrkList> m_trkList;
    std::int32_t m_procNestFlag = 0;
    std::int32_t m_procNest = 0;
    std::int32_t m_direction = 0;
    std::uint8_t m_errKind = 0;
    std::int32_t m_pbProc = 0;
    std::int32_t m_tgMode = 2;
    std::int32_t m_instNum = 0;
};
