/*
 * Answers modal dialogs from a queue of steps, so a test can run code that blocks in a dialog. A
 * 10 ms timer keeps firing inside the dialog's own event loop; poll notes the active modal widget
 * in seen and runs the next step on it. The factory methods build those steps, which must be
 * queued in the order the dialogs appear.
 */
#include "testing/DialogScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Fills the name field too: selectFile leaves it alone while it has the focus.
void acceptFile(QFileDialog &dialog, const QString &path)
{
    dialog.selectFile(path);
    if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    // QFileDialog makes accept protected; calling it through QDialog is allowed and, being
    // virtual, still runs the file dialog's version.
    static_cast<QDialog &>(dialog).accept();
}

}  // namespace

DialogScript::DialogScript(std::deque<Step> steps) : m_steps(std::move(steps))
{
    // Native dialogs are not made of Qt widgets, so findChild could not reach their fields. The
    // setting applies to the whole application.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &DialogScript::poll);
    m_timer.start();
}

DialogScript::Step DialogScript::folder(const QString &path, QString *shown)
{
    return [path, shown](QWidget &w) {
        auto &dialog = dynamic_cast<QFileDialog &>(w);
        // Read before setDirectory below replaces the starting folder. shown is kept as a raw
        // pointer and must outlive the step.
        if (shown)
            *shown = dialog.directory().absolutePath();
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(dialog.testOption(QFileDialog::ShowDirsOnly));
        dialog.setDirectory(path);
        acceptFile(dialog, path);
    };
}

DialogScript::Step DialogScript::file(const QString &path)
{
    return [path](QWidget &w) {
        auto &dialog = dynamic_cast<QFileDialog &>(w);
        // An empty path stands for the user cancelling.
        if (path.isEmpty())
            dialog.reject();
        else
            acceptFile(dialog, path);
    };
}

DialogScript::Step DialogScript::confirm(bool convert, bool skipErrors)
{
    return [=](QWidget &w) {
        auto *skip = w.findChild<QAbstractButton *>(QStringLiteral("btnSkip"));
        auto *pressed = w.findChild<QAbstractButton *>(convert ? QStringLiteral("btnConvert") : QStringLiteral("btnCancel"));
        ASSERT_TRUE(skip && pressed) << w.metaObject()->className();
        skip->setChecked(skipErrors);
        pressed->click();
    };
}

DialogScript::Step DialogScript::reject()
{
    return [](QWidget &w) { dynamic_cast<QDialog &>(w).reject(); };
}

DialogScript::Step DialogScript::button(QMessageBox::StandardButton button)
{
    return [button](QWidget &w) {
        auto &box = dynamic_cast<QMessageBox &>(w);
        ASSERT_NE(box.button(button), nullptr) << box.text().toStdString();
        box.button(button)->click();
    };
}

void DialogScript::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // A step may start an event loop of its own, in which the timer fires again; m_busy makes
    // those polls return, so steps do not overlap.
    if (!modal || !modal->isVisible() || m_busy)
        return;
    m_busy = true;
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        seen.append(QStringLiteral("box: ") + box->text());
    else
        seen.append(QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(": ") + modal->windowTitle());
    // An unexpected dialog is closed so that the caller does not block; its entry in seen remains
    // for the test to check.
    if (m_steps.empty()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    } else {
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(*modal);
    }
    m_busy = false;
}
