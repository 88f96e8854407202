// The sixteen channel rows of the main window: program texts, the conversion switch with its
// check, the target voice and the highlight of the active row. The rows keep no state: every
// fact comes from the conversion context and every choice goes there.
#include "ui/MainWindow.h"

#include <QMessageBox>

#include "song/ConvertContext.h"
#include "ui/RowLook.h"

namespace {

// The fitted font is set before the text is elided, so any measurement taken from the label uses
// the font it will be drawn with.
void showFitted(QLabel *label, const QString &text)
{
    label->setFont(fitLabelFont(label, text));
    label->setText(elideLabelText(label, text));
}

}  // namespace

void MainWindow::updateAfterEnabled(int ch)
{
    if (!isChannel(ch))
        return;
    bool convertible = false;
    QString message;
    if (convertContext->checkChannel(ch, convertible, message) < 0)
        return;
    const ChannelRow &row = channelRows[std::size_t(ch)];
    const bool checked = row.btnAfter->isChecked();
    // The message is shown only while the button is checked, so a run of this slot for an
    // unchecked button stays silent.
    if (checked && !message.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("QUORVEL"), message, QMessageBox::Ok, this);
        box.exec();
    }
    const bool on = checked && convertible;
    if (!convertible) {
        // Unchecking runs this slot once more, unchecked: no second box.
        row.btnAfter->setChecked(false);
        return;
    }
    if (convertContext->setAfterOnOff(ch, on) < 0)
        return;
    row.lblIcon->setVisible(on);
    row.lblAfter->setVisible(on);
    row.txtAfter->setEnabled(on);
    row.cboAfter->setEnabled(on);
    row.cboAfter->setVisible(on);
}

// Asks the context for everything before touching a widget, so a failed query leaves the row's old
// pictures whole instead of half changed. The message from checkChannel is dropped here: a mere
// change of highlight must not open a box.
void MainWindow::setAfterLook(int ch, bool highlighted)
{
    if (!isChannel(ch))
        return;
    bool multiple = false;
    if (convertContext->isVoiceMultiple(ch, multiple) < 0)
        return;
    QString iconPath;
    const int found = highlighted ? convertContext->getAfterIconOn(ch, iconPath)
                                  : convertContext->getAfterIconOff(ch, iconPath);
    if (found < 0)
        return;
    bool convertible = false;
    QString message;
    if (convertContext->checkChannel(ch, convertible, message) < 0)
        return;
    bool on = false;
    if (convertContext->isAfterOn(ch, on) < 0)
        return;
    const ChannelRow &row = channelRows[std::size_t(ch)];
    row.btnAfter->setIcon(afterButtonIcon(ch, highlighted, convertible));
    row.lblIcon->setPixmap(QPixmap(iconPath));
    row.lblAfter->setPixmap(afterBasePixmap(ch, highlighted, multiple));
}

void MainWindow::setAfterOn(int ch)
{
    setAfterLook(ch, true);
}

void MainWindow::setAfterOff(int ch)
{
    setAfterLook(ch, false);
}

// At most one row is meant to be highlighted, and an open list outranks the pointer. While popupCh
// is a channel the pointer's row is only remembered, so that clearPopupCh can light it later.
void MainWindow::setMouseCh(int ch)
{
    if (isChannel(popupCh)) {
        mouseCh = ch;
        return;
    }
    if (mouseCh == ch)
        return;
    setAfterOff(mouseCh);
    mouseCh = ch;
    setAfterOn(ch);
}

// Acts only if ch is still the remembered row, so a leave that arrives after the pointer has
// entered another row does not wipe the newer one.
void MainWindow::clearMouseCh(int ch)
{
    if (mouseCh != ch)
        return;
    if (!isChannel(popupCh))
        setAfterOff(mouseCh);
    mouseCh = -1;
}

// With a list already open, the highlight moves from its row to ch. Otherwise it moves from the
// pointer's row, and nothing is redrawn when both are the same row. Example: pointer on 2, list
// opened on 5: row 2 goes off, row 5 goes on.
void MainWindow::setPopupCh(int ch)
{
    if (isChannel(popupCh)) {
        if (popupCh == ch)
            return;
        setAfterOff(popupCh);
        popupCh = ch;
        setAfterOn(ch);
        return;
    }
    popupCh = ch;
    if (popupCh != mouseCh) {
        setAfterOff(mouseCh);
        setAfterOn(popupCh);
    }
}

// Hands the highlight back to the row under the pointer. If that is the list's own row it stays
// lit, and only popupCh is cleared.
void MainWindow::clearPopupCh(int ch)
{
    if (popupCh != ch)
        return;
    if (isChannel(popupCh) && mouseCh != popupCh) {
        setAfterOff(popupCh);
        setAfterOn(mouseCh);
    }
    popupCh = -1;
}

void MainWindow::updateAfterOnOff(int ch)
{
    // The same precedence as in setMouseCh: the row with the open list, else the row under the
    // pointer.
    const int active = isChannel(popupCh) ? popupCh : mouseCh;
    if (ch == active)
        setAfterOn(ch);
    else
        setAfterOff(ch);
}

// Does not check ch before indexing the rows; resetAfter and setAfterNameList do so before they
// call it.
void MainWindow::showAfterName(int ch, const QString &name)
{
    showFitted(channelRows[std::size_t(ch)].txtAfter, name);
}

void MainWindow::resetAfter(int ch)
{
    if (!isChannel(ch))
        return;
    if (convertContext->resetAfter(ch) < 0)
        return;
    bool on = false;
    if (convertContext->isAfterOn(ch, on) < 0)
        return;
    QString name;
    if (convertContext->getAfterName(ch, name) < 0)
        return;
    channelRows[std::size_t(ch)].btnAfter->setChecked(on);
    showAfterName(ch, name);
    // setChecked signals only when the check changes, so the slot is called directly to bring the
    // widgets up to date when it did not.
    updateAfterEnabled(ch);
    updateAfterOnOff(ch);
}

void MainWindow::setAfterNameList(int ch, QString text)
{
    if (!isChannel(ch))
        return;
    if (convertContext->setAfterName(ch, text) < 0)
        return;
    showAfterName(ch, text);
    closeAllAfterNameList();
    // Closing the list redraws the row only when the pointer is elsewhere: the row under the
    // pointer takes the new voice's pictures here.
    updateAfterOnOff(ch);
}

int MainWindow::updateProgramNames()
{
    for (int ch = 0; ch < 16; ++ch) {
        std::uint8_t msb = 0, lsb = 0, program = 0;
        // The callee's code moves up four bits and the low digit names the failed step, 4 here and
        // 2 below. The top bit is forced so that the result stays negative: 0x80000001 becomes
        // 0x80000014.
        if (const int code = convertContext->getChannelProgram(ch, msb, lsb, program); code < 0)
            return int((unsigned(code) << 4) | 0x80000004u);
        QString name;
        if (const int code = convertContext->getProgramName(msb, lsb, program, name); code < 0)
            return int((unsigned(code) << 4) | 0x80000002u);
        const ChannelRow &row = channelRows[std::size_t(ch)];
        // Programs are counted from 0 in the data and from 1 on screen: bank bytes 0 and 0 with
        // program 33 show as "0-0-34".
        showFitted(row.txtProgNo, QStringLiteral("%1-%2-%3").arg(msb).arg(lsb).arg(int(program) + 1));
        showFitted(row.txtProgName, name);
        row.txtProgName->setToolTip(name);
    }
    return 0;
}

int MainWindow::resetAllAfter()
{
    for (int ch = 0; ch < 16; ++ch)
        resetAfter(ch);
    return 0;
}

// A failed query counts as no choice, the same as an empty list or a single name.
bool MainWindow::hasSeveralAfterNames(int ch) const
{
    QStringList names;
    if (convertContext->getAfterNames(ch, names) < 0)
        return false;
    return names.size() > 1;
}
