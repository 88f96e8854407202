#include "expr/CArticExpEvntPosTable.h"

#include "work/CArticPos.h"

#include <new>

namespace {

// Numbers below this always stay in the vector, whatever few records there are.
constexpr std::size_t kDenseMargin = 64;

} // namespace

CArticExpEvntPosTable::CArticExpEvntPosTable() = default;
CArticExpEvntPosTable::~CArticExpEvntPosTable() = default;

void CArticExpEvntPosTable::SetSize(int size)
{
    if (size > m_size) m_size = size;
}

const CArticExpEvntPosTable::Cell* CArticExpEvntPosTable::Find(std::uint32_t no) const
{
    if (no < m_dense.size()) return &m_dense[no];
    if (m_sparse.empty()) return nullptr;
    auto it = m_sparse.find(no);
    return it == m_sparse.end() ? nullptr : &it->second;
}

CArticPos* CArticExpEvntPosTable::GetAt(std::uint32_t no) const
{
    const Cell* cell = Find(no);
    return cell ? cell->rec.get() : nullptr;
}

const CArticExpEvnt* CArticExpEvntPosTable::GetEvnt(std::uint32_t no) const
{
    const Cell* cell = Find(no);
    return cell ? cell->evnt : nullptr;
}

bool CArticExpEvntPosTable::CoverDense(std::uint32_t no)
{
    if (no < m_dense.size()) return true;
    if (no >= 2 * (m_count + 1) + kDenseMargin) return false;
    // Numbers mostly come in rising order: the next one appends a cell.
    if (no == m_dense.size()) m_dense.emplace_back();
    else m_dense.resize(static_cast<std::size_t>(no) + 1);
    while (!m_sparse.empty() && m_sparse.begin()->first <= no) {
        auto node = m_sparse.extract(m_sparse.begin());
        m_dense[node.key()] = std::move(node.mapped());
    }
    return true;
}

bool CArticExpEvntPosTable::Put(std::uint32_t no, std::unique_ptr<CArticPos> rec, const CArticExpEvnt* evnt)
{
    try {
        Cell& cell = CoverDense(no) ? m_dense[no] : m_sparse[no];
        cell.rec = std::move(rec);
        cell.evnt = evnt;
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++m_count;
    return true;
}

void CArticExpEvntPosTable::Erase(std::uint32_t no)
{
    if (no < m_dense.size()) {
        Cell& cell = m_dense[no];
        if (cell.rec) --m_count;
        cell = Cell{};
        return;
    }
    if (m_sparse.erase(no) != 0) --m_count;
}

void CArticExpEvntPosTable::RemoveAll()
{
    // The vector keeps its room for the next fill: freeing a large block sweeps the allocator.
    m_dense.clear();
    m_sparse.clear();
    m_count = 0;
    m_size = 0;
}
