// Test helper: a small working model with a measure block and one part block.
#pragma once

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <cstdint>
#include <vector>

struct WrkTestModel {
    CArticWrk wrk;
    CArticWrkTrk* trk0 = nullptr;
    CArticWrkTrk* trk1 = nullptr;
    CArticWrkBlk* meas = nullptr;
    CArticWrkBlk* blk = nullptr;
    std::uint32_t nextNo = 0;

    WrkTestModel()
    {
        trk0 = new CArticWrkTrk(&wrk, 0, 0xFFFFFFFE, 0xFFFFFFFF);
        wrk.AddTail(trk0);
        meas = trk0->NewBlk();
        wrk.SetMeasBlk(meas);
        trk1 = new CArticWrkTrk(&wrk, 1, 0, 0);
        wrk.AddTail(trk1);
        blk = trk1->NewBlk();
    }

    // A new event of block b with the next free number (not inserted).
    CArticWrkEvnt* Make(CArticWrkBlk* b, std::uint8_t status, std::int64_t t, std::uint8_t p1 = 0,
                        std::uint8_t p2 = 0, std::uint8_t p3 = 0)
    {
        auto* e = new CArticWrkEvnt(b, nextNo++);
        e->SetStatus(status);
        e->SetTime(t, 0);
        e->SetPost1(p1);
        e->SetPost2(p2);
        e->SetPost3(p3);
        return e;
    }
    // The same, inserted into the part block in time order and registered.
    CArticWrkEvnt* Sorted(std::uint8_t status, std::int64_t t, std::uint8_t p1 = 0, std::uint8_t p2 = 0,
                          std::uint8_t p3 = 0)
    {
        CArticWrkEvnt* e = Make(blk, status, t, p1, p2, p3);
        blk->Sort(e, 1);
        return e;
    }
    // A meta event of the given type and body in block b.
    CArticWrkEvnt* Meta(CArticWrkBlk* b, std::uint8_t type, std::int64_t t, std::vector<std::uint8_t> body)
    {
        CArticWrkEvnt* e = Make(b, 0xFF, t);
        e->SetMeta(type, body.data(), static_cast<std::uint32_t>(body.size()));
        b->Sort(e, 1);
        return e;
    }
    CArticWrkEvnt* SysEx(std::int64_t t, std::vector<std::uint8_t> body)
    {
        CArticWrkEvnt* e = Make(blk, 0xF0, t);
        e->SetSys(body.data(), static_cast<std::uint32_t>(body.size()));
        blk->Sort(e, 1);
        return e;
    }
};

inline std::vector<CArticWrkEvnt*> BlkEvents(const CArticWrkBlk& blk)
{
    std::vector<CArticWrkEvnt*> out;
    for (qv::Position p = blk.GetHeadPos(); p;) out.push_back(blk.GetNext(p));
    return out;
}
