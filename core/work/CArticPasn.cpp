/*
 * Records which work blocks belong together as layers, in two ways. A CArticPasnData keeps a base
 * block in slot 0 and further blocks behind it; CArticPasnCommon keeps a layer block per slot,
 * each with a list of the base blocks it goes with. CArticPasn owns both kinds, and its
 * GetWrkBlkArray joins them into the blocks for one base block. Slot arrays grow on demand, and a
 * count beside them, raised by Set to cover the slot written, tells AddTail where to write. An
 * array that was deleted, unlike one only cleared, refuses Set until it is built again.
 */
#include "work/CArticPasn.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkTrk.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

constexpr std::size_t kInitialSlots = 16;

// Slot arrays grow by eights until they cover the index; false when it cannot be done.
template <class Vec>
bool GrowToCover(Vec& slots, std::uint32_t index)
{
    const std::uint64_t size = slots.size();
    if (index < size) return true;
    // The gap is rounded down to a multiple of 8 and one more block of 8 is added. From 16 slots,
    // index 20 gives 16 + 0 + 8 = 24 and index 24 gives 16 + 8 + 8 = 32. The sum is done in 64
    // bits so that a huge index cannot wrap round.
    const std::uint64_t grown = size + ((static_cast<std::uint64_t>(index) - size) & ~std::uint64_t{7}) + 8;
    // This limit also keeps index + 1 in the Set methods from overflowing, since an index near the
    // top of 32 bits is refused here.
    if (grown > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    try {
        slots.resize(static_cast<std::size_t>(grown));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

// ---- CArticPasnData -----------------------------------------------------------------------

CArticPasnData::CArticPasnData(CArticPasn* owner) : m_owner(owner) { InitWrkBlkArray(); }

CArticPasnData& CArticPasnData::operator=(const CArticPasnData& src)
{
    if (this == &src) return *this;
    if (src.m_blkArray) CopyWrkBlkArray(static_cast<std::uint32_t>(src.m_blkArray->size()), *src.m_blkArray);
    else ClearWrkBlkArray();
    // Has to come after the copy, which resets the count to 0 by way of ClearWrkBlkArray. The
    // owner is left alone: a copied record stays with its own CArticPasn.
    m_blkNum = src.m_blkNum;
    return *this;
}

CArticPasnData::~CArticPasnData() = default;

void CArticPasnData::InitWrkBlkArray()
{
    m_blkArray = std::make_unique<BlkArray>(kInitialSlots, nullptr);
}

void CArticPasnData::ClearWrkBlkArray()
{
    // Leaves an array of length 0, not a missing one, so a later Set can grow it again from
    // nothing.
    if (m_blkArray) m_blkArray->clear();
    m_blkNum = 0;
}

void CArticPasnData::DeleteWrkBlkArray()
{
    ClearWrkBlkArray();
    m_blkArray.reset();
}

void CArticPasnData::CopyWrkBlkArray(std::uint32_t count, const BlkArray& src)
{
    // The copy is complete before the old array is cleared, so src may be this record's own array.
    // Slots beyond the end of src are null, and the count is 0 until the caller sets it.
    BlkArray copy(count, nullptr);
    std::copy_n(src.begin(), std::min<std::size_t>(count, src.size()), copy.begin());
    ClearWrkBlkArray();
    m_blkArray = std::make_unique<BlkArray>(std::move(copy));
}

void CArticPasnData::Clear()
{
    ClearWrkBlkArray();
    InitWrkBlkArray();
}

int CArticPasnData::IsWrkBlk(const CArticWrkBlk* blk) const
{
    // A null block is turned away first because empty slots are null and would match it.
    if (!m_blkArray || !blk) return 0;
    return std::find(m_blkArray->begin(), m_blkArray->end(), blk) != m_blkArray->end() ? 1 : 0;
}

// Moves slot 0 to the block with the same track and block number in wrk. Here 0 means success, or
// that the block already belongs to wrk, and 1 means failure, the reverse of Get and Set. On
// failure the slot keeps its old block.
int CArticPasnData::ReLinkWrkBlk(CArticWrk* wrk)
{
    CArticWrkBlk* base = Get(0u);
    CArticWrkTrk* trk = base ? base->GetOwner() : nullptr;
    if (!trk) return 1;
    if (trk->GetOwner() == wrk) return 0;
    CArticWrkTrk* target = wrk ? wrk->GetOrigTrk(trk->GetTrkNo()) : nullptr;
    CArticWrkBlk* blk = target ? target->Get(base->GetBlkNo()) : nullptr;
    if (!blk) return 1;
    Set(0, blk);
    return 0;
}

CArticPasn* CArticPasnData::GetOwner() const { return m_owner; }
void CArticPasnData::SetOwner(CArticPasn* owner) { m_owner = owner; }
std::uint32_t CArticPasnData::GetBlkNum() const { return m_blkNum; }
void CArticPasnData::SetBlkNum(std::uint32_t num) { m_blkNum = num; }

int CArticPasnData::Get(std::uint32_t index, CArticWrkBlk** out) const
{
    CArticWrkBlk* blk = Get(index);
    if (out) *out = blk;
    return blk ? 1 : 0;
}

CArticWrkBlk* CArticPasnData::Get(std::uint32_t index) const
{
    if (!m_blkArray || index >= m_blkArray->size()) return nullptr;
    return (*m_blkArray)[index];
}

int CArticPasnData::Set(std::uint32_t index, CArticWrkBlk* blk)
{
    if (!m_blkArray || !GrowToCover(*m_blkArray, index)) return 0;
    (*m_blkArray)[index] = blk;
    // The count is one past the highest slot written, not the number of blocks: with a count of 2,
    // setting slot 5 makes it 6, and slots between may be null.
    m_blkNum = std::max(m_blkNum, index + 1);
    return 1;
}

int CArticPasnData::AddTail(CArticWrkBlk* blk) { return Set(m_blkNum, blk); }

// ---- CArticPasnCommon ---------------------------------------------------------------------

CArticPasnCommon::CArticPasnCommon(CArticPasn* owner) : CArticPasnData(owner) { InitWrkBlkListArray(); }

CArticPasnCommon::~CArticPasnCommon() = default;

void CArticPasnCommon::Clear()
{
    CArticPasnData::Clear();
    // The layer slots are back at 16 but the list array now has length 0; Entry grows it again, to
    // 8 slots for index 0.
    ClearWrkBlkListArray();
}

void CArticPasnCommon::InitWrkBlkListArray()
{
    m_listArray = std::make_unique<std::vector<std::unique_ptr<BlkList>>>();
    m_listArray->resize(kInitialSlots);
}

void CArticPasnCommon::DeleteWrkBlkListArray() { m_listArray.reset(); }

void CArticPasnCommon::ClearWrkBlkListArray()
{
    if (m_listArray) m_listArray->clear();
}

void CArticPasnCommon::ClearWrkBlkList(BlkList* list)
{
    if (list) list->RemoveAll();
}

int CArticPasnCommon::IsWrkBlk(const BlkList* list, const CArticWrkBlk* blk)
{
    return list && list->Find(const_cast<CArticWrkBlk*>(blk)) ? 1 : 0;
}

int CArticPasnCommon::Set(std::uint32_t index, CArticWrkBlk* layer, CArticWrkBlk* base)
{
    if (!CArticPasnData::Set(index, layer)) return 0;
    return Entry(index, base);
}

// Notes that the layer in slot index goes with base. The list is created on first use, so a slot
// without any base block has a null list, and entering the same base twice adds it once.
int CArticPasnCommon::Entry(std::uint32_t index, CArticWrkBlk* base)
{
    if (!m_listArray || !GrowToCover(*m_listArray, index)) return 0;
    std::unique_ptr<BlkList>& list = (*m_listArray)[index];
    if (!list) {
        list.reset(new (std::nothrow) BlkList);
        if (!list) return 0;
    }
    if (!IsWrkBlk(list.get(), base)) list->AddTail(base);
    return 1;
}

const CArticPasnCommon::BlkList* CArticPasnCommon::GetWrkBlkList(std::uint32_t index) const
{
    if (!m_listArray || index >= m_listArray->size()) return nullptr;
    return (*m_listArray)[index].get();
}

// Looks from the base block to its layers: a slot counts when it has a layer and its list contains
// blk. Results are appended and count is raised, not reset, so that CArticPasn can add them to
// what it has already collected.
int CArticPasnCommon::GetWrkBlkArray(const CArticWrkBlk* blk, int* count, qv::PtrArray<CArticWrkBlk>& blocks) const
{
    if (!m_listArray) return 0;
    int found = 0;
    for (std::size_t i = 0; i < m_listArray->size(); ++i) {
        CArticWrkBlk* layer = Get(static_cast<std::uint32_t>(i));
        if (!layer || !IsWrkBlk((*m_listArray)[i].get(), blk)) continue;
        blocks.Add(layer);
        if (count) ++*count;
        found = 1;
    }
    return found;
}

// ---- CArticPasn ---------------------------------------------------------------------------

CArticPasn::CArticPasn(CKPXManager* facade) : m_facade(facade), m_common(std::make_unique<CArticPasnCommon>(this))
{
    InitPasnDataArray();
}

CArticPasn& CArticPasn::operator=(const CArticPasn& src)
{
    if (this == &src) return *this;
    m_facade = src.m_facade;
    if (src.m_dataArray) CopyPasnDataArray(static_cast<std::uint32_t>(src.m_dataArray->size()), *src.m_dataArray);
    else ClearPasnDataArray();
    // Set last, because copying or clearing the array has put the count to 0.
    m_dataNum = src.m_dataNum;
    // The qualified call copies the layer slots and their count; the lists of base blocks are not
    // part of it.
    if (m_common && src.m_common) m_common->CArticPasnData::operator=(*src.m_common);
    return *this;
}

CArticPasn::~CArticPasn() = default;

void CArticPasn::InitPasnDataArray()
{
    m_dataArray = std::make_unique<DataArray>();
    m_dataArray->resize(kInitialSlots);
}

void CArticPasn::InitPasnCommon()
{
    // Empties an existing common record but creates none: after DeletePasnCommon there is none
    // until SetCommon supplies one.
    if (m_common) m_common->Clear();
}

void CArticPasn::ClearPasnDataArray()
{
    if (m_dataArray) m_dataArray->clear();
    m_dataNum = 0;
}

void CArticPasn::DeletePasnDataArray()
{
    ClearPasnDataArray();
    m_dataArray.reset();
}

void CArticPasn::DeletePasnCommon() { m_common.reset(); }

void CArticPasn::CopyPasnDataArray(std::uint32_t count, const DataArray& src)
{
    DataArray copy;
    copy.resize(count);
    for (std::size_t i = 0; i < count && i < src.size(); ++i) {
        if (!src[i]) continue;
        // Each record is made anew with this object as owner, while the blocks inside are the same
        // ones the source points to.
        copy[i] = std::make_unique<CArticPasnData>(this);
        *copy[i] = *src[i];
    }
    ClearPasnDataArray();
    m_dataArray = std::make_unique<DataArray>(std::move(copy));
}

int CArticPasn::IsLayerPasnDataArray() const
{
    if (!m_dataArray) return 0;
    for (const auto& data : *m_dataArray)
        if (data && data->GetBlkNum() > 1) return 1;
    return 0;
}

int CArticPasn::IsLayerPasnCommon() const { return m_common && m_common->GetBlkNum() != 0 ? 1 : 0; }

void CArticPasn::Clear()
{
    ClearPasnDataArray();
    InitPasnDataArray();
    InitPasnCommon();
}

int CArticPasn::IsLayer() const { return IsLayerPasnDataArray() || IsLayerPasnCommon() ? 1 : 0; }

// Stops at the first record that reports failure and returns its code; records before it have
// already been moved to wrk.
int CArticPasn::ReLinkWrkBlk(CArticWrk* wrk)
{
    if (!m_dataArray && !m_common) return 1;
    if (m_dataArray)
        for (const auto& data : *m_dataArray)
            if (data)
                if (int r = data->ReLinkWrkBlk(wrk)) return r;
    return m_common ? m_common->ReLinkWrkBlk(wrk) : 0;
}

int CArticPasn::GetCEditor(CKPXManager** out) const
{
    if (out) *out = m_facade;
    return m_facade ? 1 : 0;
}

CKPXManager* CArticPasn::GetCEditor() const { return m_facade; }
void CArticPasn::SetCEditor(CKPXManager* facade) { m_facade = facade; }
std::uint32_t CArticPasn::GetDataNum() const { return m_dataNum; }
void CArticPasn::SetDataNum(std::uint32_t num) { m_dataNum = num; }

int CArticPasn::Get(std::uint32_t index, CArticPasnData** out) const
{
    CArticPasnData* data = Get(index);
    if (out) *out = data;
    return data ? 1 : 0;
}

int CArticPasn::Get(const CArticWrkBlk* blk, CArticPasnData** out) const
{
    CArticPasnData* data = Get(blk);
    if (out) *out = data;
    return data ? 1 : 0;
}

// Finds the first record that holds blk in any slot, as base or as layer, whereas GetWrkBlkArray
// matches on slot 0 alone.
CArticPasnData* CArticPasn::Get(const CArticWrkBlk* blk) const
{
    if (!m_dataArray) return nullptr;
    for (const auto& data : *m_dataArray)
        if (data && data->IsWrkBlk(blk)) return data.get();
    return nullptr;
}

CArticPasnData* CArticPasn::Get(std::uint32_t index) const
{
    if (!m_dataArray || index >= m_dataArray->size()) return nullptr;
    return (*m_dataArray)[index].get();
}

int CArticPasn::Set(std::uint32_t index, CArticPasnData* data)
{
    if (!m_dataArray || !GrowToCover(*m_dataArray, index)) return 0;
    std::unique_ptr<CArticPasnData>& slot = (*m_dataArray)[index];
    // The slot takes data over and deletes the record it held. Without the comparison, setting the
    // same pointer again would delete the record and keep a dangling pointer. When 0 is returned,
    // data still belongs to the caller.
    if (slot.get() != data) slot.reset(data);
    m_dataNum = std::max(m_dataNum, index + 1);
    return 1;
}

int CArticPasn::AddTail(CArticPasnData* data) { return Set(m_dataNum, data); }

int CArticPasn::GetCommon(CArticPasnCommon** out) const
{
    if (out) *out = m_common.get();
    return m_common ? 1 : 0;
}

CArticPasnCommon* CArticPasn::GetCommon() const { return m_common.get(); }

void CArticPasn::SetCommon(CArticPasnCommon* common)
{
    // Ownership passes as in Set, with the same guard against deleting the record being set; null
    // removes the common record.
    if (m_common.get() != common) m_common.reset(common);
}

// Collects the blocks that sound with blk. If a record holds A and B, and a common slot holds C
// with A in its list, asking for A gives A, B, C and a count of 3; asking for B does not find that
// record.
int CArticPasn::GetWrkBlkArray(const CArticWrkBlk* blk, int* count, qv::PtrArray<CArticWrkBlk>& blocks) const
{
    blocks.RemoveAll();
    if (count) *count = 0;
    int found = 0;
    if (m_dataArray) {
        // Both limits are needed, as SetDataNum can change the count without resizing the array.
        for (std::uint32_t i = 0; i < m_dataNum && i < m_dataArray->size(); ++i) {
            const CArticPasnData* data = (*m_dataArray)[i].get();
            if (!data || data->GetBlkNum() == 0 || data->Get(0u) != blk) continue;
            for (std::uint32_t s = 0; s < data->GetBlkNum(); ++s) {
                if (CArticWrkBlk* part = data->Get(s)) {
                    blocks.Add(part);
                    if (count) ++*count;
                }
            }
            found = 1;
            break;
        }
    }
    // Runs after the reset above and the record's own blocks, so the common layers come last in
    // the result.
    if (m_common && m_common->GetWrkBlkArray(blk, count, blocks)) found = 1;
    return found;
}
