/*
 * Builds the question's form in code and shrinks the question's font when the text is too wide.
 * The constructor calls setupUi, which creates the widgets and ends with retranslateUi for their
 * texts; fitQuestion comes after it because it measures the text and margins set there. The two
 * buttons end the dialog through accept and reject, while the check box only holds its state for
 * the owner to read.
 */
#include "ui/ConfirmationDialog.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QSpacerItem>

void Ui_ConfirmationDialog::setupUi(QDialog *ConfirmationDialog)
{
    // A name the caller has already given is kept.
    if (ConfirmationDialog->objectName().isEmpty())
        ConfirmationDialog->setObjectName("ConfirmationDialog");
    ConfirmationDialog->resize(258, 90);
    ConfirmationDialog->setMinimumSize(QSize(258, 90));
    // fitQuestion takes this maximum as the dialog's width, so it has to be set before that runs.
    ConfirmationDialog->setMaximumSize(QSize(258, 90));

    layoutConfirmation = new QVBoxLayout(ConfirmationDialog);
    layoutConfirmation->setObjectName("layoutConfirmation");
    layoutConfirmation->setSpacing(8);
    layoutConfirmation->setContentsMargins(8, 8, 8, 8);

    lblText = new QLabel(ConfirmationDialog);
    lblText->setObjectName("lblText");
    layoutConfirmation->addWidget(lblText);

    // Created without a parent; addLayout below hands it to the outer layout, which then owns it.
    layoutHorizontal = new QHBoxLayout();
    layoutHorizontal->setObjectName("layoutHorizontal");
    layoutHorizontal->setSpacing(8);
    layoutHorizontal->setContentsMargins(0, 0, 0, 0);
    // This spacer and its twin after the buttons expand equally and so keep the pair centred.
    layoutHorizontal->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnConvert = new QPushButton(ConfirmationDialog);
    btnConvert->setObjectName("btnConvert");
    layoutHorizontal->addWidget(btnConvert);
    btnCancel = new QPushButton(ConfirmationDialog);
    btnCancel->setObjectName("btnCancel");
    layoutHorizontal->addWidget(btnCancel);
    layoutHorizontal->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layoutConfirmation->addLayout(layoutHorizontal);

    btnSkip = new QCheckBox(ConfirmationDialog);
    btnSkip->setObjectName("btnSkip");
    // Ticked from the start, so errors are skipped unless the user clears the box.
    btnSkip->setChecked(true);
    layoutConfirmation->addWidget(btnSkip);

    retranslateUi(ConfirmationDialog);

    QObject::connect(btnConvert, &QPushButton::clicked, ConfirmationDialog, &QDialog::accept);
    QObject::connect(btnCancel, &QPushButton::clicked, ConfirmationDialog, &QDialog::reject);
}

void Ui_ConfirmationDialog::retranslateUi(QDialog *ConfirmationDialog)
{
    ConfirmationDialog->setWindowTitle(QCoreApplication::translate("ConfirmationDialog", "Confirmation", nullptr));
    lblText->setText(QCoreApplication::translate("ConfirmationDialog",
                                                 "Are you sure to convert all files in this folder ?", nullptr));
    btnConvert->setText(QCoreApplication::translate("ConfirmationDialog", "Convert", nullptr));
    btnCancel->setText(QCoreApplication::translate("ConfirmationDialog", "Cancel", nullptr));
    btnSkip->setText(QCoreApplication::translate("ConfirmationDialog", "Skip Errors", nullptr));
}

ConfirmationDialog::ConfirmationDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setModal(true);
    fitQuestion();
}

void ConfirmationDialog::fitQuestion()
{
    // The dialog's width is fixed: a question wider than the label's room gets a smaller font.
    const QMargins margins = layoutConfirmation->contentsMargins();
    // With the layout's margins of 8 on each side and a label margin of 0, the room is 258 - 16 =
    // 242 pixels.
    const qreal room = maximumWidth() - margins.left() - margins.right() - 2 * lblText->margin();
    QFont font = lblText->font();
    const qreal width = QFontMetricsF(font).horizontalAdvance(lblText->text());
    // pointSizeF is -1 for a font whose size was set in pixels; such a font is left as it is.
    if (width <= room || font.pointSizeF() <= 0)
        return;
    // Text width grows roughly in proportion to the font size, which gives a first guess: 300
    // pixels at 9 points in a room of 242 leads to 7.26 points.
    qreal size = font.pointSizeF() * room / width;
    // Real glyph widths do not scale exactly, so the guess is measured and lowered by quarter
    // points until it fits. The bound keeps the size above 1 point; if nothing fits, the last size
    // tried is used.
    for (; size > 1; size -= 0.25) {
        font.setPointSizeF(size);
        if (QFontMetricsF(font).horizontalAdvance(lblText->text()) <= room)
            break;
    }
    lblText->setFont(font);
}
