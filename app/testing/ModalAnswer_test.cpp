/*
 * Checks ModalAnswer against real Qt dialogs: each test arms an answer, opens a blocking static
 * dialog, and compares the returned value and the recorded fields. The answer object must exist
 * before the call, because its timer is what closes the dialog and lets the call return.
 */
#include "testing/ModalAnswer.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ModalAnswerTest, PressesTheChosenButtonOfAMessageBox)
{
    const QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    for (QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
        // A new answer for each button restarts the count at 0, and the old one's timer is gone
        // before the next question appears.
        ModalAnswer answer(button);
        EXPECT_EQ(QMessageBox::question(nullptr, QStringLiteral("QUORVEL"), QStringLiteral("Save document?"),
                                        buttons),
                  button);
        EXPECT_EQ(answer.answered, 1);
        EXPECT_EQ(answer.title, QStringLiteral("QUORVEL"));
        EXPECT_EQ(answer.text, QStringLiteral("Save document?"));
        EXPECT_TRUE(answer.onGuiThread);
    }
}

// A folder with one song in it.
class FileDialogAnswerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile file(song());
        // An empty file is enough: it only has to exist, as a missing one would raise a message
        // box that a file answer leaves open.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString song() const { return dir.filePath(QStringLiteral("song.mid")); }

    QTemporaryDir dir;
    const QString filter = QStringLiteral("MIDI File (*.mid)");
};

TEST_F(FileDialogAnswerTest, OpensTheGivenFile)
{
    ModalAnswer answer(song());
    EXPECT_EQ(QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), dir.path(), filter), song());
    EXPECT_EQ(answer.answered, 1);
    EXPECT_EQ(answer.title, QStringLiteral("Open"));
    EXPECT_EQ(answer.directory, QDir(dir.path()).absolutePath());
    EXPECT_EQ(answer.nameFilters, QStringList{filter});
}

TEST_F(FileDialogAnswerTest, SavesUnderTheGivenNameAndSeesTheOfferedOne)
{
    // This name doesn't exist yet, so no overwrite question appears.
    const QString saved = dir.filePath(QStringLiteral("new_vexa.mid"));
    ModalAnswer answer(saved);
    EXPECT_EQ(QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), dir.filePath(QStringLiteral("offered.mid")),
                                           filter),
              saved);
    EXPECT_EQ(answer.offeredFiles, QStringList{dir.filePath(QStringLiteral("offered.mid"))});
}

TEST_F(FileDialogAnswerTest, AnEmptyNameCancels)
{
    // Braces matter: with parentheses this line would declare a function.
    ModalAnswer cancel{QString()};
    EXPECT_TRUE(QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open"), dir.path(), filter).isEmpty());
    EXPECT_EQ(cancel.answered, 1);
}

} // namespace
