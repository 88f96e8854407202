// Test support for the speed caches' checks: changes a field of an event without telling anyone
// (no block, model or cache hears of it), so that a test sees the cache audit notice data changed
// behind a cache's back.
#pragma once

#include "work/CArticWrkEvnt.h"

#include <cstdint>

struct CArticWrkEvntSilentEdit {
    static void Move(CArticWrkEvnt* e, std::int64_t t) { e->m_time = t; }
    static void Renumber(CArticWrkEvnt* e, std::uint32_t no) { e->m_evntNo = no; }
    static void SetStatus(CArticWrkEvnt* e, std::uint8_t status) { e->m_status = status; }
    static void SetPost1(CArticWrkEvnt* e, std::uint8_t v) { e->m_post1 = v; }
};
