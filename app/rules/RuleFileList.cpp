/*
 * Builds the registry of rule scripts by name and passes one script's lines to the engine. The
 * constructor stores only a deferred read per name; text is loaded when handOverRuleLines first
 * calls GetLines. Pointers from Get and Find are owned by the list and die with it.
 */
#include "rules/RuleFileList.h"

#include <QFile>

// A name's position is its index for Get; too few names would leave null entries at the end.
const std::array<const char*, RuleFileCount> RuleFileNames = {
    "01", "01_1", "01_2", "01_3", "01_4", "02", "02_1", "02_2", "02_3", "02_4",
    "03", "04", "04_1", "04_2", "04_3", "04_4", "04_6", "05", "07",
    "127_08_18_1", "127_08_18_2", "127_08_18_3", "127_08_18_4", "127_08_18_5",
    "127_08_76_1", "127_08_76_2",
    "127_08_77_1", "127_08_77_2", "127_08_77_3", "127_08_77_4", "127_08_77_5",
    "17", "18", "18_1", "18_2", "18_3", "19", "19_1", "20",
    "49_0_2", "49_1", "49_1_1", "49_1_2", "49_1_3", "49_2", "50_0_2", "50_1", "50_2",
    "55_1", "55_2", "55_3", "55_4", "55_5", "55_6",
    "57", "57_1", "57_2", "57_2_1", "57_3", "57_3_1", "65", "83_1", "83_2",
    "8_0_14", "8_0_21", "8_10_2", "8_10_4", "8_11_2", "8_13_2", "8_2_19", "8_2_19_1",
    "8_2_50_1", "8_2_50_2", "8_2_50_3", "8_3_18", "8_3_18_1", "8_3_19", "8_4_13", "8_4_18",
    "8_4_19", "8_4_50_1", "8_4_50_2", "8_4_50_3", "8_5_18", "8_5_19", "Debug", "Empty",
    "L96_01", "L96_02", "L96_03", "L96_04", "L96_05", "L96_06", "L96_07", "L96_08", "L96_09",
    "L96_10", "L96_11", "L96_12",
};

RuleFileList::RuleFileList() : RuleFileList(&builtInRuleText) {}

RuleFileList::RuleFileList(const TextSource& source)
{
    m_files.reserve(RuleFileNames.size());
    // The lambda copies source because it runs after the constructor has returned.
    for (const char* name : RuleFileNames)
        m_files.push_back(std::make_unique<RuleFile>(QByteArray(name), [source, name] { return source(name); }));
}

const RuleFile* RuleFileList::Get(int index) const
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    return index >= 0 && index < GetCount() ? m_files[std::size_t(index)].get() : nullptr;
}

const RuleFile* RuleFileList::Find(const QByteArray& name) const
{
    for (const auto& file : m_files)
        if (file->GetName() == name) return file.get();
    return nullptr;
}

QByteArray builtInRuleText(const char* name)
{
    QFile file(QStringLiteral(":/rules/") + QString::fromLatin1(name));
    // A failed open yields empty text, hence a script with no lines.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int handOverRuleLines(const RuleFile& file, RuleLineSink& sink)
{
    // The line "ab" goes over as 3 bytes, an empty line as 1.
    for (const QByteArray& line : file.GetLines()) sink.AddRuleLine(line.constData(), int(line.size()) + 1);
    return sink.GetRuleLineCount();
}
