// The work-model editing toolkit.
//
// Static operations with which the expression classes, the rule engine and the working model
// build, search, sort and edit event lists and blocks. Failures of the validated primitives are
// reported through the current expression event (SetExpEvnt). No instance is ever needed.
// The primitives the working model itself needs (time-order insertion, deletion, event words,
// fingering texts) live in CArticWrkPrim, below this folder; they are reached here by the
// same names. Each topic is declared beside its source (CArticWrkUtilNav.h, ...); this class
// joins them under the one name every caller uses.
#pragma once

#include "edit/CArticWrkUtilArea.h"
#include "edit/CArticWrkUtilArpg.h"
#include "edit/CArticWrkUtilChord.h"
#include "edit/CArticWrkUtilCrv.h"
#include "edit/CArticWrkUtilCrvList.h"
#include "edit/CArticWrkUtilCrvPipe.h"
#include "edit/CArticWrkUtilEvntList.h"
#include "edit/CArticWrkUtilFileSmf.h"
#include "edit/CArticWrkUtilGlis.h"
#include "edit/CArticWrkUtilKey.h"
#include "edit/CArticWrkUtilLevel.h"
#include "edit/CArticWrkUtilNav.h"
#include "edit/CArticWrkUtilPrim.h"
#include "edit/CArticWrkUtilRange.h"
#include "edit/CArticWrkUtilSlide.h"
#include "edit/CArticWrkUtilSnap.h"
#include "edit/CArticWrkUtilTempo.h"
#include "edit/CArticWrkUtilTrill.h"
#include "edit/CArticWrkUtilTrillTmpl.h"
#include "edit/CArticWrkUtilTrml.h"

class CArticWrkUtil : public CArticWrkUtilNav,
                      public CArticWrkUtilChord,
                      public CArticWrkUtilKey,
                      public CArticWrkUtilTrill,
                      public CArticWrkUtilTrml,
                      public CArticWrkUtilGlis,
                      public CArticWrkUtilTrillTmpl,
                      public CArticWrkUtilArpg,
                      public CArticWrkUtilSnap,
                      public CArticWrkUtilEvntList,
                      public CArticWrkUtilPrim,
                      public CArticWrkUtilLevel,
                      public CArticWrkUtilArea,
                      public CArticWrkUtilRange,
                      public CArticWrkUtilCrvList,
                      public CArticWrkUtilCrv,
                      public CArticWrkUtilCrvPipe,
                      public CArticWrkUtilSlide,
                      public CArticWrkUtilTempo,
                      public CArticWrkUtilFileSmf {
    QV_DECLARE_CLASS(CArticWrkUtil)

public:
    CArticWrkUtil() = default;
    ~CArticWrkUtil() override = default;

    // Overloads declared in two topics.
    using CArticWrkUtilPrim::CreateWrkEvnt;
    using CArticWrkUtilCrvList::CreateWrkEvnt;
};
