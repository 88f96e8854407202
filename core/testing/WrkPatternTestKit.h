// Test kit of the note-pattern tests: a template phrase owned by the test and the notes of
// a block as (time, key, gate, velocity).
#pragma once

#include "edit/CArticWrkUtil.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

namespace patterntest {

using U = CArticWrkUtil;

// A template phrase owned by the test (events in no block).
struct Tmpl {
    U::EvntList list;
    Tmpl() = default;
    Tmpl(Tmpl&& o) noexcept
    {
        list.AddTail(o.list);
        U::ClearEvntList(&o.list);
    }
    Tmpl(const Tmpl&) = delete;
    ~Tmpl()
    {
        U::DelEvntList(&list);
        U::ClearEvntList(&list);
    }
    Tmpl& Note(std::int64_t t, std::uint8_t key, std::int64_t gate, std::uint8_t velocity = 100)
    {
        auto* e = new CArticWrkEvnt();
        e->SetStatus(0x90);
        e->SetTime(t, 0);
        e->SetPost1(key);
        e->SetPost2(velocity);
        e->SetGateTime(gate);
        list.AddTail(e);
        return *this;
    }
    Tmpl& Text(std::int64_t t, const char* text)
    {
        auto* e = new CArticWrkEvnt();
        e->SetStatus(0xFF);
        e->SetTime(t, 0);
        e->SetMeta(0x01, reinterpret_cast<const std::uint8_t*>(text), static_cast<std::uint32_t>(std::strlen(text)));
        list.AddTail(e);
        return *this;
    }
    Tmpl& Meta(std::int64_t t, std::uint8_t type, const std::vector<std::uint8_t>& data)
    {
        auto* e = new CArticWrkEvnt();
        e->SetStatus(0xFF);
        e->SetTime(t, 0);
        e->SetMeta(type, data.data(), static_cast<std::uint32_t>(data.size()));
        list.AddTail(e);
        return *this;
    }
    Tmpl& Cc(std::int64_t t)
    {
        auto* e = new CArticWrkEvnt();
        e->SetStatus(0xB0);
        e->SetTime(t, 0);
        e->SetPost1(11);
        list.AddTail(e);
        return *this;
    }
};

// (time, key, gate, velocity) of the block's notes, all created.
using Notes = std::vector<std::tuple<std::int64_t, int, std::int64_t, int>>;

inline Notes NotesOf(const CArticWrkBlk* blk)
{
    Notes out;
    for (CArticWrkEvnt* e : qvtest::Events(blk)) {
        EXPECT_TRUE(e->GetCreate());
        out.emplace_back(e->GetTime(), e->GetPost1(), e->GetGateTime(), e->GetPost2());
    }
    return out;
}

} // namespace patterntest
