/*
 * Walks the argument tree of an expression record and condenses it into two flags and one event
 * variable. Of answers from the kept facts while a loop is open and the elements' edit stamp is
 * unchanged; otherwise Found runs Find over the list again. With the audit built in, kept answers
 * are compared with a fresh walk from time to time.
 */
#include "rules/CArticRulExpEvntFacts.h"

#include "base/CacheAudit.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulExpEvnt.h"
#include "rules/CArticRulValCode.h"

const CArticRulExpEvntFacts::Facts& CArticRulExpEvntFacts::Of(const qv::PtrList<CArticRulElm>* list)
{
    const std::uint64_t stamp = CArticRulElm::GetEditStamp();
    if (m_stamp == stamp && CArticRulValCode::InLoop()) {
        if constexpr (qv::audit::kOn) Audit(list);
        return m_facts;
    }
    m_facts = Found(list);
    // Storing 0 outside a loop keeps a loop opened later from taking up these facts.
    m_stamp = CArticRulValCode::InLoop() ? stamp : 0;
    return m_facts;
}

CArticRulExpEvntFacts::Facts CArticRulExpEvntFacts::Found(const qv::PtrList<CArticRulElm>* list)
{
    Facts facts;
    // Find only ever clears this flag, so it has to start true.
    facts.marksSelfOnly = true;
    Find(list, facts);
    return facts;
}

void CArticRulExpEvntFacts::Audit(const qv::PtrList<CArticRulElm>* list) const
{
    static thread_local std::uint32_t uses = 0;
    if (qv::audit::Due(uses, qv::audit::kEvery))
        qv::audit::Expect("CArticRulExpEvntFacts", m_facts, Found(list), "facts of an expression record's arguments");
}

void CArticRulExpEvntFacts::Find(const qv::PtrList<CArticRulElm>* list, Facts& facts)
{
    if (!list) return;
    for (const CArticRulElm* elm : *list) {
        if (!elm) continue;
        CArticRulData* data = elm->GetRulData();
        if (!data) {
            Find(elm->GetRulElmList(), facts);
            continue;
        }
        const int code = elm->GetDataType();
        if (auto* evnt = CArticRulDataCast<CArticRulDataEvnt>(data)) {
            if (code < rul::kNavSelf || code > rul::kNavAllPre) continue;  // marks nothing
            // A second variable clears the flag even when read as itself: after _thisEvnt, _evnt2
            // differs from self, and the two may be bound to different notes.
            if (code != rul::kNavSelf || (facts.self && facts.self != evnt)) facts.marksSelfOnly = false;
            facts.self = evnt;
        } else if (CArticRulDataCast<CArticRulDataAry>(data)) {
            facts.marksSelfOnly = false;
        } else if (code == CArticRulExpEvnt::kVAryOut && CArticRulDataCast<CArticRulDataVAry>(data)) {
            facts.storesCount = true;
        }
    }
}
