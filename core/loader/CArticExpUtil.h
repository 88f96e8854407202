// Registry of the expression classes, keyed by class name.
//
// One descriptor per concrete expression class, in the registry order that every dispatch
// follows: the argument description that the rule parsers check "#exp" lines against
// (GetArgmentInfo: the argument count and one allowed argument-type mask per position), the
// printer of the parameter words of an expression line, the cloner, and the slot of the
// class's loader. A class whose expression class is not built yet has no printer and no
// cloner: printing and cloning treat it as not registered. Names compare exactly, case
// included, and the first equal name decides.
//
// The engine's start-up plugs the registry into the rule engine (rul::SetExpArgmentInfo) and
// into the expression tree (expr::SetRegistry): CArticLoadMgr::PlugRulEngine.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"

#include <cstdint>
#include <string_view>

class CArticExp;
class CArticExpArraySlurDur;
class CArticExpBlk;
class CArticExpCreNote;
class CArticExpStresContCcNoteCrv;
class CArticExpStresContCcNoteCreAbs;
class CArticExpStresContCcNoteCreAbs2;
class CArticExpStresContCcNoteCreRel;
class CArticExpStresContCcNoteCreRel2;
class CArticExpCreNote2;
class CArticExpDebug_d;
class CArticExpDel;
class CArticExpInitPbRange;
class CArticExpLayerBow1;
class CArticExpLayerBow2;
class CArticExpLayerNote1;
class CArticExpLayerNote2;
class CArticExpInitPbRange2;
class CArticExpInitPbRange3;
class CArticExpInitPrmChange;
class CArticExpInitPrmChange2;
class CArticExpInitPrmChange3;
class CArticExpInitPrmChangeXg;
class CArticExpInitPrmChangeXg2;
class CArticExpInitPrmChangeXg3;
class CArticExpInitXginit;
class CArticExpInitXginit2;
class CArticExpInitPro;
class CArticExpInitPro2;
class CArticExpInitPro3;
class CArticExpDebug_i;
class CArticExpDebug_i2;
class CArticExpEvnt;
class CArticLoadMgr;
class CArticWrk;
class CExString;

class CArticExpUtil : public qv::Object {
    QV_DECLARE_CLASS(CArticExpUtil)

public:
    // Largest argument count of a class.
    static constexpr int kMaxArg = 13;

    // Appends the parameter words of an event of the descriptor's class; 0 when written.
    using PrintFn = int (*)(CArticExpEvnt* evnt, qv::StringList& params);
    // A new event of the descriptor's class (owner, number) holding a copy of src.
    using CloneFn = CArticExpEvnt* (*)(const CArticExpEvnt& src, CArticExpBlk* owner, std::uint32_t evntNo);
    // The class's loader of an expression line's argument text.
    using LoadFn = int (CArticLoadMgr::*)(CExString& args, std::uint32_t evntNo, CArticExpBlk* blk);

    // One registered class.
    struct Entry {
        std::string_view name;  // a literal: its length makes most comparisons one step
        int count;
        int masks[kMaxArg];
        PrintFn print;  // null while the class is not built
        CloneFn clone;  // null while the class is not built
        LoadFn load;    // null while the class's loader is not built
    };

    CArticExpUtil() = default;
    ~CArticExpUtil() override = default;

    // 0 when the name is a registered class, with the argument count and the first count
    // masks written (masks holds kMaxArg entries); 1 otherwise, nothing written.
    static int GetArgmentInfo(const qv::ByteString& name, int* count, int* masks);

    // The registered entries, in registry order; Find gives null for any other name.
    static int GetEntryCount();
    static const Entry* GetEntry(int index);
    static const Entry* Find(const qv::ByteString& name);

    // Appends the parameter words of evnt with its class's printer. 0 when printed (also for a
    // null event); the printer's failure, or 1 for a class without printer, with a record in
    // the error store.
    static int GetEvntParam(CArticExpEvnt* evnt, qv::StringList& params);

    // A clone of src with its class: src's values and targets, error kind and error 0, the
    // given owner and number; with a model, part-assignment block 0 and the targets re-pointed
    // into it. 0 with the clone in *out (a null src gives 0, *out untouched); 1 for a class
    // without cloner, with a record in the error store.
    static int CopyEvnt(CArticExpEvnt* src, CArticExpEvnt** out, CArticExpBlk* owner, std::uint32_t evntNo,
                        CArticWrk* wrk);
    // Appends every non-null pointer of src to dst; no event is copied.
    static void CopyEvntList(const qv::PtrList<CArticExpEvnt>* src, qv::PtrList<CArticExpEvnt>* dst);
    // Empties dst, then clones every event of src into it against wrk; tracks and blocks with
    // the same number are merged and linked to wrk's. 1 for a missing argument or a source
    // without track, else the result of the last clone (1 when none was attempted).
    static int CopyExp(CArticExp* src, CArticExp* dst, CArticWrk* wrk);
    // As CopyExp, leaving the trace expressions out.
    static int CopyExpForCore(CArticExp* src, CArticExp* dst, CArticWrk* wrk);

    // Takes a file-name argument off the front of args (the text delimiters ",(){}", a
    // two-byte character never cut): the name without its double quotes. 0 when a ","
    // follows it (left at the front of args), 1 otherwise.
    static int GetFileName(CExString& args, qv::ByteString& fileName);
    // A text argument as the expression lines write it: every double quote removed, a byte of
    // 0x80 or above copied with the byte after it within the token.
    static qv::ByteString GetQuotedText(const qv::ByteString& token);

    // The block with that number in the track with that number; null when either is missing.
    static CArticExpBlk* GetExpBlk(CArticExp* exp, int trkNo, int blkNo);

    // Printers of the built classes.
    static int GetExpArraySlurDurParam(CArticExpArraySlurDur* evnt, qv::StringList& params);
    static int GetExpCreNoteParam(CArticExpCreNote* evnt, qv::StringList& params);
    static int GetExpCreNote2Param(CArticExpCreNote2* evnt, qv::StringList& params);
    static int GetExpDelParam(CArticExpDel* evnt, qv::StringList& params);
    static int GetExpStresContCcNoteCrvParam(CArticExpStresContCcNoteCrv* evnt, qv::StringList& params);
    static int GetExpStresContCcNoteCreAbsParam(CArticExpStresContCcNoteCreAbs* evnt, qv::StringList& params);
    static int GetExpStresContCcNoteCreAbs2Param(CArticExpStresContCcNoteCreAbs2* evnt, qv::StringList& params);
    static int GetExpStresContCcNoteCreRelParam(CArticExpStresContCcNoteCreRel* evnt, qv::StringList& params);
    static int GetExpStresContCcNoteCreRel2Param(CArticExpStresContCcNoteCreRel2* evnt, qv::StringList& params);
    static int GetExpInitPbRangeParam(CArticExpInitPbRange* evnt, qv::StringList& params);
    static int GetExpInitPbRange2Param(CArticExpInitPbRange2* evnt, qv::StringList& params);
    static int GetExpInitPbRange3Param(CArticExpInitPbRange3* evnt, qv::StringList& params);
    static int GetExpInitPrmChangeParam(CArticExpInitPrmChange* evnt, qv::StringList& params);
    static int GetExpInitPrmChange2Param(CArticExpInitPrmChange2* evnt, qv::StringList& params);
    static int GetExpInitPrmChange3Param(CArticExpInitPrmChange3* evnt, qv::StringList& params);
    static int GetExpInitPrmChangeXgParam(CArticExpInitPrmChangeXg* evnt, qv::StringList& params);
    static int GetExpInitPrmChangeXg2Param(CArticExpInitPrmChangeXg2* evnt, qv::StringList& params);
    static int GetExpInitPrmChangeXg3Param(CArticExpInitPrmChangeXg3* evnt, qv::StringList& params);
    static int GetExpInitXginitParam(CArticExpInitXginit* evnt, qv::StringList& params);
    static int GetExpInitXginit2Param(CArticExpInitXginit2* evnt, qv::StringList& params);
    static int GetExpInitProParam(CArticExpInitPro* evnt, qv::StringList& params);
    static int GetExpInitPro2Param(CArticExpInitPro2* evnt, qv::StringList& params);
    static int GetExpInitPro3Param(CArticExpInitPro3* evnt, qv::StringList& params);
    static int GetExpLayerBow1Param(CArticExpLayerBow1* evnt, qv::StringList& params);
    static int GetExpLayerBow2Param(CArticExpLayerBow2* evnt, qv::StringList& params);
    static int GetExpLayerNote1Param(CArticExpLayerNote1* evnt, qv::StringList& params);
    // The ten words of a layer note, then the new-event list; 1 when that list cannot be
    // written (the ten words stay appended).
    static int GetExpLayerNote2Param(CArticExpLayerNote2* evnt, qv::StringList& params);
    static int GetExpDebug_iParam(CArticExpDebug_i* evnt, qv::StringList& params);
    static int GetExpDebug_i2Param(CArticExpDebug_i2* evnt, qv::StringList& params);
    static int GetExpDebug_dParam(CArticExpDebug_d* evnt, qv::StringList& params);

private:
    static int CopyExp(CArticExp* src, CArticExp* dst, CArticWrk* wrk, bool skipTrace);
};
