// Expression parameter record of one note for one rule set.
//
// The rule loop's output step builds one from the expression lines a note keeps for a rule set
// and stores it in the note's PrmExp cell (CArticWrkEvnt::SetPrmExpArray); the note owns it
// from then on. It holds the rule's parameter buffer, the expression lines and a relation list.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "work/CArticWrkEvntRel.h"
#include "work/CTolvanPrm.h"

#include <memory>
#include <vector>

class CArticPrmExp : public qv::Object {
    QV_DECLARE_CLASS(CArticPrmExp)

public:
    using RelList = std::vector<std::unique_ptr<CArticWrkEvntRel>>;

    // An empty buffer, an empty line list and an empty relation list.
    CArticPrmExp();
    CArticPrmExp(const CArticPrmExp&) = delete;
    // Takes a copy of src's buffer when it has one (else keeps its own), replaces its lines by
    // src's when it has a line list, and drops its relation list.
    CArticPrmExp& operator=(const CArticPrmExp& src);
    ~CArticPrmExp() override;

    // Deletes the buffer held so far and takes prm (which may be null).
    void SetTolvanPrm(std::unique_ptr<CTolvanPrm> prm);
    CTolvanPrm* GetTolvanPrm() const { return m_tolvanPrm.get(); }

    // Appends a line (making the list when there is none); 0 when added, 1 when it cannot be.
    int AddExpStr(const qv::ByteString& line);
    qv::StringList* GetExpStr() const { return m_expStr.get(); }

    // Null after a copy-assignment.
    RelList* GetRel() const { return m_rel.get(); }

private:
    std::unique_ptr<CTolvanPrm> m_tolvanPrm;
    std::unique_ptr<qv::StringList> m_expStr;
    std::unique_ptr<RelList> m_rel;
};
