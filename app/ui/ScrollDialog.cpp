/*
 * Builds the dialog's widgets in code and ties its two buttons to the dialog's result. The
 * constructor runs setupUi first: it creates the widgets, stacks the text above a row of buttons,
 * and ends with retranslateUi for the visible texts. The connections come last because the button
 * pointers are unset until setupUi has run.
 */
#include "ui/ScrollDialog.h"

#include <QCoreApplication>
#include <QSpacerItem>

void Ui_ScrollDialog::setupUi(QDialog *ScrollDialog)
{
    ScrollDialog->setObjectName(QStringLiteral("ScrollDialog"));
    ScrollDialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ScrollDialog->resize(400, 200);
    ScrollDialog->setMinimumSize(258, 90);
    ScrollDialog->setMaximumSize(1000, 1000);

    layoutConfirmation = new QVBoxLayout(ScrollDialog);
    layoutConfirmation->setObjectName(QStringLiteral("layoutConfirmation"));
    layoutConfirmation->setSpacing(8);
    layoutConfirmation->setContentsMargins(8, 8, 8, 8);

    textEdit = new QTextEdit(ScrollDialog);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setReadOnly(true);
    textEdit->setStyleSheet(QStringLiteral("background-color: rgb(210, 210, 210);"));
    layoutConfirmation->addWidget(textEdit);

    // Buttons centred with equal gaps.
    const auto spacer = [] { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); };
    // Created without a parent; addLayout below makes it a child of layoutConfirmation.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // The layout takes ownership of the item, so each gap needs a spacer of its own.
    horizontalLayout->addItem(spacer());
    btnOk = new QPushButton(ScrollDialog);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    horizontalLayout->addWidget(btnOk);
    horizontalLayout->addItem(spacer());
    btnNo = new QPushButton(ScrollDialog);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    horizontalLayout->addWidget(btnNo);
    horizontalLayout->addItem(spacer());
    layoutConfirmation->addLayout(horizontalLayout);

    // Has to come after both buttons exist, since it sets their texts through the member pointers.
    retranslateUi(ScrollDialog);
}

void Ui_ScrollDialog::retranslateUi(QDialog *ScrollDialog)
{
    ScrollDialog->setWindowTitle(QCoreApplication::translate("ScrollDialog", "Confirmation", nullptr));
    btnOk->setText(QCoreApplication::translate("ScrollDialog", "Continue", nullptr));
    btnNo->setText(QCoreApplication::translate("ScrollDialog", "Cancel", nullptr));
}

ScrollDialog::ScrollDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    // accept() and reject() end a modal exec() with Accepted or Rejected. Escape and the window's
    // close button reach reject() through QDialog itself and need no connection here.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnNo, &QPushButton::clicked, this, &QDialog::reject);
}
