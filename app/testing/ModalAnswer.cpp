#include "testing/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QThread>

ModalAnswer::ModalAnswer(QMessageBox::StandardButton button) : m_button(button)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswer::poll);
    m_timer.start();
}

void ModalAnswer::poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    title = box->windowTitle();
    text = box->text();
    onGuiThread = box->thread() == QCoreApplication::instance()->thread();
    ++answered;
    if (QAbstractButton* b = box->button(m_button))
        b->click();
    else
        box->reject();
}
