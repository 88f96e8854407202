// The confirmation dialog that lists, in a scrolling read-only text, what a conversion is about
// to delete, with the buttons Continue (accept) and Cancel (reject). The main window fills its
// text and runs it modally before a conversion. Ui::ScrollDialog is its form.
#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

class Ui_ScrollDialog {
public:
    QVBoxLayout *layoutConfirmation;
    QTextEdit *textEdit;
    QHBoxLayout *horizontalLayout;
    QPushButton *btnOk;
    QPushButton *btnNo;

    void setupUi(QDialog *ScrollDialog);
    void retranslateUi(QDialog *ScrollDialog);
};

namespace Ui {
class ScrollDialog : public Ui_ScrollDialog {};
}  // namespace Ui

class ScrollDialog : public QDialog, public Ui::ScrollDialog {
    Q_OBJECT

public:
    explicit ScrollDialog(QWidget *parent);
};
