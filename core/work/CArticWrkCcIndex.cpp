#include "work/CArticWrkCcIndex.h"

#include "work/CArticWrkEvnt.h"

#include <algorithm>

bool CArticWrkCcIndex::Qualifies(const CArticWrkEvnt* e, std::uint8_t c)
{
    return e && e->GetStatus() == 0xB0 && e->GetPost1() == c;
}

void CArticWrkCcIndex::Noted(std::uint32_t n, const CArticWrkEvnt* e)
{
    if (!built || !e || e->GetStatus() != 0xB0) return;
    std::vector<std::uint32_t>& list = m_lists[e->GetPost1()];
    if (list.empty() || list.back() < n) {
        list.push_back(n);
    } else if (!std::binary_search(list.begin(), list.end(), n)) {
        Drop();  // a cell in the middle: rebuilt once walks have paid for it
    }
}
