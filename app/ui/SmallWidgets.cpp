/*
 * Turns the enter and leave events of three widgets into signals and replaces the painting of the
 * two buttons. Clicking, checking and holding down stay with QPushButton.
 */
#include "ui/SmallWidgets.h"

#include <QStyleOptionButton>
#include <QStylePainter>

IconPushButton::IconPushButton(QWidget *parent) : QPushButton(parent) {}

void IconPushButton::enterEvent(QEnterEvent *)
{
    emit entered();
}

void IconPushButton::leaveEvent(QEvent *)
{
    emit leaved();
}

void IconPushButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Styles may shift the label of a sunken button, so both bits go before drawing.
    option.state &= ~(QStyle::State_Raised | QStyle::State_Sunken);
    // A checkable button that is held but unchecked stays off.
    const bool on = isCheckable() ? isChecked() : isDown();
    if (on)
        option.state |= QStyle::State_On;
    else
        option.state &= ~QStyle::State_On;
    // Draws the label element alone, leaving out the bevel.
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
}

TransparentPushButton::TransparentPushButton(QWidget *parent) : QPushButton(parent) {}

void TransparentPushButton::enterEvent(QEnterEvent *)
{
    emit entered();
}

void TransparentPushButton::leaveEvent(QEvent *)
{
    emit leaved();
}

void TransparentPushButton::paintEvent(QPaintEvent *) {}

SimpleLabel::SimpleLabel(QWidget *parent, Qt::WindowFlags flags) : QLabel(parent, flags) {}

void SimpleLabel::enterEvent(QEnterEvent *)
{
    emit entered();
}

void SimpleLabel::leaveEvent(QEvent *)
{
    emit leaved();
}
