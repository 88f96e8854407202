// The init unit of an articulation rule script ("#init" up to the next unit header).
//
// CArticRulInit reads the script-wide settings (";##PbProc:", ";##TgMode:", ";##InstNum:",
// "#procNest") and the per track ("#trkN") and block ("#blkN") sections with expression lines
// of their own ("#expN:Class(args)", constants only). The rule container holds two units; the
// rule loader loads them and copies their settings, the rule loop files the sections'
// expression lines into the expression tree.
//
// CArticRulInitTrk is one track section, CArticRulInitBlk one block section holding the
// expression records (CArticRulExpEvnt, without rule set). Each list is a qv::OwningList: it
// owns its entries, Remove and RemoveAll unlink without deleting (the caller owns what it
// removed), getters with an out-parameter return 1 when an entry results, else 0.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "base/OwningList.h"
#include "work/CExString.h"

#include <climits>
#include <cstdint>
#include <memory>

class CArticRul;
class CArticRulElmList;
class CArticRulExpEvnt;
class CArticRulInit;
class CArticRulInitBlk;
class CArticRulInitTrk;

// What the lists need of their entries (defined beside the lists); a record keeps no position.
struct CArticRulInitRecs {
    static void SetPos(CArticRulExpEvnt&, qv::Position) {}
    static qv::Position GetPos(const CArticRulExpEvnt&) { return nullptr; }
    static std::uint32_t No(const CArticRulExpEvnt& rec);
};
struct CArticRulInitBlks {
    static void SetPos(CArticRulInitBlk& blk, qv::Position pos);
    static qv::Position GetPos(const CArticRulInitBlk& blk);
    static std::uint32_t No(const CArticRulInitBlk& blk);
};
struct CArticRulInitTrks {
    static void SetPos(CArticRulInitTrk& trk, qv::Position pos);
    static qv::Position GetPos(const CArticRulInitTrk& trk);
    static std::uint32_t No(const CArticRulInitTrk& trk);
};

class CArticRulInitBlk : public qv::Object, public qv::OwningList<CArticRulExpEvnt, CArticRulInitRecs> {
    QV_DECLARE_CLASS(CArticRulInitBlk)

public:
    using EvntList = ElemList;

    CArticRulInitBlk(CArticRulInitTrk* owner = nullptr, std::uint32_t blkNo = 0);
    CArticRulInitBlk(const CArticRulInitBlk&) = delete;
    // Copies the name and deep copies of the records (same numbers).
    CArticRulInitBlk& operator=(const CArticRulInitBlk& src);
    ~CArticRulInitBlk() override;

    // Appends "BLK:" and the number, then the text of every record that has one; 0.
    virtual int GetStrList(qv::StringList& out);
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
    qv::Position m_posBlk = nullptr;
    qv::ByteString m_name;
};

class CArticRulInitTrk : public qv::Object, public qv::OwningList<CArticRulInitBlk, CArticRulInitBlks> {
    QV_DECLARE_CLASS(CArticRulInitTrk)

public:
    using BlkList = ElemList;

    CArticRulInitTrk(CArticRulInit* owner = nullptr, std::uint32_t trkNo = 0);
    CArticRulInitTrk(const CArticRulInitTrk&) = delete;
    // Copies the name and deep copies of the block sections.
    CArticRulInitTrk& operator=(const CArticRulInitTrk& src);
    ~CArticRulInitTrk() override;

    // Appends "TRK:" and the number, then the lines of every block section. The first
    // non-zero block result, else 0.
    virtual int GetStrList(qv::StringList& out);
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
    qv::Position m_posTrk = nullptr;
    qv::ByteString m_name;
};

class CArticRulInit : public qv::Object, public qv::OwningList<CArticRulInitTrk, CArticRulInitTrks> {
    QV_DECLARE_CLASS(CArticRulInit)

public:
    using TrkList = ElemList;

    // The "none" value of the current track and block while a unit is read.
    static constexpr std::uint32_t kNone = INT_MAX;

    explicit CArticRulInit(CArticRul* owner = nullptr);
    CArticRulInit(const CArticRulInit&) = delete;
    // Clear, then every setting (number, nesting, comment settings, error kind) and deep
    // copies of the track sections.
    CArticRulInit& operator=(const CArticRulInit& src);
    ~CArticRulInit() override;

    // Reporting.
    virtual void DispLoadErrMsg(const qv::ByteString& function, const qv::ByteString& line, int result);
    virtual void DispErrMsg(const qv::ByteString& title, const qv::ByteString& text,
                            const qv::ByteString& function, const qv::ByteString& detail);
    virtual std::uint8_t GetErrKind() const;
    virtual void SetErrKind(std::uint8_t kind);

    // Track sections.
    // Track number of the section at index; block number of a track's block section. 0
    // when missing.
    virtual std::uint32_t GetTrkNo(int index) const;
    virtual std::uint32_t GetBlkNo(int trkIndex, int blkIndex) const;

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
    [[maybe_unused]] CArticRul* m_owner;  // not owned
    std::uint32_t m_initNo = 0xFFFFFFFF;
    std::int32_t m_procNestFlag = 0;
    std::int32_t m_procNest = 0;
    std::int32_t m_direction = 0;
    std::uint8_t m_errKind = 0;
    std::int32_t m_pbProc = 0;
    std::int32_t m_tgMode = 2;
    std::int32_t m_instNum = 0;
};
