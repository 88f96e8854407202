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
#include "work/CArticExpEvntReport.h"

#include <cstdint>

class CArticExpBlk;
class CArticPasnData;

class CArticExpEvnt : public qv::Object, public CArticExpEvntReport {
    QV_DECLARE_CLASS(CArticExpEvnt)

public:
    CArticExpEvnt();
    CArticExpEvnt(CArticExpBlk* owner, std::uint32_t evntNo);
    // Copies EvntType, TgNeed and PasnData; owner, position, number and error state stay.
    CArticExpEvnt& operator=(const CArticExpEvnt& src);
    CArticExpEvnt(const CArticExpEvnt&) = delete;
    ~CArticExpEvnt() override;

    virtual qv::Position GetPosEvnt() const;
    virtual void SetPosEvnt(qv::Position pos);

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

private:
    CArticExpBlk* m_owner = nullptr;
    qv::Position m_posEvnt = nullptr;
    std::uint32_t m_evntNo = 0;
    std::uint8_t m_evntType = 0;
    std::uint8_t m_errKind = 0;
    std::int32_t m_error = 0;
    std::uint16_t m_tgNeed = 1;
    CArticPasnData* m_pasnData = nullptr;
};
