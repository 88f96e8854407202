// Trills from three template phrase files: a front file (the grace notes before the trill), the
// body file (the alternation, named by FileName) and a back file (the ending).
//
// CArticExpFileSmfNoteTril3 replaces each target note: the front pattern over FrontTime ticks
// at the note's start, the back pattern over BackTime ticks at the end of the trill length Time,
// the body between them joined to both. A target is written only when all three inserts made
// for it succeeded; stage 2 deletes those (the base's rule). CArticExpFileSmfNoteTril2 keeps
// the same names and lengths and three type bytes but is not supported: stage 1 only reports,
// stage 2 deletes nothing. CArticExpFileSmfNoteTrilBase holds what the two share. Built by the
// expression loader from their descriptions.
#pragma once

#include "expr/CArticExpFileSmfNote.h"

#include <cstdint>

class CArticExpFileSmfNoteTrilBase : public CArticExpFileSmfNote {
    QV_DECLARE_CLASS(CArticExpFileSmfNoteTrilBase)

public:
    // The two extra names start empty and take the given texts when they are not null.
    CArticExpFileSmfNoteTrilBase(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                 const char* frontFileName, const char* fileName, const char* backFileName,
                                 std::uint32_t time, std::uint32_t frontTime, std::uint32_t backTime,
                                 std::int8_t temp, std::int8_t upShift, std::int8_t downShift);
    CArticExpFileSmfNoteTrilBase& operator=(const CArticExpFileSmfNoteTrilBase& src) = default;

    virtual std::uint32_t GetFrontTime() const;
    virtual std::uint32_t GetBackTime() const;
    virtual int GetFrontFileName(qv::ByteString* out) const;  // always 1
    virtual qv::ByteString GetFrontFileName() const;
    virtual int GetBackFileName(qv::ByteString* out) const;  // always 1
    virtual qv::ByteString GetBackFileName() const;
    virtual void SetFrontTime(std::uint32_t frontTime);
    virtual void SetBackTime(std::uint32_t backTime);
    virtual void SetFrontFileName(const qv::ByteString& name);
    virtual void SetFrontFileName(const char* name);  // null: the empty name
    virtual void SetBackFileName(const qv::ByteString& name);
    virtual void SetBackFileName(const char* name);  // null: the empty name
    // Resolved as GetPathName resolves FileName.
    virtual qv::ByteString GetFrontPathName() const;
    virtual qv::ByteString GetBackPathName() const;

    // The names as their line arguments.
    qv::ByteString GetFrontFileNameArg() const { return GetFrontFileName(); }
    void SetFrontFileNameArg(const qv::ByteString& name) { SetFrontFileName(name); }
    qv::ByteString GetBackFileNameArg() const { return GetBackFileName(); }
    void SetBackFileNameArg(const qv::ByteString& name) { SetBackFileName(name); }

private:
    qv::ByteString m_frontFileName;
    qv::ByteString m_backFileName;
    std::uint32_t m_frontTime;
    std::uint32_t m_backTime;
};

class CArticExpFileSmfNoteTril3 : public CArticExpFileSmfNoteTrilBase {
    QV_DECLARE_CLASS(CArticExpFileSmfNoteTril3)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfNoteTril3(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                              const char* frontFileName = nullptr, const char* fileName = nullptr,
                              const char* backFileName = nullptr, std::uint32_t time = 0, std::uint32_t frontTime = 0,
                              std::uint32_t backTime = 0, std::int8_t temp = 0, std::int8_t upShift = 0,
                              std::int8_t downShift = 0);
    CArticExpFileSmfNoteTril3& operator=(const CArticExpFileSmfNoteTril3& src) = default;

    // The three files found (a missing one reported by its part: front, body, back) and
    // loaded; then for every target note-on front, back and body in that order, a failing
    // front or back skipping the rest of that note. The last insert's result, 1 when none.
    virtual int CreWrkSmfNoteTril3();
    // Body: the body template repeated over length, joined to the front and back notes.
    virtual int InsertNoteTril3(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t note,
                                std::uint8_t velocity, std::int64_t start, std::int64_t length,
                                CArticWrkEvnt* frontNote, CArticWrkEvnt* backNote);
    // Front (isBack 0) or back (1): the template stretched onto length, one of its notes into
    // *joinNote; a length of 0 inserts nothing and gives 0.
    virtual int InsertNoteTril3(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t note,
                                std::uint8_t velocity, std::int64_t start, std::int64_t length, std::uint8_t isBack,
                                CArticWrkEvnt** joinNote);
    int ConvToWrk() override;
};

class CArticExpFileSmfNoteTril2 : public CArticExpFileSmfNoteTrilBase {
    QV_DECLARE_CLASS(CArticExpFileSmfNoteTril2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfNoteTril2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                              const char* frontFileName = nullptr, const char* fileName = nullptr,
                              const char* backFileName = nullptr, std::uint32_t time = 0, std::uint32_t frontTime = 0,
                              std::uint32_t backTime = 0, std::uint8_t frontType = 0, std::uint8_t type = 0,
                              std::uint8_t backType = 0, std::int8_t temp = 0, std::int8_t upShift = 0,
                              std::int8_t downShift = 0);
    CArticExpFileSmfNoteTril2& operator=(const CArticExpFileSmfNoteTril2& src) = default;

    virtual std::uint8_t GetFrontType() const;
    virtual std::uint8_t GetType() const;
    virtual std::uint8_t GetBackType() const;
    virtual void SetFrontType(std::uint8_t type);
    virtual void SetType(std::uint8_t type);
    virtual void SetBackType(std::uint8_t type);

    // Not supported: both write nothing and give 1; the stages do not call them.
    virtual int CreWrkSmfNoteTril2();
    virtual int InsertNoteTril2(CArticWrkBlk* blk, EvntList* tmpl, std::int64_t start, std::int64_t length);
    // Reports that the trill cannot be added (once); 1.
    int ConvToWrk() override;
    // Deletes nothing; 0.
    int ConvToWrk2() override;

private:
    std::uint8_t m_frontType;
    std::uint8_t m_type;
    std::uint8_t m_backType;
};
