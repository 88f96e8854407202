// The staged conversion front.
//
// The conversion driver creates one on the host services it is attached to and keeps it
// across channels. It owns one engine object (CArticCore), whose preferences it presets once,
// and in ConvertRep applies the rule side's expressions: a copy of the working model and the
// expression tree into the engine object, the separation by string when notes carry
// fingering, the intermediate model, re-linking (or sorting), the four stages, the part
// assignment and the transfer back into the song. No step's result stops the run; failures
// show in the error store under the step titles.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArticArrayCh;
class CArticCore;
class CArticDriver;
class CArticExp;
class CArticPrefSep;
class CArticPrefSetting;
class CArticWrk;
class CKPXManager;

class CArticCoreMN : public qv::Object {
    QV_DECLARE_CLASS(CArticCoreMN)
public:
    static constexpr int kStrings = 12;  // separation strings: port and channel slots

    // Creates the engine object on the facade and presets its preferences (library folder:
    // the program folder followed by "Lib\").
    explicit CArticCoreMN(CKPXManager* facade);
    // The same around an engine object made by the caller (null: none); presets it.
    CArticCoreMN(CKPXManager* facade, std::unique_ptr<CArticCore> core);
    CArticCoreMN(const CArticCoreMN&) = delete;
    CArticCoreMN& operator=(const CArticCoreMN&) = delete;
    ~CArticCoreMN() override;

    // The whole staged conversion of the given rule-side pair (copied, never changed). The
    // track ids, block id and track indexes go to the transfer unchanged. Always 0.
    virtual int ConvertRep(CArticWrk* wrk, CArticExp* exp, qv::Position* selTrack, qv::Position selBlock,
                           int* selTrackIndexes, char transMode, char selMode, std::uint32_t firstNoteOnTime,
                           CArticArrayCh* usedCh, CArticArrayCh* origCh, CArticArrayCh* clientCh);
    // The same on a pair the engine object takes over (TakeWrkExp) instead of copying it.
    virtual int ConvertRep(std::unique_ptr<CArticWrk> wrk, std::unique_ptr<CArticExp> exp, qv::Position* selTrack,
                           qv::Position selBlock, int* selTrackIndexes, char transMode, char selMode,
                           std::uint32_t firstNoteOnTime, CArticArrayCh* usedCh, CArticArrayCh* origCh,
                           CArticArrayCh* clientCh);

    // ---- Steps of ConvertRep --------------------------------------------------------------
    // Core copies of the pair handed to the engine object, then merged and renumbered as the
    // settings say.
    virtual void CopyWrkExp(CArticWrk* wrk, CArticExp* exp);
    // As CopyWrkExp, converting the pair itself where that gives what the copies would: the
    // model without fingering (the core copy drops the rule results, which nothing after
    // reads, and keeps the event numbers and links) and a tree that maps onto it as its copy
    // would (its trace expressions are deleted). Otherwise the pair is copied and kept until
    // Clear, as the copies link back to its events.
    virtual void TakeWrkExp(std::unique_ptr<CArticWrk> wrk, std::unique_ptr<CArticExp> exp);
    // The engine object takes the pair over (the ones before are deleted).
    virtual void RestoreWrkExp(CArticWrk* wrk, CArticExp* exp);
    // Only when the working model carries fingering: a new model with the notes spread over
    // parts by string, its expressions copied onto it.
    virtual void Separate2(char transMode, CArticArrayCh* usedCh, CArticArrayCh* clientCh);
    // Part assignment from the first used channel; a failure raises a warning box. Releases
    // the editor manager's host lock.
    virtual void SetLayer(CArticArrayCh* usedCh, CArticArrayCh* origCh, CArticArrayCh* clientCh);

    // ---- Ports and the separation preference --------------------------------------------
    // The host's port names and ids (see CArticEditorUtil::GetHostPortNames); the count.
    virtual int GetPortName(qv::StringList* names, std::vector<std::uint32_t>* ids);
    // The host port ids and channels of the first twelve tracks of the working model other
    // than the conductor (0xFFFFFFFF for a track without port). Entries beyond stay as given.
    virtual void GetPortChNo(std::uint32_t* portIds, std::uint32_t* chs);
    virtual void ResetPrefSep(qv::StringList* names, std::vector<std::uint32_t>* ids);
    // The host's ports to the engine object's separation preference; their number.
    virtual int ResetPortName();

    // ---- Sort-order file ------------------------------------------------------------------
    // The file's lines (empty ones too): 1 when one was read, 0 when none or no file.
    virtual int ResetStrList(const qv::ByteString& name, qv::StringList& list);
    virtual void RemoveStrList(qv::StringList& list);

    // ---- Links ----------------------------------------------------------------------------
    virtual void Clear();
    virtual void Clear2nd();
    virtual CArticPrefSetting* GetPrefSetting() const;
    virtual CArticPrefSep* GetPrefSep() const;
    virtual int GetWrkReNum() const;  // 1 without setting
    virtual int GetWrkMerge() const;  // 1 without setting
    virtual CArticCore* GetCore() const { return m_core.get(); }
    virtual void SetProcDialog(CArticDriver* proc) { m_proc = proc; }
    virtual CArticDriver* GetProcDialog() const { return m_proc; }
    // A new document's host services (or null when it went), for this front and its engine
    // object.
    virtual void SetCEditor(CKPXManager* facade);
    virtual CKPXManager* GetCEditor() const { return m_facade; }

private:
    void Preset();
    // ConvertRep after the pair reached the engine object.
    void ConvertHeld(qv::Position* selTrack, qv::Position selBlock, int* selTrackIndexes, char transMode,
                     CArticArrayCh* usedCh, CArticArrayCh* origCh, CArticArrayCh* clientCh);
    // Starts ConvertRep: the modes to the editor manager; the settings, null without them.
    CArticPrefSetting* StartRep(char transMode, char selMode, std::uint32_t firstNoteOnTime);
    // The pair a TakeWrkExp copied; deleted after the engine object's models by Clear,
    // Clear2nd and the destructor.
    void DropKept();

    CKPXManager* m_facade;  // not owned
    std::unique_ptr<CArticExp> m_keptExp;
    std::unique_ptr<CArticWrk> m_keptWrk;
    std::unique_ptr<CArticCore> m_core;  // after the kept pair: deleted first
    CArticDriver* m_proc = nullptr;  // not owned
};
