// The question before a folder conversion: "Convert" or "Cancel", with the "Skip Errors" box that
// makes the run go through unattended. Its form class builds the fixed 258 x 90 layout; the main
// window shows the dialog modally from openFolder and reads btnSkip when it was accepted.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

class Ui_ConfirmationDialog {
public:
    QVBoxLayout *layoutConfirmation;
    QLabel *lblText;
    QHBoxLayout *layoutHorizontal;
    QPushButton *btnConvert;
    QPushButton *btnCancel;
    QCheckBox *btnSkip;

    void setupUi(QDialog *ConfirmationDialog);
    void retranslateUi(QDialog *ConfirmationDialog);
};

namespace Ui {
class ConfirmationDialog : public Ui_ConfirmationDialog {};
}  // namespace Ui

class ConfirmationDialog : public QDialog, public Ui::ConfirmationDialog {
    Q_OBJECT

public:
    explicit ConfirmationDialog(QWidget *parent = nullptr);

private:
    void fitQuestion();
};
