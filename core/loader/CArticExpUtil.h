// Registry of the expression classes, keyed by class name.
//
// One entry per concrete expression class, in the registry order that every dispatch follows.
// A built class's entry is its line description (the class's kDesc, expr/ArticExpDesc.h), from
// which the registry derives its row (GetArgmentInfo: the argument count and one allowed
// argument-type mask per position, which the rule parsers check "#exp" lines against), the
// parameter words of its expression line (GetEvntParam), its cloner (CopyEvnt) and, through
// CArticExpArgs, its loader. A class not built yet has only its row: printing, cloning and
// loading treat it as not registered. Names compare exactly, case included, and the first
// equal name decides.
//
// The engine's start-up plugs the registry into the rule engine (rul::SetExpArgmentInfo) and
// into the expression tree (expr::SetRegistry): CArticLoadMgr::PlugRulEngine.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "expr/ArticExpDesc.h"

#include <cstdint>
#include <string_view>

class CArticExp;
class CArticExpBlk;
class CArticExpEvnt;
class CArticWrk;
class CExCursor;
class CExString;

class CArticExpUtil : public qv::Object {
    QV_DECLARE_CLASS(CArticExpUtil)

public:
    // Largest argument count of a class.
    static constexpr int kMaxArg = 13;

    // One registered class.
    struct Entry {
        std::string_view name;
        int count;
        int masks[kMaxArg];
        const qv::desc::ExpDesc* desc;  // null while the class is not built
    };

    CArticExpUtil() = default;
    ~CArticExpUtil() override = default;

    // 0 when the name is a registered class, with the argument count and the first count
    // masks written (masks holds kMaxArg entries); 1 otherwise, nothing written.
    static int GetArgmentInfo(const qv::ByteString& name, int* count, int* masks);

    // The registered entries, in registry order; Find gives null for any other name.
    static int GetEntryCount();
    static const Entry* GetEntry(int index);
    static const Entry* Find(std::string_view name);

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
    // Whether CopyExpForCore of exp against wrk would rebuild exp's own tracks and blocks: their
    // numbers unique, each track linked to wrk's track of its number and each block to that
    // track's block of its number (null where there is none).
    static bool MapsAsCopied(CArticExp* exp, CArticWrk* wrk);
    // Turns a tree that MapsAsCopied into what CopyExpForCore would have copied of it, for a
    // caller that takes the tree instead of a copy: the trace expressions deleted, the tracks
    // without channel and port, every event's error kind and error 0.
    static void TakeForCore(CArticExp* exp);

    // Takes a file-name argument off the front of args (the text delimiters ",(){}", a
    // two-byte character never cut): the name without its double quotes. 0 when a ","
    // follows it (left at the front of args), 1 otherwise.
    static int GetFileName(CExString& args, qv::ByteString& fileName);
    static int GetFileName(CExCursor& args, qv::ByteString& fileName);
    // A text argument as the expression lines write it: every double quote removed, a byte of
    // 0x80 or above copied with the byte after it within the token.
    static qv::ByteString GetQuotedText(std::string_view token);

    // The block with that number in the track with that number; null when either is missing.
    static CArticExpBlk* GetExpBlk(CArticExp* exp, int trkNo, int blkNo);

private:
    static int CopyExp(CArticExp* src, CArticExp* dst, CArticWrk* wrk, bool skipTrace);
};
