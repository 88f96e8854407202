// The folder conversion against the fake core: the confirmation dialog, the error log and the
// guard that ends a step, and whole runs over private folders with held conversions, scripted
// answers to every dialog and the cancel button.
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <functional>

#include "SmfBytes.h"
#include "testing/FakeCore.h"
#include "testing/MainWindowInside.h"
#include "testing/ModalAnswer.h"
#include "ui/ConfirmationDialog.h"
#include "ui/EndOfRunGuard.h"

namespace {

using In = MainWindowInside;

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/Tavelo/QuorvelApp.conf");
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first line of "Error.log" without its line end; checks its form.
void expectFirstLine(const QByteArray &log)
{
    const qsizetype end = log.indexOf("\r\n");
    ASSERT_GT(end, 0);
    const QString first = QString::fromUtf8(log.left(end));
    const QRegularExpression form(QStringLiteral("^\\*\\*\\* QUORVEL V2\\.0\\.0 <(\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d)>$"));
    const QRegularExpressionMatch match = form.match(first);
    ASSERT_TRUE(match.hasMatch()) << first.toStdString();
    // Local date and time of the write.
    const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy/MM/dd hh:mm"));
    EXPECT_TRUE(stamp.isValid());
    EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 24 * 3600);
}

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_core::Reset();
        QFile::remove(settingsFile());
        ASSERT_TRUE(folder.isValid());
        window = std::make_unique<MainWindow>();
    }
    void TearDown() override
    {
        window.reset();
        QFile::remove(settingsFile());
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST(ConfirmationDialogTest, FormFollowsItsTable)
{
    ConfirmationDialog dialog;
    EXPECT_STREQ(dialog.metaObject()->className(), "ConfirmationDialog");
    EXPECT_EQ(dialog.metaObject()->methodOffset(), dialog.metaObject()->methodCount());
    EXPECT_EQ(dialog.objectName(), QStringLiteral("ConfirmationDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Confirmation"));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.size(), QSize(258, 90));
    EXPECT_EQ(dialog.minimumSize(), QSize(258, 90));
    EXPECT_EQ(dialog.maximumSize(), QSize(258, 90));

    EXPECT_EQ(dialog.lblText->text(), QStringLiteral("Are you sure to convert all files in this folder ?"));
    EXPECT_EQ(dialog.btnConvert->text(), QStringLiteral("Convert"));
    EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.btnSkip->text(), QStringLiteral("Skip Errors"));
    EXPECT_TRUE(dialog.btnSkip->isChecked());

    // Layouts: text, buttons between two expanding spacers, check box.
    EXPECT_EQ(dialog.layout(), dialog.layoutConfirmation);
    EXPECT_EQ(dialog.layoutConfirmation->objectName(), QStringLiteral("layoutConfirmation"));
    EXPECT_EQ(dialog.layoutConfirmation->spacing(), 8);
    EXPECT_EQ(dialog.layoutConfirmation->contentsMargins(), QMargins(8, 8, 8, 8));
    ASSERT_EQ(dialog.layoutConfirmation->count(), 3);
    EXPECT_EQ(dialog.layoutConfirmation->itemAt(0)->widget(), dialog.lblText);
    EXPECT_EQ(dialog.layoutConfirmation->itemAt(1)->layout(), dialog.layoutHorizontal);
    EXPECT_EQ(dialog.layoutConfirmation->itemAt(2)->widget(), dialog.btnSkip);
    EXPECT_EQ(dialog.layoutHorizontal->objectName(), QStringLiteral("layoutHorizontal"));
    EXPECT_EQ(dialog.layoutHorizontal->spacing(), 8);
    EXPECT_EQ(dialog.layoutHorizontal->contentsMargins(), QMargins(0, 0, 0, 0));
    ASSERT_EQ(dialog.layoutHorizontal->count(), 4);
    for (int i : {0, 3}) {
        QSpacerItem *spacer = dialog.layoutHorizontal->itemAt(i)->spacerItem();
        ASSERT_NE(spacer, nullptr) << i;
        EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding) << i;
    }
    EXPECT_EQ(dialog.layoutHorizontal->itemAt(1)->widget(), dialog.btnConvert);
    EXPECT_EQ(dialog.layoutHorizontal->itemAt(2)->widget(), dialog.btnCancel);
}

TEST(ConfirmationDialogTest, ConvertAcceptsCancelAndClosingReject)
{
    const struct {
        const char *what;
        std::function<void(ConfirmationDialog &)> act;
        int result;
    } cases[] = {
        {"Convert", [](ConfirmationDialog &d) { d.btnConvert->click(); }, QDialog::Accepted},
        {"Cancel", [](ConfirmationDialog &d) { d.btnCancel->click(); }, QDialog::Rejected},
        {"close button", [](ConfirmationDialog &d) { d.close(); }, QDialog::Rejected},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ConfirmationDialog dialog;
        dialog.setResult(-1);
        dialog.show();
        c.act(dialog);
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(FolderTest, ErrorLogLinesCancelLinesAndTheBox)
{
    const QString song = write(QStringLiteral("a.mid"), "x");
    window->setCurrentFile(song);
    const QString log = QStringLiteral("\r\n>>> ") + song + QStringLiteral("\r\n    Warning : unexpected file.\r\n");
    const struct {
        const char *what;
        QString log;
        bool runFinished;
        bool written;
        QByteArray rest;  // after the first line
        bool box;
    } cases[] = {
        {"finished, empty", QString(), true, false, {}, false},
        {"finished", log, true, true, log.toUtf8(), true},
        {"cancelled, empty", QString(), false, true, "\r\n>>> Canceled.\r\n", false},
        {"cancelled", log, false, true, log.toUtf8() + "\r\n>>> Canceled.\r\n", true},
        // Non-ASCII names go out in the system's 8-bit encoding, UTF-8 here.
        {"accents", QStringLiteral("    Warning : caf\u00e9\r\n"), true, true, "    Warning : caf\xc3\xa9\r\n", true},
    };
    const QString errorLog = folder.filePath(QStringLiteral("Error.log"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(errorLog);
        ModalAnswer box;
        window->writeErrorLog(c.log, c.runFinished);
        ASSERT_EQ(QFile::exists(errorLog), c.written);
        EXPECT_EQ(box.answered, c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(box.title, QStringLiteral("QUORVEL"));
            EXPECT_EQ(box.text, QStringLiteral("Some error occurred. Please confirm in Error.log file."));
        }
        if (!c.written)
            continue;
        const QByteArray bytes = readAll(errorLog);
        expectFirstLine(bytes);
        EXPECT_EQ(bytes.mid(bytes.indexOf("\r\n") + 2), c.rest);
        EXPECT_FALSE(bytes.contains("\r\r"));
    }
}

TEST_F(FolderTest, ErrorLogGoesBesideTheCurrentSongOrIntoTheRunsFolder)
{
    QDir(folder.path()).mkdir(QStringLiteral("songs"));
    QDir(folder.path()).mkdir(QStringLiteral("other"));
    const QString inRun = write(QStringLiteral("songs/a.mid"), "x");
    const QString before = write(QStringLiteral("other/b.mid"), "x");
    In::folderFiles(*window) = QStringList{inRun};
    ModalAnswer box;

    // No song opened before or during the run: the run's folder.
    ASSERT_TRUE(In::currentFile(*window).isEmpty());
    window->writeErrorLog(QStringLiteral("x\r\n"), true);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("songs/Error.log"))));

    // Otherwise beside the current song.
    window->setCurrentFile(before);
    window->writeErrorLog(QStringLiteral("x\r\n"), true);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("other/Error.log"))));

    // A log that cannot be created: nothing, no box.
    QFile::remove(folder.filePath(QStringLiteral("other/Error.log")));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("other/Error.log")));
    const int answered = box.answered;
    window->writeErrorLog(QStringLiteral("x\r\n"), false);
    EXPECT_EQ(box.answered, answered);
}

TEST_F(FolderTest, TheGuardEnablesTheWindowUnlessAConversionStartedAndWritesTheLogWhenAsked)
{
    const QString song = write(QStringLiteral("a.mid"), "x");
    window->setCurrentFile(song);
    const QString errorLog = folder.filePath(QStringLiteral("Error.log"));
    QString log;
    const struct {
        const char *what;
        bool enableWindow, writeLog, runFinished;
        bool enabled;
        QByteArray written;  // after the first line; empty: no file
    } cases[] = {
        {"conversion started", false, true, false, false, {}},
        {"step over", true, false, false, true, {}},
        {"cancelled run", true, true, false, true, "late\r\n\r\n>>> Canceled.\r\n"},
        {"finished run", true, true, true, true, "late\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(errorLog);
        QMetaObject::invokeMethod(window.get(), "disableGUI");
        log.clear();
        ModalAnswer box;
        {
            EndOfRunGuard guard(*window, log);
            EXPECT_TRUE(guard.enableWindow);
            EXPECT_FALSE(guard.writeLog);
            EXPECT_FALSE(guard.runFinished);
            guard.enableWindow = c.enableWindow;
            guard.writeLog = c.writeLog;
            guard.runFinished = c.runFinished;
            log = QStringLiteral("late\r\n");  // the log as it stands when the step is left
        }
        EXPECT_EQ(window->acceptDrops(), c.enabled);
        EXPECT_EQ(window->lblMask->isHidden(), c.enabled);
        EXPECT_EQ(QFile::exists(errorLog), !c.written.isEmpty());
        if (!c.written.isEmpty()) {
            const QByteArray bytes = readAll(errorLog);
            EXPECT_EQ(bytes.mid(bytes.indexOf("\r\n") + 2), c.written);
            EXPECT_EQ(box.answered, 1);
        }
    }
}
