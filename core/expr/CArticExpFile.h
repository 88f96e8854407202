// Phrase-file expressions: the bases of the expressions that take their material from the
// template phrase files of the library folder.
//
// CArticExpFile holds the target notes and the file name, forms the file's path and gives its
// family the shared steps of a run: finding and loading the file (CArticWrkUtil::LoadFileSmf
// through a CArticFileIO of the run) and the stage-1 frame that reports a failing worker once.
// CArticExpFileSmf adds the processing type and a placement window by positions (Meas to
// EndMeas, event type 1, or Meas and a width, event type 2); CArticExpFileSmfCont is the base
// of the curve classes (CArticExpFileSmfContCc*, CArticExpFileSmfContPb*). The phrase
// insertion (CArticExpFileSmfFree) and the note-pattern classes derive from CArticExpFile.
#pragma once

#include "base/ByteString.h"
#include "expr/CArticExpMeasWnd.h"
#include "expr/CArticExpTargetList.h"
#include "work/CArticMeas.h"

#include <cstdint>

class CArticFileIO;
class CArticWrk;
class CArticWrkBlk;

class CArticExpFile : public CArticExpTargetEvnt {
    QV_DECLARE_CLASS(CArticExpFile)

public:
    // The targets (every non-null entry) and the name (empty for null).
    CArticExpFile(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                  const char* fileName = nullptr);
    CArticExpFile& operator=(const CArticExpFile& src) = default;

    virtual int GetFileName(qv::ByteString* out) const;  // always 1
    virtual qv::ByteString GetFileName() const;
    virtual void SetFileName(const qv::ByteString& name);
    virtual void SetFileName(const char* name);  // null: the empty name
    // The file's path: the name itself when it is a full path (a drive letter and ":", or a
    // leading "/"), else the library folder and the name.
    virtual qv::ByteString GetPathName() const;

    // The name as its line argument.
    qv::ByteString GetFileNameArg() const { return GetFileName(); }
    void SetFileNameArg(const qv::ByteString& name) { SetFileName(name); }

protected:
    // The existing file the path names, found whatever its letter case; false when none.
    bool FindFile(qv::ByteString* path) const;
    // The file's events (owned by io or its cache) into *list; 0, or non-zero after the load
    // reported its failure.
    static int LoadFile(CArticFileIO& io, const qv::ByteString& path, qv::PtrList<CArticWrkEvnt>** list);
    // The stage-1 frame: a failing worker's result, reported once with message and the place
    // "ConvToWrk -> " + worker unless something reported on this expression already.
    int Frame(int result, const char* message, const char* worker);

private:
    qv::ByteString m_fileName;
};

class CArticExpFileSmf : public CArticExpFile, public CArticExpMeasWnd<> {
    QV_DECLARE_CLASS(CArticExpFileSmf)

public:
    // Event type 1: Meas to EndMeas (each copied when given, else 1/1/0).
    CArticExpFileSmf(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                     const char* fileName = nullptr, std::uint8_t type = 0, const CArticMeas* meas = nullptr,
                     const CArticMeas* endMeas = nullptr);
    // Event type 2: Meas and a width.
    CArticExpFileSmf(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets, const char* fileName,
                     std::uint8_t type, const CArticMeas* meas, std::uint32_t timeW);
    CArticExpFileSmf& operator=(const CArticExpFileSmf& src) = default;

    virtual std::uint8_t GetType() const;
    virtual void SetType(std::uint8_t type);

protected:
    // Intermediate block 0 and its model; false when the owner, either or the block's list is
    // missing.
    bool MidBlock(CArticWrkBlk** blk, CArticWrk** wrk) const;
    // The tick times of Meas and EndMeas; a failure of the position lookup is returned.
    int WindowTimes(CArticWrk* wrk, std::int64_t* t0, std::int64_t* t1) const;

private:
    std::uint8_t m_type = 0;
};

class CArticExpFileSmfCont : public CArticExpFileSmf {
    QV_DECLARE_CLASS(CArticExpFileSmfCont)

public:
    using CArticExpFileSmf::CArticExpFileSmf;
    CArticExpFileSmfCont& operator=(const CArticExpFileSmfCont& src) = default;

protected:
    // The insertion flag of the classes that work around target notes: 0 with type bit 1,
    // else 1 for a window starting at or after the note (start >= 0).
    std::uint8_t Insertion(std::int32_t start) const { return (GetType() & 0x02) ? 0 : (start >= 0 ? 1 : 0); }
    // Their per-target walk: perTarget(block, from, to, note time) for every placed target,
    // from and to being its note-on plus start and end (each at least 0). An empty window or a
    // failure ends the walk; 1 when no target was taken.
    template <class PerTarget>
    int ForTargets(std::int32_t start, std::int32_t end, PerTarget perTarget) const
    {
        return Targets().ForPlaced(*this, [&](CArticWrkEvnt* e, CArticWrkBlk* blk) {
            const std::int64_t t = NoteTime(e);
            const std::int64_t from = CArticExpTargetList::RangeTime(t, start);
            const std::int64_t to = CArticExpTargetList::RangeTime(t, end);
            if (from >= to) return 1;
            return perTarget(blk, from, to, t);
        });
    }
    // The frame of one target's paste: blk's model and list, a owner of the expression, and the
    // file found (into *path); false when one is missing.
    bool TargetReady(CArticWrkBlk* blk, qv::ByteString* path) const;

private:
    static std::int64_t NoteTime(const CArticWrkEvnt* e);
};

namespace qv::desc {
// The file-name argument of the family.
constexpr Arg FileName()
{
    return Field<&CArticExpFile::GetFileNameArg, &CArticExpFile::SetFileNameArg>();
}
} // namespace qv::desc
