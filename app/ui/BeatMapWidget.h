// The beat-resolution chooser: a title-less window of 15 note buttons (five note values as
// columns, triplet / plain / dotted as rows) that the main window shows below btnNoteSelect.
// Moving the mouse or the arrow keys highlights a button; a press chooses it at once. It ends
// with done(index), or -1 on Escape, on losing the focus or on Return without a highlight, and
// finished() carries the result. Its index is one into beatResolutionTable (convert/ConvertView.h).
#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>

#include "convert/ConvertView.h"
#include "ui/SmallWidgets.h"

class Ui_BeatMapWidget {
public:
    SimpleLabel *lblBackground;
    IconPushButton *btnNote1, *btnNote2, *btnNote3, *btnNote4, *btnNote5, *btnNote6, *btnNote7,
        *btnNote8, *btnNote9, *btnNote10, *btnNote11, *btnNote12, *btnNote13, *btnNote14,
        *btnNote15;

    void setupUi(QWidget *BeatMapWidget);
};

namespace Ui {
class BeatMapWidget : public Ui_BeatMapWidget {};
}  // namespace Ui

class BeatMapWidget : public QDialog, public Ui::BeatMapWidget {
    Q_OBJECT
public:
    explicit BeatMapWidget(QWidget *parent = nullptr);

    // The picture of button i (0 to 14) without and with highlight.
    static QIcon offIcon(int i);
    static QIcon onIcon(int i);

    const QList<IconPushButton *> &noteButtons() const { return buttons; }
    // The highlighted button, -1 for none.
    int currentIndex() const { return index; }

public slots:
    void setIndex(int index);
    void resetIndex(int index);
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<IconPushButton *> buttons;
    int index = -1;
};
