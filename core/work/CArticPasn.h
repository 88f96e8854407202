// Part assignment: which work blocks belong to each converted part.
//
// The engine core keeps one CArticPasn per conversion. Every expression block registers a
// CArticPasnData holding its work block in slot 0 (CArticExpBlk::PasnExp); the layer
// expressions store the extra part blocks they create in the slots after it, and blocks that
// several parts share in the CArticPasnCommon with the list of blocks that use each. After the
// stages the core re-links the blocks to its result model. Blocks are referenced, never owned.
//
// Slot arrays start with 16 empty slots and grow by eights to cover an index; a count is one
// more than the highest slot set. Set, AddTail, Get and GetWrkBlkArray give non-zero for
// success.
//
// Assignment gives the tracks of the blocks a port and channel (SetPort, SetCh): the part's
// own, one of the song that already plays the wanted voice, or a free one. Only tracks with a
// non-zero track number count, except in the common. The searches never give channel 9 and
// take channels 0 to 15 in order. The arrays the array forms take, in order: A1 the channels the
// part's selection uses (its first record carries the part's voice), A2 the channels of the
// part's tracks (candidates for reuse), A3 every channel of the song (never taken), A4 the
// channels assigned so far (filled here). Reset operations give 0 for success.
#pragma once

#include "base/List.h"
#include "base/Object.h"
#include "base/PtrArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArticArrayCh;
class CArticPasn;
class CArticWrk;
class CArticWrkBlk;
class CArticWrkTrk;
class CKPXManager;

// The work blocks of one part: slot 0 the base block, slots 1 and up its layer blocks.
class CArticPasnData : public qv::Object {
    QV_DECLARE_CLASS(CArticPasnData)

public:
    using BlkArray = std::vector<CArticWrkBlk*>;

    explicit CArticPasnData(CArticPasn* owner);
    CArticPasnData(const CArticPasnData&) = delete;
    // Block count and block pointers; the owner stays.
    CArticPasnData& operator=(const CArticPasnData& src);
    ~CArticPasnData() override;

    virtual void InitWrkBlkArray();   // 16 empty slots
    virtual void ClearWrkBlkArray();  // no slot, count 0
    virtual void DeleteWrkBlkArray();
    // count slots holding the blocks of src's first count slots.
    virtual void CopyWrkBlkArray(std::uint32_t count, const BlkArray& src);
    virtual void Clear();
    virtual int IsWrkBlk(const CArticWrkBlk* blk) const;
    // Re-points slot 0 to the block with the same track (by first-assigned number) and block
    // number in wrk; 0 when done or already there, 1 otherwise (slot 0 unchanged).
    virtual int ReLinkWrkBlk(CArticWrk* wrk);

    virtual CArticPasn* GetOwner() const;
    virtual void SetOwner(CArticPasn* owner);
    virtual std::uint32_t GetBlkNum() const;
    virtual void SetBlkNum(std::uint32_t num);
    // 1 with the block in the slot; 0 (out null) for an empty slot or one beyond the array.
    virtual int Get(std::uint32_t index, CArticWrkBlk** out) const;
    virtual CArticWrkBlk* Get(std::uint32_t index) const;
    // Stores blk at index, growing the array; 1, or 0 without array or room.
    virtual int Set(std::uint32_t index, CArticWrkBlk* blk);
    virtual int AddTail(CArticWrkBlk* blk);

    const BlkArray* GetWrkBlkArray() const { return m_blkArray.get(); }

    // ---- Searches (1 found, the pair written to *port and *ch; 0 none)
    // The wanted voice (the block's with fingering, else A1's first record) on a channel of
    // A2 not yet in A4, moving the search to that record's port; else the first channel of the
    // search port in neither A3 nor A4. The block's voice-output flag is cleared for a reused
    // channel and set otherwise. A found key is added to A4.
    virtual int GetEmptyPortCh(CArticWrkTrk* trk, CArticWrkBlk* blk, std::uint32_t* port, std::uint32_t* ch,
                               CArticArrayCh* a1, CArticArrayCh* a2, CArticArrayCh* a3, CArticArrayCh* a4);
    // A pair neither the work model nor a song track holding a block uses: the channels of
    // *port first, then ports 0 .. portCount - 1; GetEmptyPortCh2 leaves muted song tracks out.
    virtual int GetEmptyPortCh(CArticWrkTrk* trk, std::uint32_t portCount, std::uint32_t* port, std::uint32_t* ch);
    virtual int GetEmptyPortCh2(CArticWrkTrk* trk, std::uint32_t portCount, std::uint32_t* port, std::uint32_t* ch);
    // The array search with the given voice, candidates, song channels and assigned set.
    virtual int GetEmptyPortChLayer(CArticWrkTrk* trk, CArticWrkBlk* blk, std::uint32_t* port, std::uint32_t* ch,
                                    CArticArrayCh* candidates, CArticArrayCh* song, CArticArrayCh* assigned,
                                    std::uint8_t msb, std::uint8_t lsb, std::uint8_t program);
    // The owner's port index of a host port id; 0 without owner.
    virtual std::uint32_t GetPortFromPortID(std::uint32_t portId) const;

    // ---- Assignment
    // Every layer block's track gets (port, ch); 1 without array.
    virtual int ResetAll(std::uint32_t port, std::uint32_t ch);
    // The base block's track gets its host track's pair (with host positions), else (port, ch).
    virtual int ResetOrig(std::uint32_t port, std::uint32_t ch);
    // The base block keeps a real pair of the first part, or one already assigned; else a
    // search from (port, ch) (1 when none found). first is cleared.
    virtual int ResetSeqOrig(std::uint32_t port, std::uint32_t ch, int& first, CArticArrayCh* a1, CArticArrayCh* a2,
                             CArticArrayCh* a3, CArticArrayCh* a4);
    // Every layer block's track gets a searched pair, else (port, ch).
    virtual int ResetSeqAll(std::uint32_t port, std::uint32_t ch, CArticArrayCh* a1, CArticArrayCh* a2,
                            CArticArrayCh* a3, CArticArrayCh* a4);
    // The port-count forms, and their "2" forms that leave muted song tracks out.
    virtual int ResetSeqOrig(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch, int& first);
    virtual int ResetSeqAll(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch);
    virtual int ResetSeqOrig2(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch, int& first);
    virtual int ResetSeqAll2(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch);

protected:
    // The common's blocks all count, from slot 0; a part's layers start at slot 1 and count
    // only on a track with a non-zero number.
    virtual bool IsShared() const { return false; }
    // fn(block, its track) for every layer block that counts; 1 without array, else 0.
    template <class Fn>
    int ForEachLayer(Fn fn);
    // The free-pair search of the port-count forms; used2 leaves muted song tracks out.
    int SearchFreePair(CArticWrkTrk* trk, std::uint32_t portCount, std::uint32_t* port, std::uint32_t* ch,
                       bool used2);
    int ResetSeqOrigCount(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch, int& first, bool used2);
    int ResetSeqAllCount(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch, bool used2);
    CKPXManager* Facade() const;

private:
    CArticPasn* m_owner;  // not owned
    std::uint32_t m_blkNum = 0;
    std::unique_ptr<BlkArray> m_blkArray;
};

// Layer blocks shared by several parts: slot i holds the shared block, user list i the base
// blocks that use it.
class CArticPasnCommon : public CArticPasnData {
    QV_DECLARE_CLASS(CArticPasnCommon)

public:
    using BlkList = qv::PtrList<CArticWrkBlk>;

    explicit CArticPasnCommon(CArticPasn* owner);
    ~CArticPasnCommon() override;

    void Clear() override;
    // Assignment runs over every shared block from slot 0, whatever its track's number; the
    // array form searches the layer voice (0, 0, 120) among A2 with A3 and A4.
    int ResetSeqAll(std::uint32_t port, std::uint32_t ch, CArticArrayCh* a1, CArticArrayCh* a2, CArticArrayCh* a3,
                    CArticArrayCh* a4) override;
    using CArticPasnData::ResetSeqAll;
    virtual void InitWrkBlkListArray();  // 16 empty slots
    virtual void DeleteWrkBlkListArray();
    virtual void ClearWrkBlkListArray();  // no slot
    static void ClearWrkBlkList(BlkList* list);
    static int IsWrkBlk(const BlkList* list, const CArticWrkBlk* blk);
    using CArticPasnData::IsWrkBlk;
    using CArticPasnData::Set;
    // Stores the shared block and registers base with it; 1, or 0 on failure.
    virtual int Set(std::uint32_t index, CArticWrkBlk* layer, CArticWrkBlk* base);
    // Registers another base block with shared slot index (once); 1, or 0 without array.
    virtual int Entry(std::uint32_t index, CArticWrkBlk* base);
    // The base blocks registered for slot index; null when none.
    const BlkList* GetWrkBlkList(std::uint32_t index) const;
    // Appends the shared blocks whose user list holds blk and adds their number to *count;
    // 1 when one was found.
    virtual int GetWrkBlkArray(const CArticWrkBlk* blk, int* count, qv::PtrArray<CArticWrkBlk>& blocks) const;

protected:
    bool IsShared() const override { return true; }

private:
    std::unique_ptr<std::vector<std::unique_ptr<BlkList>>> m_listArray;
};

class CArticPasn : public qv::Object {
    QV_DECLARE_CLASS(CArticPasn)

public:
    using DataArray = std::vector<std::unique_ptr<CArticPasnData>>;

    // The facade is kept for the port and channel searches; not owned.
    explicit CArticPasn(CKPXManager* facade);
    CArticPasn(const CArticPasn&) = delete;
    // Facade, count, copies of the data slots and of the common's blocks (not its user lists).
    CArticPasn& operator=(const CArticPasn& src);
    ~CArticPasn() override;

    virtual void InitPasnDataArray();   // 16 empty slots
    virtual void InitPasnCommon();      // clears the common
    virtual void ClearPasnDataArray();  // deletes the data, no slot, count 0
    virtual void DeletePasnDataArray();
    virtual void DeletePasnCommon();
    // count slots holding copies (owner this) of src's first count slots.
    virtual void CopyPasnDataArray(std::uint32_t count, const DataArray& src);
    virtual int IsLayerPasnDataArray() const;  // some data holds more than its base block
    virtual int IsLayerPasnCommon() const;     // the common holds a block
    virtual void Clear();
    virtual int IsLayer() const;
    // Every data's ReLinkWrkBlk until one fails, then the common's; 1 without both.
    virtual int ReLinkWrkBlk(CArticWrk* wrk);

    virtual int GetCEditor(CKPXManager** out) const;  // 0 (out null) without facade
    virtual CKPXManager* GetCEditor() const;
    virtual void SetCEditor(CKPXManager* facade);
    virtual std::uint32_t GetDataNum() const;
    virtual void SetDataNum(std::uint32_t num);
    // 1 with the data in the slot / the first data whose blocks hold blk; 0 (out null) else.
    virtual int Get(std::uint32_t index, CArticPasnData** out) const;
    virtual int Get(const CArticWrkBlk* blk, CArticPasnData** out) const;
    virtual CArticPasnData* Get(const CArticWrkBlk* blk) const;
    virtual CArticPasnData* Get(std::uint32_t index) const;
    // Takes the data over at index (a data stored there before is deleted), growing the array;
    // 1, or 0 without array or room (data then not taken).
    virtual int Set(std::uint32_t index, CArticPasnData* data);
    virtual int AddTail(CArticPasnData* data);
    virtual int GetCommon(CArticPasnCommon** out) const;  // 0 (out null) without common
    virtual CArticPasnCommon* GetCommon() const;
    // Takes the common over (the one before is deleted).
    virtual void SetCommon(CArticPasnCommon* common);
    // blocks gets the part blocks of blk (the data whose slot 0 is blk, its slots in order),
    // then the shared blocks registered for blk; *count their number. 1 when any was found.
    virtual int GetWrkBlkArray(const CArticWrkBlk* blk, int* count, qv::PtrArray<CArticWrkBlk>& blocks) const;

    // Index (0-255) of the port with that id in the host's port list; 0 without facade or
    // when the id is not there.
    virtual std::uint32_t GetPortFromPortID(std::uint32_t portId) const;

    // ---- Assignment over every data in slot order, then the common (see CArticPasnData)
    // Stops at the first failure; 1 without data array.
    virtual int ResetAll(std::uint32_t port, std::uint32_t ch);
    // 1 when there is no data.
    virtual int ResetOrig(std::uint32_t port, std::uint32_t ch);
    // A first-part flag runs through the data; results ORed (a data is skipped without A4).
    virtual int ResetSeqOrig(std::uint32_t port, std::uint32_t ch, CArticArrayCh* a1, CArticArrayCh* a2,
                             CArticArrayCh* a3, CArticArrayCh* a4);
    virtual int ResetSeqAll(std::uint32_t port, std::uint32_t ch, CArticArrayCh* a1, CArticArrayCh* a2,
                            CArticArrayCh* a3, CArticArrayCh* a4);
    // Port-count forms: stop at the first failure; ResetSeqOrig is 1 when there is no data.
    virtual int ResetSeqOrig(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch);
    virtual int ResetSeqAll(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch);
    virtual int ResetSeqOrig2(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch);
    virtual int ResetSeqAll2(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch);

private:
    // fn(data) for every data in slot order until one gives non-zero; that result, else 0.
    template <class Fn>
    int EachData(Fn fn) const;
    // fn for every data, stopping at a failure, then for the common.
    template <class Fn>
    int DataThenCommon(Fn fn) const;
    // fn(data, first) for every data with a first-part flag set at the start, stopping at a
    // failure; 1 when there is no data.
    template <class Fn>
    int EachBase(Fn fn) const;

    CKPXManager* m_facade;  // not owned; used by the port and channel searches
    std::uint32_t m_dataNum = 0;
    std::unique_ptr<DataArray> m_dataArray;
    std::unique_ptr<CArticPasnCommon> m_common;
};
