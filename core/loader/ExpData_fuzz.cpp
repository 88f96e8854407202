// Fuzz target: expression-data text (one line per '\n') read by the load manager into the tree
// of a small model, and each line again as an expression line of the rule loop's road; the
// tree read is then printed and run through the staged front onto an intermediate model.
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpMgr.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticExpUtil.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticRul.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticPasn.h"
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
    qv::StringList lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            lines.AddTail(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.AddTail(line);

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
        CArticWrk core;
        core.CopyForCore(model.Wrk());
        CArticExp coreExp;
        CArticExpUtil::CopyExpForCore(&exp, &coreExp, &core);
        CArticWrk mid;
        CArticPasn pasn(nullptr);
        CArticExpBlk flat(nullptr, 0);
        CArticLoadMgr front(&core, &coreExp, nullptr, &flat, &pasn, &mid);
        front.PasnExp();
        front.CopyWrk();
        front.AssignWrk();
        CArticExpMgr run(&core, &coreExp, &flat, &pasn, &mid);
        run.ReLinkExp();
        run.ConvToWrk();
        run.ConvToWrkCombine();
        run.ConvToWrk2();
        run.ConvToWrk3();
        qv::StringList out;
        mid.GetStrList(out, 0x7FFFFFFF, 0);
    }
    CArticErr::Delete();
    return 0;
}
