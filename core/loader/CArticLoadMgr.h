// The engine's text loader and the owner of the rule-loading phase.
//
// CArticLoadMgr links the models of one engine front (working model, expression tree, rule
// container, flat expression block, part assignment, intermediate working model; all
// borrowed). Its rule-loading phase (LoadRul and the steps it calls) turns the lines of a
// channel's articulation rule script into init units, subroutines and rule sets of the rule
// container, keeps or drops the pitch-bend rule sets by the channel's pitch-bend situation and
// gives the "GetGrpTime" set the grouping time. The engine front creates one per front and
// runs LoadRul once per channel, before the rule loop.
//
// It also reads expression-data text into the expression tree (LoadExp: comments, track and
// block headers, expression lines "e<no>:<class>(<arguments>)"), and the expression lines the
// rule loop hands over one by one (LoadExpEvnt), each as its class's description tells
// (CArticExpArgs); it reads the work model's own text dump back (LoadWrk: tracks, blocks,
// notes, time and key signatures); and it carries out the engine front's work-model steps
// (CheckExp, PasnExp, CopyWrk, AssignWrk) and the part separation (Separate).
//
// Results are 0 for success and non-zero for failure.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "base/PtrArray.h"
#include "loader/CArticRulLoadStamp.h"

#include <cstdint>
#include <memory>

class CArticArrayCh;
class CArticExp;
class CArticExpBlk;
class CArticExpTrk;
class CArticWrkEvnt;
class CExCursor;
class CExString;
class CKPXManager;
class CArticPasn;
class CArticPos;
class CArticPrefSep;
class CArticPrefSetting;
class CArticRul;
class CArticRulExpLine;
class CArticRulProc;
class CArticRulSet;
class CArticWrk;
class CArticWrkBlk;
class CArticWrkTrk;

class CArticLoadMgr : public qv::Object {
    QV_DECLARE_CLASS(CArticLoadMgr)

public:
    CArticLoadMgr(CArticWrk* wrk, CArticExp* exp, CArticRul* rul, CArticExpBlk* flatBlk = nullptr,
                  CArticPasn* pasn = nullptr, CArticWrk* midWrk = nullptr);
    CArticLoadMgr(const CArticLoadMgr&) = delete;
    CArticLoadMgr& operator=(const CArticLoadMgr&) = delete;
    ~CArticLoadMgr() override;

    // Plugs the expression registry and the search binding into the rule engine, and the
    // registry into the expression tree. Called at start-up, and by every manager's
    // constructor, before rule scripts are read.
    static void PlugRulEngine();

    // Getters; Get fills each out-pointer that is not null.
    virtual void Get(CArticWrk** wrk, CArticExp** exp, CArticRul** rul) const;
    virtual CArticWrk* GetWrk() const;
    virtual CArticExp* GetExp() const;
    virtual CArticRul* GetRul() const;
    virtual CArticRulProc* GetProcDialog() const;
    // The settings last copied from an init unit.
    virtual int GetPbProc() const;
    virtual int GetTgMode() const;
    virtual int GetInstNum() const;
    // The two pitch-bend rule-set switches that LoadRulSet reads.
    virtual int GetSetCtrlPbLarge() const;
    virtual int GetSetCtrlPbSmall() const;
    virtual std::uint32_t GetGrpTime() const;

    // Setters; Set replaces each link whose argument is not null.
    virtual void Set(CArticWrk* wrk, CArticExp* exp, CArticRul* rul);
    virtual void SetWrk(CArticWrk* wrk);
    virtual void SetExp(CArticExp* exp);
    virtual void SetRul(CArticRul* rul);
    virtual void SetProcDialog(CArticRulProc* proc);
    virtual void SetSetCtrlPbLarge(int flag);
    virtual void SetSetCtrlPbSmall(int flag);
    // Grouping time (engine ticks) that the "GetGrpTime" rule set receives.
    virtual void SetGrpTime(std::uint32_t ticks);

    using EvntList = qv::PtrList<CArticWrkEvnt>;

    // ---- Expression data ------------------------------------------------------------------
    // Empties the tree (after dropping the model's stale position records and zeroing the
    // rule container's expression count), then reads every line with blanks removed. A refused
    // line is reported and reading goes on. 1 when a link is missing or lines is empty; else
    // 0, or 1 when some line was refused.
    virtual int LoadExp(const qv::StringList& lines);
    // One line: a comment (";..."), a track header "TRK:<no>[,ch<n>][,port<n>]" (creates a
    // track and links or creates its work track), a block header "BLK:<no>" (likewise, in the
    // current track) or an expression line "e<no>:<class>(...)" for the current block. 0
    // accepted, 1 refused.
    virtual int LoadExpEvnt(CExString& line, CArticExpTrk** trk, CArticExpBlk** blk);
    // One expression "<class>(<arguments>)" numbered evntNo into blk through its class's
    // loader; a refused or unknown class is reported and counts as read. 1 only for an empty
    // text. The text is read off its front (what is left is unspecified).
    virtual int LoadExpEvnt(CExString& text, std::uint32_t evntNo, CArticExpTrk* trk, CArticExpBlk* blk);
    // The same off the front of a cursor, without copying the text.
    int LoadExpEvnt(CExCursor& text, std::uint32_t evntNo, CArticExpBlk* blk);
    // The same for a line of the rule loop as pieces: a plain line whose class reads it as its
    // text would be read (CArticExpArgs::ReadsPlain) is read from its pieces, any other line
    // from its hand-over text; either way with the same result and reports as its text.
    int LoadExpLine(CArticRulExpLine& line, std::uint32_t evntNo, CArticExpBlk* blk);

    // ---- Work data ------------------------------------------------------------------------
    using PosArray = qv::PtrArray<CArticPos>;

    // Replaces the work model by the text's tracks, blocks and events (event numbers kept;
    // renumbering switched off). A refused line is reported and reading goes on. 1 without
    // work model or for an empty list (after clearing the model); else 0, or 1 when some line
    // was refused.
    virtual int LoadWrk(const qv::StringList& lines);
    // One line: a comment (";..."), "TRK:<no>[,ch<n>][,port<n>]", "BLK:<no>[,<options>]" or an
    // event "w<no>:<meas>/<beat>/<tick>,<kind>,<params>". trkIndex counts the track headers
    // whose number is not 0 (from -1); trk and blk are the current track and block. 0 accepted,
    // 1 refused.
    virtual int LoadWrkEvnt(CExString& line, int& trkIndex, CArticWrkTrk** trk, CArticWrkBlk** blk);
    // The options of a track header (at most two tokens: "ch<n>" with n >= 1, "port<n>"; others
    // ignored). 1 for a bad channel or port.
    virtual int LoadTrkParam(CExString& rest, CExString& token, std::uint32_t& ch, std::uint32_t& port);
    // The options of a block header: part-mode words, name="<text>", posTrk<i>=0x<id> and
    // posBlk<i>=0x<id>, where <id> is a per-run handle id (CArticPos::GetHandleId); an id that
    // was not handed out in this run gives no position. Malformed items are ignored (0), but a
    // quoted name that does not end at its closing quote, or holds a quote, is refused (1,
    // name empty): the items after it could not be told apart.
    virtual int LoadBlkParam(CExString& rest, CExString& token, std::uint8_t& partMode, qv::ByteString& name,
                             PosArray* positions);
    // Status and meta type of a kind word; 1 (recorded) for an unknown word.
    virtual int GetWrkStatus(CExString& word, std::uint8_t* status, std::uint8_t* metaType);
    // The parameters of an event of that status: notes, time and key signatures; any other
    // kind is refused (1).
    virtual int LoadWrkEvnt(CExString& rest, std::uint8_t status, std::uint8_t metaType, CArticWrkEvnt* evnt);
    // Note: key (number clamped to 0..127, or a note name), gate; the velocity is always 64.
    virtual int LoadWrkNote(CExString& rest, CArticWrkEvnt* evnt);
    // Time signature: beat length in ticks (gives the denominator), numerator.
    virtual int LoadWrkBeat(CExString& rest, CArticWrkEvnt* evnt);
    // Key signature: sharps (positive) or flats (negative), major.
    virtual int LoadWrkMeter(CExString& rest, CArticWrkEvnt* evnt);
    // The track (block) handle of the record at index, a new record when there is none; the
    // array grows to hold the index. Nothing for a null array or handle.
    virtual void SetPosTrk(PosArray* positions, std::uint32_t index, qv::Position handle);
    virtual void SetPosBlk(PosArray* positions, std::uint32_t index, qv::Position handle);
    // Deletes every record and empties the array.
    virtual void ClearPosArray(PosArray* positions);

    // ---- Work-model steps of the engine front ----------------------------------------------
    // Adds an expression track and block, linked to it, for every work block without one. 1
    // without work model or tree.
    virtual int CheckExp();
    // Gives the expressions their part-assignment data; 1 without tree or part assignment.
    virtual int PasnExp();
    // Replaces the intermediate model by the core copy of the work model (fingering value
    // too); 1 without either model.
    virtual int CopyWrk();
    // Output track numbers of the intermediate model; 1 without it.
    virtual int AssignWrk();

    // ---- Part separation -------------------------------------------------------------------
    // Fills out (cleared first) from the selected tracks of the work model: a copy of the
    // master track (track 0), and up to twelve part tracks to which every event goes by the
    // string (Gen) and owner track id of its fingering; notes of one string but of two owner
    // tracks go to different parts. Parts take the separation settings' channels and ports,
    // the source tracks' channels as their original ones, program and bank from the client
    // channels, and copies of the events before the first note (all of them in part 0, the
    // part's controller and parameter events in the others). The host manager is only asked
    // for port addresses. Either channel array may be null. 0, or 1 without work model,
    // settings or out.
    virtual int Separate(CKPXManager* host, CArticPrefSep* sep, CArticPrefSetting* setting, CArticWrk* out,
                         char unused, CArticArrayCh* usedCh, CArticArrayCh* clientCh);

    // ---- Argument readers -----------------------------------------------------------------
    // The items ":w<no>" of a target list after its "{", resolved in the work model (a removed
    // event through its kept copy), at most count of them; "}" ends them early. 1 refuses:
    // list is then emptied and freed.
    virtual int LoadWrkEvntList(CExString& text, std::uint32_t count, std::unique_ptr<EvntList>& list);
    // The same for new events: each number must be free in the work model; a new detached
    // event (owned by the model) is registered under it.
    virtual int LoadWrkEvntList2(CExString& text, std::uint32_t count, std::unique_ptr<EvntList>& list);
    // Both readers off the front of a cursor.
    int LoadWrkEvntList(CExCursor& text, std::uint32_t count, std::unique_ptr<EvntList>& list);
    int LoadWrkEvntList2(CExCursor& text, std::uint32_t count, std::unique_ptr<EvntList>& list);
    // The target list of a plain line, as LoadWrkEvntList reads the items of its text; null
    // when an item is no event of the model. One list serves every line: it holds this line's
    // targets until the next call.
    const EvntList* LineTargets(const CArticRulExpLine& line);
    // A position "measure/beat/tick" off the front of text; 1 when one is missing or not a
    // number. Text after a third "/" stays.
    virtual int GetMeas(CExString& text, std::uint32_t* meas, std::uint32_t* beat, std::uint32_t* tick);

    // ---- Rule loading ---------------------------------------------------------------------
    // The whole phase over the script lines (not changed). pbCtrl is the request's pitch-bend
    // control byte (CQVConvPrm), which the caller reads. 0 without rule container; 1 when any
    // rule set failed or nothing was left for rule sets; a failing step's result otherwise.
    // A clean load asked again of the unchanged container with the same script and switches
    // keeps what the container holds and only sets again what the load sets in this loader and
    // the container's loop settings (CArticRulLoadStamp).
    virtual int LoadRul(std::uint8_t pbCtrl, const qv::StringList& lines);
    // How many loads kept the container instead of parsing.
    int GetRulReuseCount() const { return m_rulReuses; }
    // One init unit into slot index (0 or 1); its three settings are copied in any case.
    virtual int LoadRulInit(int index, const qv::StringList& lines);
    // Every "#sub:" chunk of lines; 1 when one failed or none was loaded.
    virtual int LoadRulSubAll(const qv::StringList& lines);
    virtual int LoadRulSub(const qv::StringList& chunk);
    // One rule set, through the duplicate test and the pitch-bend name filter (a dropped set
    // counts as loaded).
    virtual int LoadRulSet(const qv::StringList& chunk);
    // One rule set in place of the container's set of the same number (no filter).
    virtual int LoadRulSetUpdate(const qv::StringList& chunk);

    // ---- Rule-phase helpers ---------------------------------------------------------------
    // Derives the two switches from the control byte and the pitch-bend processing mode.
    virtual void SetPbCtrl(int pbCtrl);
    // Moves the loop nesting of the init units into the container; 1 without container or
    // when both units carry "#procNest".
    virtual int SetProcNest();
    // The grouping time becomes the first constant of the set's result; 1 for a null set or a
    // set without result variable.
    virtual int ReplaceGetGrpTime(CArticRulSet* set);
    // Removes the container's first set of that number; 1 without container.
    virtual int RemoveRulSet(int setNo);
    // Records the error (class "CArticLoadMgr"), shows title + CR + the record, and with
    // detailFlag set and a detail records it as a message line.
    virtual void DispErrMsg(const qv::ByteString& title, const qv::ByteString& message,
                            const qv::ByteString& function, const qv::ByteString& detail, int detailFlag);

protected:
    // Highest string number below 12 of the work model's fingered events; 0 when none.
    virtual std::uint8_t GetMaxGenNo();
    // Copies track 0's block 0 (events keep their numbers) into out as its track 0 and
    // measure block; nothing when the work model has no such block.
    virtual void CopyWrkTrkMstr(CArticWrk* out);
    // Creates parts 0 to count - 1 in out, numbered from counter on (counter ends past them),
    // each taking the attributes and host positions of the next selected work track.
    virtual void AssignWrkTrk(CArticWrk* out, CArticWrkTrk** trks, CArticWrkBlk** blks, CArticPrefSep* sep,
                              CArticPrefSetting* setting, int count, int& counter);

private:
    // LoadRul's parse of the script (its lines after include expansion, taken out of working;
    // into spent when given) into the emptied container: init units, subroutines, sets. Fills
    // the outcome's init flag and line count; clean turns false when an init unit failed.
    // progress: the set lines step the progress.
    int ParseRul(std::uint8_t pbCtrl, qv::StringList& working, qv::StringList* spent, bool progress,
                 CArticRulLoadStamp::Outcome& outcome, bool& clean);
    // Compares the container a kept load left (cache: the one that kept it) with a parse of
    // whole of its own (pbProc: this loader's mode before the load), in the test build.
    void AuditLoaded(const char* cache, std::uint8_t pbCtrl, const qv::StringList& whole, int pbProc,
                     const CArticRulLoadStamp::Outcome& outcome) const;
    // The part of LoadRul that a matching stamp leaves to do.
    int ReuseRul(std::uint8_t pbCtrl, const CArticRulLoadStamp::Outcome& outcome);
    // What a load leaves in this loader and the container besides its script, from its outcome.
    void TakeLoaded(std::uint8_t pbCtrl, const CArticRulLoadStamp::Outcome& outcome);
    // Reads one header word's line; see LoadExpEvnt.
    int LoadTrkHeader(CExString& rest, CArticExpTrk** trk, CArticExpBlk** blk);
    int LoadBlkHeader(CExString& rest, CArticExpTrk* trk, CArticExpBlk** blk);
    // The three kinds of work-data line; see LoadWrkEvnt.
    int LoadWrkTrk(CExString& rest, int& trkIndex, CArticWrkTrk** trk, CArticWrkBlk** blk);
    int LoadWrkBlk(CExString& rest, CArticWrkTrk* trk, CArticWrkBlk** blk);
    int LoadWrkLine(const CExString& word, CExString& rest, int trkIndex, CArticWrkBlk* blk);

    // Cuts lines into chunks that start at a line beginning with header and loads each with
    // load; empty and comment lines are dropped. Sets *loaded when a chunk was loaded. The
    // lines' nodes are moved into the chunks: lines keeps only the dropped lines afterwards. A
    // loaded chunk's lines go to the end of spent, or are deleted without it.
    template <class LoadFn>
    int LoadChunks(qv::StringList& lines, const char* header, bool progress, LoadFn load, bool* loaded,
                   qv::StringList* spent);

    CArticWrk* m_wrk;            // not owned
    CArticExp* m_exp;            // not owned
    CArticRul* m_rul;            // not owned
    CArticExpBlk* m_flatBlk;     // not owned
    CArticPasn* m_pasn;          // not owned
    CArticWrk* m_midWrk;         // not owned
    int m_pbProc = 1;
    int m_setCtrlPbLarge = 1;
    int m_setCtrlPbSmall = 1;
    std::uint32_t m_grpTime = 480;
    int m_tgMode = 2;
    int m_instNum = 0;
    CArticRulProc* m_procDialog = nullptr;  // not owned
    CArticRulLoadStamp m_rulStamp;
    int m_rulReuses = 0;
    EvntList m_lineTargets;  // LineTargets' answer, refilled at each call
    // LoadRul's lines cut at their first zero; the strings are kept between loads for their room.
    qv::StringList m_cutLines;
};
