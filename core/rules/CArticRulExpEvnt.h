// Expression-call record of a rule set (one "#exp" line).
//
// Holds the expression class name, the argument elements, the optional condition variable and
// the "nSrch" and "Mstr" flags. When the set fires on a note, the record renders itself as the
// expression line the expression loader reads, with the arguments' current values for that
// note ("CArticExpTimeSft(1{:w57}, 12)"), and marks the notes its arguments refer to as
// searched for the set. The rule-set parser creates the records; the rule set owns them; the
// init unit keeps records of the same class.
#pragma once

#include "base/ByteString.h"
#include "base/Object.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulExpEvntFacts.h"

#include <cstdint>
#include <memory>

class CArticRulDataVal;
class CArticRulExpLine;
class CArticRulSet;
class CArticWrkEvnt;

class CArticRulExpEvnt : public qv::Object {
    QV_DECLARE_CLASS(CArticRulExpEvnt)

public:
    // DataType of value-event-array arguments: read (_varyN) and filled (&_varyN).
    static constexpr std::uint8_t kVAryIn = 41;
    static constexpr std::uint8_t kVAryOut = 42;

    CArticRulExpEvnt(CArticRulSet* rulSet = nullptr, std::uint32_t evntNo = 0);
    CArticRulExpEvnt(const CArticRulExpEvnt&) = delete;
    // Copies the name, the arguments (deeply), the condition and the flags; never the rule set
    // or the number.
    CArticRulExpEvnt& operator=(const CArticRulExpEvnt& src);
    ~CArticRulExpEvnt() override;

    void GetClassName(qv::ByteString* out) const;
    qv::ByteString GetClassName() const;
    virtual CArticRulSet* GetRulSet() const;
    virtual std::uint32_t GetEvntNo() const;
    virtual qv::ByteString GetExpEvntName() const;
    // The expression line: the class name, then "(" arguments ")" (empty without a name).
    virtual qv::ByteString GetExpEvnt();
    // The same line as pieces (the line's memory is reused); GetExpEvnt is its text.
    void Render(CArticRulExpLine& line);
    // Whether GetExpEvnt gives an empty text (no class name).
    bool RendersEmpty() const { return m_expEvntName.empty(); }
    // Whether GetExpEvnt also stores a count into an output-array argument.
    bool RenderStoresCount() const;
    virtual int GetRulElmList(CArticRulElmList** out) const;  // always 1
    virtual CArticRulElmList* GetRulElmList() const;
    virtual int GetRulDataVal(CArticRulDataVal** out) const;  // always 1
    virtual CArticRulDataVal* GetRulDataVal() const;
    // The condition's current value, or 1.0 without condition.
    virtual double GetCreateFlag();
    virtual int GetSearched() const;
    virtual int GetMstr() const;

    virtual void SetRulSet(CArticRulSet* rulSet);
    virtual void SetDataNo(std::uint32_t evntNo);
    virtual void SetExpEvntName(const qv::ByteString& name);
    virtual void SetRulElmList(std::unique_ptr<CArticRulElmList> list);
    // Sets the searched cell of the set on every event the list designates except current;
    // a non-zero result of a nested group is returned at once; else 0.
    virtual int SetSearchFlag(CArticWrkEvnt* current, const qv::PtrList<CArticRulElm>* list, int value);
    // The same over the own arguments with the set's current note; 1 when the arguments, the
    // set or its current note are missing.
    virtual int SetSearchFlag(int value);
    virtual void SetRulDataVal(CArticRulDataVal* condition);
    virtual void SetSearched(int searched);
    virtual void SetMstr(int mstr);

protected:
    virtual void NewRulElmList();
    virtual void DeleteRulElmList();
    virtual void ClearRulElmList();
    virtual void CopyRulElmList(const CArticRulElmList* src);

private:
    // Adds the rendered arguments of list to line.
    void RenderArgument(const qv::PtrList<CArticRulElm>* list, CArticRulExpLine& line);
    // Adds one rendered argument; false (line unchanged) for an element that renders nothing.
    bool RenderElm(const CArticRulElm* elm, int& lastAryCount, CArticRulExpLine& line);

    CArticRulSet* m_rulSet;                       // not owned
    std::uint32_t m_evntNo;
    CArticRulDataVal* m_rulDataVal = nullptr;     // not owned: a variable of the set
    int m_searched = 1;
    int m_mstr = 0;
    qv::ByteString m_expEvntName;
    bool m_nameIsToken = false;  // CArticRulExpLine::NameIsToken(m_expEvntName), for Render
    std::unique_ptr<CArticRulElmList> m_rulElmList;
    mutable CArticRulExpEvntFacts m_facts;  // of m_rulElmList
};
