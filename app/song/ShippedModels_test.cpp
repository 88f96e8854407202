/*
 * Checks the shipped models from three sides: the generated bytes against the files in the source
 * folder and beside the program, the files as CArticModel loads them, and the layout of the
 * picture. The expected values come partly from the category table and partly from fixed anchors,
 * so an error in the table does not confirm itself everywhere. The tests do not fill the category
 * and voice tables themselves; these must be ready when they start.
 */
#include "song/ShippedModels.h"

#include "song/CArticModel.h"
#include "song/NameTables.h"
#include "song/VoiceTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// A file that cannot be opened reads as empty, the same as a file without content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The models sit beside the program that uses them.
QString besideThisProgram(int generation)
{
    // Follows the Linux link to the running executable, so the folder is found whatever the
    // current directory is.
    const QFileInfo self(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    return self.dir().filePath(QString::fromLatin1(shippedModelFileName(generation)));
}

TEST(ShippedModels, CommittedFilesAreRegeneratedByteForByte)
{
    const QDir committed(QStringLiteral(QV_MODELS_DIR));
    for (int g = 0; g < ShippedModelCount; ++g) {
        SCOPED_TRACE(shippedModelFileName(g));
        const QByteArray generated = writeModelFile(shippedModel(g));
        // Without this check an empty result would equal the empty bytes that readFile() returns
        // for a missing file, and the comparisons below would pass.
        ASSERT_FALSE(generated.isEmpty());
        EXPECT_EQ(readFile(committed.filePath(QString::fromLatin1(shippedModelFileName(g)))), generated);
        EXPECT_EQ(readFile(besideThisProgram(g)), generated);
    }
    // Catches a leftover or extra model file, which the loop over known names would not notice.
    EXPECT_EQ(committed.entryList({QStringLiteral("*.exm")}, QDir::Files).size(), ShippedModelCount);
}

TEST(ShippedModels, EachLoadsAsTheModelOfItsGeneration)
{
    std::set<QByteArray> pictures;
    QStringList fileNames;
    for (int g = 0; g < ShippedModelCount; ++g) {
        SCOPED_TRACE(shippedModelFileName(g));
        fileNames.append(QString::fromLatin1(shippedModelFileName(g)));
        CArticModel model;
        ASSERT_TRUE(model.Load(besideThisProgram(g)));
        EXPECT_EQ(model.GetName(), ModelNames[std::size_t(g)]);
        // Each generation from 0 to 6 has at least one category row of its own, so the newest one
        // found must be the model's own number.
        EXPECT_EQ(model.GetNewestGeneration(), g);
        EXPECT_EQ(model.HasDrumCategory(), g == 6);
        EXPECT_FALSE(model.IsEarlyModel());
        EXPECT_EQ(model.GetPicture().size(), PictureBytes);
        pictures.insert(model.GetPicture());

        // The model name and the file name must begin with the same family, not merely each with
        // some family.
        const bool familyPrefix = std::any_of(ModelFamilies.begin(), ModelFamilies.end(), [&](const char* f) {
            return model.GetName().startsWith(f) && fileNames.last().startsWith(QLatin1String(f));
        });
        EXPECT_TRUE(familyPrefix);

        for (int row = 0; row < VexaVoiceRowCount; ++row) {
            const int generation = vexaVoiceRow(row)->generation;
            // Restates the rule of holds() from the table, so the flags read back from the file
            // are checked row by row.
            EXPECT_EQ(model.HasCategory(unsigned(row)), generation != NoGeneration && generation <= g) << row;
        }
        for (const auto& c : model.GetProConvTables()) {
            EXPECT_TRUE(c->category >= 0 && model.HasCategory(unsigned(c->category)))
                << int(c->program) << " -> " << c->category;
            EXPECT_TRUE((c->bankMsb == 0 && c->bankLsb == 0) || (c->bankMsb == 127 && c->bankLsb == 0));
            // Compares addresses: if two conversions had the same bank and program, the lookup
            // could return only one of them and the other would fail here.
            EXPECT_EQ(model.FindProConvTable(c->bankMsb, c->bankLsb, c->program), c.get());
        }

        // Anchors: finger bass everywhere, nylon guitar from the second generation on, the
        // standard kit only where drum kits exist.
        ASSERT_NE(model.FindProConvTable(0, 0, 33), nullptr);
        EXPECT_EQ(model.FindProConvTable(0, 0, 33)->category, 10);
        const CProConvTable* nylon = model.FindProConvTable(0, 0, 24);
        EXPECT_EQ(nylon != nullptr, g >= 1);
        if (nylon) {
            EXPECT_EQ(nylon->category, 0);
        }
        const CProConvTable* kit = model.FindProConvTable(127, 0, 0);
        EXPECT_EQ(kit != nullptr, g == 6);
        if (kit) {
            EXPECT_EQ(kit->category, 73);
        }

        ASSERT_NE(model.FindProgramName(0, 0, 24), nullptr);
        EXPECT_EQ(model.FindProgramName(0, 0, 0)->name(), "Acoustic Grand Piano");
        EXPECT_EQ(model.FindProgramName(0, 0, 127)->name(), "Gunshot");
        // Two category rows share 8/0/17; the name must come from the first, category 10.
        EXPECT_EQ(model.FindProgramName(8, 0, 17)->name(), "ElectricBass(Normal)");
        EXPECT_EQ(model.FindProgramName(127, 0, 0)->name(), "Standard Kit");
        // The category row for 8/4/12 has generation 5, so the two newest models name it and the
        // others find nothing.
        EXPECT_EQ(model.FindProgramName(8, 4, 12) != nullptr, g >= 5);
        ASSERT_NE(model.FindDrumVoiceName(127, 0, 0, 38), nullptr);
        // The drum names start at note 27, so notes 38 and 36 are entries 11 and 9.
        EXPECT_EQ(model.FindDrumVoiceName(127, 0, 0, 38)->name(), "Acoustic Snare");
        EXPECT_EQ(model.FindDrumVoiceName(127, 0, 0, 36)->name(), "Bass Drum 1");
    }
    // A set drops duplicates, so seven entries mean that no two models share a picture.
    EXPECT_EQ(pictures.size(), std::size_t(ShippedModelCount));

    // The family passes, each in case-blind name order, load them in generation order.
    auto family = [](const QString& file) {
        // Gives the position of the family in ModelFamilies; a file of no family gets the position
        // after the last and sorts to the end.
        for (std::size_t f = 0; f < ModelFamilies.size(); ++f)
            if (file.startsWith(QLatin1String(ModelFamilies[f]), Qt::CaseInsensitive))
                return int(f);
        return int(ModelFamilies.size());
    };
    QStringList sorted = fileNames;
    // Orders by family first and by name within it. Lumare.exm comes before LumareSendo.exm
    // because the dot sorts before the letter s.
    std::sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) {
        return family(a) != family(b) ? family(a) < family(b) : a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(sorted, fileNames);
}

TEST(ShippedModels, PictureLayout)
{
    const QByteArray picture = modelPicture(2);
    ASSERT_EQ(picture.size(), 19584);
    // Every row ends in one padding byte; the frame is the model's colour, stored blue first.
    for (int y = 0; y < PictureHeight; ++y)
        EXPECT_EQ(picture[y * PictureRowBytes + 543], '\0') << y;
    // The file starts with the bottom left pixel, which belongs to the frame. The colour of
    // generation 2 is 150, 84, 40, or 96 54 28 in hexadecimal, and is stored in reverse.
    EXPECT_EQ(QByteArray(picture.constData(), 3), QByteArray("\x28\x54\x96", 3));
    // 7 is the first generation outside the range.
    EXPECT_TRUE(modelPicture(7).isEmpty());
    EXPECT_STREQ(shippedModelFileName(7), "");
}

} // namespace
