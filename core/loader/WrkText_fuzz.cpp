// Fuzz target: work-data text (one line per '\n') read by the load manager into an empty work
// model, which is then dumped as text. Two host positions have per-run ids, so block headers
// may name known positions.
#include "base/List.h"
#include "loader/CArticLoadMgr.h"
#include "testing/FuzzInput.h"
#include "work/CArticErr.h"
#include "work/CArticPos.h"
#include "work/CArticWrk.h"

#include <cstddef>
#include <cstdint>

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
        loader.LoadWrk(lines);
        qv::StringList out;
        wrk.GetStrList(out, 0x7FFFFFFF, 0);
    }
    CArticErr::Delete();
    return 0;
}
