// Fuzzes the keyboard-model reader: any bytes as a model file, then every query.
#include "song/CArticModel.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// Loads the input as a model and, when that succeeds, feeds the entries of the model's own lists
// back into its lookups.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A function-local static is initialised on the first call only, so the tables are filled
    // once, before any model is loaded.
    static const bool tablesReady = [] {
        initDrumInformation();
        initVoiceTable();
        initVexaVoiceTable();
        return true;
    }();
    (void)tablesReady;

    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CArticModel model;
    if (!model.Load(buffer))
        return 0;
    model.HasDrumCategory();
    model.GetNewestGeneration();
    model.IsEarlyModel();
    for (const auto& p : model.GetProgramNames())
        model.FindProgramName(p->bankMsb(), p->bankLsb(), p->program());
    // A negative category is skipped: cast to unsigned, -1 would become 4294967295.
    for (const auto& c : model.GetProConvTables())
        if (model.FindProConvTable(c->bankMsb, c->bankLsb, c->program) && c->category >= 0)
            model.HasCategory(static_cast<unsigned>(c->category));
    for (const auto& d : model.GetDrumVoiceNames())
        model.FindDrumVoiceName(d->bankMsb(), d->bankLsb(), d->program(), d->note());
    return 0;
}
