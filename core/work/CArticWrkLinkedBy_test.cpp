#include "work/CArticWrkLinkedBy.h"

#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

std::vector<CArticWrkEvnt*> Entries(const CArticWrkLinkedBy& list)
{
    std::vector<CArticWrkEvnt*> out;
    list.ForEach([&](CArticWrkEvnt* e) { out.push_back(e); });
    return out;
}

} // namespace

// Random adds and removes over a few events, across the one-in-place, the pooled array and the
// spilled forms, hold what a plain vector with the same swap-with-last removal holds, in the
// same order. Odd rounds add more than they remove, so the list outgrows the array's room.
TEST(CArticWrkLinkedBy, HoldsWhatAPlainVectorHolds)
{
    std::vector<CArticWrkEvnt> events(4);
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        CArticWrkLinkedBy list;
        std::vector<CArticWrkEvnt*> model;
        for (int step = 0; step < 40; ++step) {
            CArticWrkEvnt* e = &events[rng() % events.size()];
            if (round % 2 ? rng() % 3 != 0 : rng() % 2 != 0) {
                list.Add(e);
                model.push_back(e);
            } else {
                list.Remove(e);
                auto it = std::find(model.begin(), model.end(), e);
                if (it != model.end()) {
                    *it = model.back();
                    model.pop_back();
                }
            }
            ASSERT_EQ(Entries(list), model) << "round " << round << ", step " << step;
            ASSERT_EQ(list.Empty(), model.empty());
        }
        // A move leaves the source empty and the target with every entry.
        CArticWrkLinkedBy taken = std::move(list);
        EXPECT_TRUE(list.Empty());
        EXPECT_EQ(Entries(taken), model);
        taken.Clear();
        EXPECT_TRUE(taken.Empty());
    }
}

// An event linked once and then by several, with links dropped in between: whichever side dies
// first, no link is left pointing at it (ASan catches a freed partner being touched).
TEST(CArticWrkLinkedBy, LinksGoOnBothSidesWhenEitherDies)
{
    struct Case {
        int linkers;
        bool targetDiesFirst;
    };
    for (const Case c : {Case{1, true}, Case{1, false}, Case{3, true}, Case{3, false}}) {
        auto* target = new CArticWrkEvnt;
        std::vector<CArticWrkEvnt*> linkers;
        for (int i = 0; i < c.linkers; ++i) {
            auto* e = new CArticWrkEvnt;
            e->SetProcWrkEvnt(target);
            e->SetChordFirstEvnt(target);
            linkers.push_back(e);
        }
        // One link dropped again: the other entries stay.
        linkers.front()->SetChordFirstEvnt(nullptr);
        if (c.targetDiesFirst) {
            delete target;
            for (CArticWrkEvnt* e : linkers) {
                EXPECT_EQ(e->GetProcWrkEvnt(), nullptr) << c.linkers;
                EXPECT_EQ(e->GetChordFirstEvnt(), nullptr) << c.linkers;
                delete e;
            }
        } else {
            for (CArticWrkEvnt* e : linkers) delete e;
            // Nothing links the target any more: relinking it to a new event and dying is clean.
            CArticWrkEvnt last;
            last.SetSeqWrkEvnt(target);
            delete target;
            EXPECT_EQ(last.GetSeqWrkEvnt(), nullptr);
        }
    }
}
