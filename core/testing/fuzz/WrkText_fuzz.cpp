// Fuzz target: work-data text (one line per '\n') read by the load manager into an empty work
// model, which is then dumped as text; the dump of a text read whole reads back to the same
// dump. Two host positions have per-run ids, so block headers may name known positions.
#include "base/List.h"
#include "loader/CArticLoadMgr.h"
#include "testing/FuzzInput.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticPos.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkTrk.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Texts whose dump must read back to the same dump: every time fits the 32-bit measure
// arithmetic (measure or beat 0 and huge measures do not), and the measure block is in time
// order (positions there count from the time signatures listed before them, times elsewhere
// from those at or before them).
bool Stable(CArticWrk& wrk)
{
    std::int64_t measTime = 0;
    if (CArticWrkBlk* meas = wrk.GetMeasBlk()) {
        for (CArticWrkEvnt* e : qvtest::Events(meas)) {
            if (e->GetTime() < measTime) return false;
            measTime = e->GetTime();
        }
    }
    for (int i = 0; i < wrk.GetCount(); ++i) {
        CArticWrkTrk* trk = wrk.Get(i);
        for (int j = 0; trk && j < trk->GetCount(); ++j)
            for (CArticWrkEvnt* e : qvtest::Events(trk->Get(j)))
                if (e->GetTime() < 0 || e->GetTime() > INT32_MAX) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static qv::PtrList<int> host;
    static int cells[2] = {};
    if (host.IsEmpty()) {
        CArticPos::GetHandleId(host.AddTail(&cells[0]));
        CArticPos::GetHandleId(host.AddTail(&cells[1]));
    }
    const qv::StringList lines = qvtest::SplitLines(data, size);

    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    {
        CArticWrk wrk;
        CArticLoadMgr loader{&wrk, nullptr, nullptr};
        const int read = loader.LoadWrk(lines);
        qv::StringList out;
        // A refused line may leave a half-read event in the measure block: only a text read
        // whole must dump stably.
        if (wrk.GetStrList(out, 0x7FFFFFFF, 0) == 0 && read == 0 && Stable(wrk)) {
            CArticWrk again;
            CArticLoadMgr reader{&again, nullptr, nullptr};
            reader.LoadWrk(out);
            qv::StringList out2;
            again.GetStrList(out2, 0x7FFFFFFF, 0);
            if (!std::equal(out.begin(), out.end(), out2.begin(), out2.end())) __builtin_trap();
        }
    }
    CArticErr::Delete();
    return 0;
}
