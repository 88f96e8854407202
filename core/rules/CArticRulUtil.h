// Static operations on articulation rule-script text.
//
// The rule loader expands include lines into the lines of library files (Expand) and cuts the
// script into its init units and subroutines (GetRulInit, GetRulSub), so that only the rule
// sets remain. The rule parsers classify every operand token (DivParam, GetMemberNum) and turn
// it into the argument-type bit that the argument checks compare with the allowed masks
// (GetArgType), which also creates output variables on their first mention.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "rules/ArticRulCodes.h"
#include "work/CExString.h"

#include <string_view>

class CArticRulElm;

// The variables of a rule unit as the operand typing sees them. The rule set (and the
// subroutine derived from it) answers for its variable tables.
class CArticRulDataTables {
public:
    enum Kind { kVal, kStr, kAry, kVAry, kEvnt };

    // 1 when the unit holds the variable of that kind and number, else 0.
    virtual int HasRulData(Kind kind, int number) const = 0;
    // Creates the variable of that kind and number with the unit as owner and stores it in
    // the unit's table, which owns it from then on; 1 when stored, 0 when the table refused it
    // (nothing is left behind then).
    virtual int NewRulData(Kind kind, int number) = 0;

protected:
    CArticRulDataTables() = default;
    CArticRulDataTables(const CArticRulDataTables&) = default;
    CArticRulDataTables& operator=(const CArticRulDataTables&) = default;
    ~CArticRulDataTables() = default;
};

class CArticRulUtil : public qv::Object {
    QV_DECLARE_CLASS(CArticRulUtil)

public:
    // Appends the source lines to target with every "#include:name" line replaced by the
    // expanded lines of that library file. path is the file the lines came from ("" at the top).
    // current receives each line before it is looked at, so after a failure it holds the
    // offending line. 1 for an include without name, a name outside the library folder, a
    // missing file, or a file that is already being expanded (itself or a cycle); else 0.
    static int Expand(const qv::StringList& source, qv::ByteString path, qv::StringList& target,
                      qv::ByteString& current);
    // Whether a line of source is an include line, which Expand replaces; without one Expand
    // gives source as it is.
    static bool HasInclude(const qv::StringList& source);

    // Moves the first init unit (found before the first rule set or subroutine) from source to
    // the end of target. Always 0.
    static int GetRulInit(qv::StringList& source, qv::StringList& target, qv::ByteString& current);
    // The same for the init unit of a given number; 1 when a second header of that unit comes.
    static int GetRulInit(qv::StringList& source, int unitNo, qv::StringList& target,
                          qv::ByteString& current);
    // Moves every subroutine unit from source to the end of target. Always 0.
    static int GetRulSub(qv::StringList& source, qv::StringList& target, qv::ByteString& current);

    // Classifies one operand token into class (rul::OperandClass), name, number, member,
    // member number, value and text. 0 when well formed, 1 otherwise. The token may be
    // rewritten (a member number cut off, a member reference cut down to name and number).
    static int DivParam(CExString& token, CExString& name, int& number, CExString& member,
                        int& memberNo, double& value, CExString& text, int& cls);

    // DivParam's outputs as views into the token it read (which must outlive them); token is
    // the token as DivParam leaves it.
    struct Parts {
        std::string_view token;
        std::string_view name;
        int number = -1;
        std::string_view member;
        int memberNo = -1;
        double value = 0.0;
        std::string_view text;
        int cls = rul::kClassPlain;
    };
    // DivParam without copying: parts are what DivParam gives for token, also on a failure.
    static int Classify(std::string_view token, Parts& parts);
    // Classify's work, without its memo (CArticRulOperandMemo).
    static int ClassifyText(std::string_view token, Parts& parts);

    // Cuts the rule-set number off a member such as "_evnt1.Prob35". 1 when a number was
    // found and cut off, else 0 (memberNo is then untouched, or -1 for a token that is a
    // decimal number such as "1.5").
    static int GetMemberNum(CExString& token, int& memberNo);

    // The argument-type bit (rul::ArgType) of an operand classified by DivParam, or 0 when it
    // fits none. With create set, an output reference to a variable the unit does not hold
    // creates it. 1 when create is set and the output variable exists already (a second
    // definition) or its table refused it; else 0. A null set types constants only.
    static int GetArgType(CArticRulDataTables* set, std::string_view name, int number,
                          std::string_view member, int memberNo, double value,
                          std::string_view text, int cls, int create, int& type);

    // Deletes every element of list and empties it; a null list is left alone.
    static void ClearRulElmList(qv::PtrList<CArticRulElm>* list);
};
