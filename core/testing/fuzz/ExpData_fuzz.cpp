// Fuzz target: expression-data text (one line per '\n') read by the load manager into the tree
// of a small model, and each line again as an expression line of the rule loop's road; the
// tree read is then printed and run through the staged front onto an intermediate model.
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticRul.h"
#include "testing/ExpStagedRun.h"
#include "testing/FuzzInput.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CExString.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Notes on two tracks (event numbers 0 to 5 after the conductor's) and a controller.
void Fill(qvtest::WrkModelBuilder& model)
{
    CArticWrkTrk* a = model.AddTrk(1, 1, 0);
    CArticWrkTrk* b = model.AddTrk(2, 1, 1);
    for (int i = 0; i < 6; ++i)
        model.Note(qvtest::WrkModelBuilder::Blk(i % 2 ? b : a), 240 * i, static_cast<std::uint8_t>(60 + i), 240);
    model.Cc(qvtest::WrkModelBuilder::Blk(a), 480, 11, 90);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const qv::StringList lines = qvtest::SplitLines(data, size);

    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    {
        qvtest::WrkModelBuilder model;
        Fill(model);
        CArticExp exp;
        CArticRul rul{&model.Wrk(), nullptr};
        CArticLoadMgr loader{&model.Wrk(), &exp, &rul};

        // The rule loop's road: every line as an expression line of track 1's block.
        loader.CheckExp();
        CArticExpTrk* trk = exp.Get(1u);
        CArticExpBlk* blk = trk ? trk->Get(0u) : nullptr;
        std::uint32_t no = 0;
        for (const qv::ByteString& l : lines) {
            CExString text(l);
            text.RemoveBlank();
            loader.LoadExpEvnt(text, no++, trk, blk);
        }

        // The whole-text road, then the listing and the staged front.
        loader.LoadExp(lines);
        loader.CheckExp();
        qv::StringList printed;
        exp.GetStrList(printed);
        qvtest::ExpStagedRun run(model.Wrk(), exp);
        qv::StringList out;
        run.Mid().GetStrList(out, 0x7FFFFFFF, 0);
    }
    CArticErr::Delete();
    return 0;
}
