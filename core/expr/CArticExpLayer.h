// Layers: target notes doubled onto extra tone-generator parts.
//
// Each layer expression writes notes into a layer block, a block on a track of its own in the
// intermediate model that the part assignment later gives its own port and channel, with a
// voice record when the layer's voice differs. CArticExpLayer is the family base (the target
// list and the layer-block registry of the part assignment). CArticExpLayerBow1 re-strikes
// every target note every DevSize ticks into the expression's part block 1; CArticExpLayerBow2
// does the same into a layer block chosen per target by Type and Layer; CArticExpLayerNote1
// writes one new note per target there with its own voice; CArticExpLayerNote2 moves the
// paired event of its second list (new events registered in, and owned by, their model) there
// instead. Every layer class needs two tone-generator parts (TgNeed 2) and acts in stage 1.
#pragma once

#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTargetList.h"

#include <cstdint>
#include <memory>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

class CArticExpLayer : public CArticExpTargetEvnt {
    QV_DECLARE_CLASS(CArticExpLayer)

public:
    // The target list takes every non-null entry of targets (none for null); TgNeed 2.
    CArticExpLayer(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr);
    CArticExpLayer& operator=(const CArticExpLayer& src) = default;

    // Block index of the part-assignment data that holds blk; null when either is missing.
    virtual CArticWrkBlk* GetMidWrkBlk2(CArticWrkBlk* blk, std::uint32_t index) const;
    // A new track of kind blkType with one block in blk's model, registered as block index of
    // blk's part-assignment data; null (nothing made) without that data or a free track.
    virtual CArticWrkBlk* NewMidWrkBlk2(std::uint32_t index, std::uint8_t blkType, CArticWrkBlk* blk);
    // Registers blk2 as block index of the part-assignment data that holds blk.
    virtual void SetMidWrkBlk2(CArticWrkBlk* blk, std::uint32_t index, CArticWrkBlk* blk2);

protected:
    // e is a target the stage may follow: non-null and still registered in the model edited.
    bool IsUsable(CArticWrkEvnt* e) const;
    // The layer block of note's block: per block (bit 0 of type clear: block layer + 1 of the
    // note block's data, made and named "<name>-L<layer + 1>" when missing) or shared (set:
    // shared block layer, made and named "L<layer>" when missing, else the note block joins
    // its users). 0 with the three outputs set; 1 (outputs null) with a report otherwise.
    int LayerWrkBlk(std::uint8_t type, std::uint8_t layer, CArticWrkEvnt* note, CArticWrk** wrk,
                    CArticWrkBlk** blk, CArticWrkBlk** layerBlk);
    // A voice record (msb, lsb, program) 5 ticks before t (not below 0) in layerBlk, registered
    // as its voice condition, unless that voice is already in force there at t. 0, or the
    // failure; 1 without wrk or layerBlk.
    static int WriteVoice(CArticWrk* wrk, std::int64_t t, CArticWrkBlk* layerBlk, std::uint8_t msb,
                          std::uint8_t lsb, std::uint8_t program);
    // WriteVoice with blk's voice at t; 1 without blk.
    static int CopyVoice(CArticWrk* wrk, std::int64_t t, CArticWrkBlk* blk, CArticWrkBlk* layerBlk);
    // Re-strikes note into layerBlk with the voice of blk at its start: strokes of devSize
    // ticks over its gate, the remainder as a last shorter stroke. 0, or the first failure (1
    // for a devSize of 0).
    static int ReStrike(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkBlk* layerBlk, CArticWrkEvnt* note,
                        std::uint16_t devSize);
    // Stage 1's report of a failure to add notes, with an empty detail; gives result.
    int ReportNoteAdd(int result);
};

class CArticExpLayerBow1 : public CArticExpLayer {
    QV_DECLARE_CLASS(CArticExpLayerBow1)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpLayerBow1(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                       std::uint8_t type = 0, std::uint16_t devSize = 0);
    CArticExpLayerBow1& operator=(const CArticExpLayerBow1& src) = default;

    virtual std::uint8_t GetType() const;
    virtual std::uint16_t GetDevSize() const;
    virtual void SetType(std::uint8_t type);
    virtual void SetDevSize(std::uint16_t devSize);
    // A voice record of blk's voice at t in layerBlk when the two differ.
    virtual int CreVoice(CArticWrk* wrk, std::int64_t t, CArticWrkBlk* blk, CArticWrkBlk* layerBlk);
    // Re-strikes every note-on target into layerBlk; the first failure, 1 when none is a note-on.
    virtual int CreLayerBow1(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkBlk* layerBlk);

    // Into part block 1 (made when missing); a DevSize of 0 is refused with nothing written.
    int ConvToWrk() override;

private:
    std::uint8_t m_type;  // kept and printed only
    std::uint16_t m_devSize;
};

class CArticExpLayerBow2 : public CArticExpLayer {
    QV_DECLARE_CLASS(CArticExpLayerBow2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpLayerBow2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                       std::uint8_t type = 0, std::uint8_t layer = 0, std::uint16_t devSize = 0);
    CArticExpLayerBow2& operator=(const CArticExpLayerBow2& src) = default;

    virtual std::uint8_t GetType() const;
    virtual std::uint8_t GetLayer() const;
    virtual std::uint16_t GetDevSize() const;
    virtual void SetType(std::uint8_t type);
    virtual void SetLayer(std::uint8_t layer);
    virtual void SetDevSize(std::uint16_t devSize);
    virtual int GetLayerWrkBlk(CArticWrkEvnt* note, CArticWrk** wrk, CArticWrkBlk** blk, CArticWrkBlk** layerBlk);
    virtual int CreVoice(CArticWrk* wrk, std::int64_t t, CArticWrkBlk* blk, CArticWrkBlk* layerBlk);
    // Re-strikes every note-on target into its layer block; the first failure, 1 when none
    // was re-struck.
    virtual int CreLayerBow2();

    // A DevSize of 0 is refused with nothing written.
    int ConvToWrk() override;

private:
    std::uint8_t m_type;
    std::uint8_t m_layer;
    std::uint16_t m_devSize;
};

class CArticExpLayerNote1 : public CArticExpLayer {
    QV_DECLARE_CLASS(CArticExpLayerNote1)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpLayerNote1(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                        std::uint8_t type = 0, std::uint8_t layer = 0, std::int32_t time = 0, std::uint32_t dur = 0,
                        std::uint8_t key = 0, std::uint8_t velo = 0, std::uint8_t bSelMsb = 0,
                        std::uint8_t bSelLsb = 0, std::uint8_t proNo = 0);
    CArticExpLayerNote1& operator=(const CArticExpLayerNote1& src) = default;

    virtual std::uint8_t GetType() const;
    virtual std::uint8_t GetLayer() const;
    virtual std::int32_t GetTime() const;
    virtual std::uint32_t GetDur() const;
    virtual std::uint8_t GetKey() const;
    virtual std::uint8_t GetVelo() const;
    virtual std::uint8_t GetBSelMSB() const;
    virtual std::uint8_t GetBSelLSB() const;
    virtual std::uint8_t GetProNo() const;
    virtual void SetType(std::uint8_t type);
    virtual void SetLayer(std::uint8_t layer);
    virtual void SetTime(std::int32_t time);
    virtual void SetDur(std::uint32_t dur);
    virtual void SetKey(std::uint8_t key);
    virtual void SetVelo(std::uint8_t velo);
    virtual void SetBSelMSB(std::uint8_t msb);
    virtual void SetBSelLSB(std::uint8_t lsb);
    virtual void SetProNo(std::uint8_t proNo);
    virtual int GetLayerWrkBlk(CArticWrkEvnt* note, CArticWrk** wrk, CArticWrkBlk** blk, CArticWrkBlk** layerBlk);
    // A voice record of this expression's voice at t in layerBlk when it differs; blk must be
    // given.
    virtual int CreVoice(CArticWrk* wrk, std::int64_t t, CArticWrkBlk* blk, CArticWrkBlk* layerBlk);
    // One note per note-on target at its start + Time (not below 0); the result of the last
    // target (1 when it was skipped), or the first failure.
    virtual int CreLayerNote1();

    int ConvToWrk() override;

protected:
    // The layer note of a note-on target at its start + Time (not below 0), after the voice
    // record: a new note, or pair moved into the layer block. 0; 1 when the target is skipped
    // (not usable, no layer block, not a note-on: *skipped set); else the failure.
    int WriteLayerNote(CArticWrkEvnt* target, CArticWrkEvnt* pair, bool* skipped);

private:
    std::uint8_t m_type;
    std::uint8_t m_layer;
    std::int32_t m_time;
    std::uint32_t m_dur;
    std::uint8_t m_key;
    std::uint8_t m_velo;
    std::uint8_t m_bSelMsb;
    std::uint8_t m_bSelLsb;
    std::uint8_t m_proNo;
};

class CArticExpLayerNote2 : public CArticExpLayerNote1 {
    QV_DECLARE_CLASS(CArticExpLayerNote2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    // The second list takes every non-null entry of newEvnts: events registered in their
    // model and owned by it (never by this list).
    CArticExpLayerNote2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                        std::uint8_t type = 0, std::uint8_t layer = 0, std::int32_t time = 0, std::uint32_t dur = 0,
                        std::uint8_t key = 0, std::uint8_t velo = 0, std::uint8_t bSelMsb = 0,
                        std::uint8_t bSelLsb = 0, std::uint8_t proNo = 0, const EvntList* newEvnts = nullptr);
    CArticExpLayerNote2& operator=(const CArticExpLayerNote2& src) = default;
    ~CArticExpLayerNote2() override;

    // The second list names its events by number in wrk; a number wrk lacks gets a new
    // placeholder there, owned by wrk.
    int ReLinkWrkEvntList2(CArticWrk* wrk) override;

    virtual int GetWrkEvntList2(EvntList** out) const;  // always 1
    virtual EvntList* GetWrkEvntList2() const;
    virtual void SetWrkEvntList2(std::unique_ptr<EvntList> list);
    virtual void ClearEvntList2();
    virtual void CopyEvntList2(const EvntList* list);
    virtual void DeleteEvntList2();
    // Pairs target i with new event i until either list ends and moves each new event of a
    // note-on target into the layer block as the layer note (it belongs to that block from
    // then on). The result of the last pair (1 when it was skipped), or the first failure.
    virtual int CreLayerNote2();

    int ConvToWrk() override;

private:
    CArticExpTargetList m_newEvnts;
};
