// Fuzz target: the file-name arguments of expression lines (CArticExpUtil::GetFileName), taken
// one after the other off an argument text as the template-file loaders take them.
#include "loader/CArticExpUtil.h"
#include "work/CExString.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CExString args(reinterpret_cast<const char*>(data), size);
    for (int i = 0; i < 64 && !args.empty(); ++i) {
        const std::size_t before = args.size();
        qv::ByteString name;
        if (CArticExpUtil::GetFileName(args, name) != 0) break;
        // The name comes from the text before the "," that stays at the front.
        if (name.size() >= before || args.empty() || args[0] != ',') std::abort();
        args.erase(0, 1);
    }
    return 0;
}
