// The window's side of the pop-up voice lists: filling, placing, opening and closing them, and the
// choices made in them.
#include "ui/MainWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include "song/ConvertContext.h"
#include "ui/AfterNameListWidget.h"
#include "ui/RowLook.h"

namespace {

// These texts are matched exactly against the clicked entry of list 1, so they must stay equal to
// the names the convert context puts there. The mark comes before the entry of the kind the
// channel does not play itself: a normal channel shows "* Other Drum Kits".
const QString OtherNormalVoices = QStringLiteral("Other Normal Voices");
const QString OtherDrumKits = QStringLiteral("Other Drum Kits");
const QString OtherMark = QStringLiteral("* ");

// The names in their order, the current text's item current.
void fillList(AfterNameListWidget *list, const QStringList &names, const QString &current)
{
    // The child's opener is one of the items about to go.
    if (AfterNameListWidget *child = list->childListWidget())
        child->setOpenerItem(nullptr);
    list->clear();
    list->addItems(names);
    // A name that is not in the list gives -1 and no row is chosen here; of equal names the first
    // one is taken.
    if (const int found = int(names.indexOf(current)); found >= 0)
        list->setCurrentRow(found);
}

// Once the list is shown at its size: the current item scrolled just into view. Scrolled any
// earlier, the list would measure against the size it had when it was last shown.
void scrollToCurrent(AfterNameListWidget *list)
{
    if (QListWidgetItem *item = list->currentItem())
        list->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

// Up to 20 rows of the list's first-row height.
int listHeight(const AfterNameListWidget *list)
{
    // With rows of 18 pixels, 12 names give 12 * 18 + 4 = 220 and 30 names give 20 * 18 + 4 = 364,
    // the rest being scrolled. The list must already be filled, since both the row height and the
    // count are read from it.
    return list->sizeHintForRow(0) * std::min(list->count(), 20) + 4;
}

}  // namespace

void MainWindow::createAfterNameLists()
{
    afterNameListFilter = new AfterNameListWidgetFilter(this);
    afterNameList1 = new AfterNameListWidget(this);
    afterNameList1->setPalette(afterListPalette());
    connect(afterNameList1, &QListWidget::itemClicked, this, &MainWindow::clickAfterNameList1);
    connect(afterNameList1, &AfterNameListWidget::closed, this, &MainWindow::afterNameListClosed);
    afterNameListFilter->addWidget(afterNameList1);
    afterNameList2 = new AfterNameListWidget(this);
    afterNameList2->setPalette(afterListPalette());
    connect(afterNameList2, &QListWidget::itemClicked, this, &MainWindow::clickAfterNameList2);
    connect(afterNameList2, &AfterNameListWidget::itemSelected, this, &MainWindow::openAfterNameList3);
    connect(afterNameList2, &AfterNameListWidget::closed, this, &MainWindow::afterNameListClosed);
    afterNameListFilter->addWidget(afterNameList2);
    afterNameList3 = new AfterNameListWidget(this);
    afterNameList3->setPalette(afterListPalette());
    // List 3's closed signal is left unconnected on purpose: list 2 stays open when list 3 closes,
    // so the channel and its highlight must remain.
    connect(afterNameList3, &QListWidget::itemClicked, this, &MainWindow::clickAfterNameList3);
    afterNameList3->setParentList(afterNameList2);
    afterNameListFilter->addWidget(afterNameList3);
}

// Sideways and at the top the rectangle slides back to the screen's edge. At the bottom it jumps
// instead, to end at bottomAbove, so that it does not cover what it was opened from. On a screen
// ending at 1079, a list of height 220 with its top at 1019 would end at 1238; with bottomAbove
// 1000 it spans 781 to 1000.
QRect MainWindow::placeOnScreen(QRect rect, int bottomAbove) const
{
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect s = shown->geometry();
    if (rect.left() < s.left())
        rect.moveLeft(s.left());
    if (rect.right() > s.right())
        rect.moveRight(s.right());
    if (rect.top() < s.top())
        rect.moveTop(s.top());
    if (rect.bottom() > s.bottom())
        rect.moveBottom(bottomAbove);
    return rect;
}

// Below the channel's voice field, covering its bottom pixel row.
QRect MainWindow::fieldListRect(int ch, const AfterNameListWidget *list) const
{
    const QWidget *field = channelRows[std::size_t(ch)].cboAfter;
    const QPoint g = field->mapToGlobal(QPoint(0, 0));
    return placeOnScreen(QRect(g.x(), g.y() + field->height() - 1, field->width(), listHeight(list)), g.y());
}

// List 1 or 2, filled, opened at the channel's field with the focus; the row stays highlighted.
void MainWindow::popUpFieldList(AfterNameListWidget *list, int ch, bool arrows)
{
    // The height depends on the rows, so callers fill the list before coming here.
    const QRect rect = fieldListRect(ch, list);
    list->setOpenerItem(nullptr);
    list->setArrowVisible(arrows);
    list->setGeometry(rect);
    list->show();
    list->setFocus();
    fitListItemFonts(list);
    scrollToCurrent(list);
    // Set last, because callers have just closed the lists, and the closed signal of list 1 or 2
    // clears the popup channel.
    setPopupCh(ch);
}

void MainWindow::closeAllAfterNameList()
{
    afterNameList1->close();
    afterNameList2->close();
    afterNameList3->close();
}

void MainWindow::afterNameListClosed()
{
    clearPopupCh(popupCh);
}

void MainWindow::showAfterNameList1(int ch)
{
    if (!isChannel(ch))
        return;
    // Closed before the names are fetched, so a failing query leaves no list open. A channel out
    // of range returns earlier and leaves open lists alone.
    closeAllAfterNameList();
    QString current;
    if (convertContext->getAfterName(ch, current) < 0)
        return;
    QStringList names;
    if (convertContext->getRecommendedAfterNames(ch, names) < 0)
        return;
    fillList(afterNameList1, names, current);
    popUpFieldList(afterNameList1, ch, false);
}

// Type 0 asks for the normal categories and 1 for the drum kits. If the channel has no more than a
// single voice to offer, type is not used and the list holds voice names instead of categories,
// without arrows.
void MainWindow::showAfterNameList2(int ch, int type)
{
    if (!isChannel(ch))
        return;
    closeAllAfterNameList();
    const bool categories = hasSeveralAfterNames(ch);
    QString current;
    QStringList names;
    if (categories) {
        if (convertContext->getAfterCategory(ch, current) < 0)
            return;
        if (convertContext->getAfterCategories(ch, names, type) < 0)
            return;
    } else {
        if (convertContext->getAfterName(ch, current) < 0)
            return;
        if (convertContext->getAfterNames(ch, names) < 0)
            return;
    }
    fillList(afterNameList2, names, current);
    popUpFieldList(afterNameList2, ch, categories);
}

void MainWindow::showAfterNameList3(int ch)
{
    QListWidgetItem *category = afterNameList2->currentItem();
    if (!isChannel(ch) || !category)
        return;
    // Choosing the category that is already open closes it again; another category goes on and
    // replaces the contents. The visibility test matters because a closed list may still hold its
    // last opener.
    if (afterNameList3->isVisible() && afterNameList3->opener() == category) {
        afterNameList3->close();
        return;
    }
    afterNameList3->close();
    QString current;
    if (convertContext->getAfterName(ch, current) < 0)
        return;
    QStringList names;
    if (convertContext->getAfterNamesOfCategory(ch, category->text(), names) < 0)
        return;
    fillList(afterNameList3, names, current);

    // Beside list 2, from the middle of the field, just below the category.
    const QWidget *field = channelRows[std::size_t(ch)].cboAfter;
    const QRect a(field->mapToGlobal(QPoint(0, 0)), field->size());
    const QRect item = afterNameList2->visualItemRect(category);
    const QRect b(afterNameList2->viewport()->mapToGlobal(item.topLeft()), item.size());
    // A field from 100 to 299 puts the left edge at (100 + 299) / 2 = 199. Without room below, the
    // list ends one pixel above the category, which stays readable either way.
    const QRect rect = placeOnScreen(
        QRect((a.left() + a.right()) / 2, b.bottom() + 1, a.width(), listHeight(afterNameList3)), b.top() - 1);

    afterNameList3->setOpenerItem(category);
    afterNameList3->setArrowVisible(false);
    afterNameList3->setGeometry(rect);
    afterNameList3->show();
    // The focus goes to list 2, so the arrow keys keep moving through the categories while list 3
    // is open.
    afterNameList2->setFocus();
    fitListItemFonts(afterNameList3);
    scrollToCurrent(afterNameList3);
}

void MainWindow::clickAfterNameList1(QListWidgetItem *pItem)
{
    if (!afterNameList1->isVisible() || !pItem)
        return;
    const QString text = pItem->text();
    // popupCh is passed by value: showAfterNameList2 closes list 1, which clears the member, while
    // its own copy still names the channel.
    if (text == OtherNormalVoices || text == OtherMark + OtherNormalVoices)
        showAfterNameList2(popupCh, 0);
    else if (text == OtherDrumKits || text == OtherMark + OtherDrumKits)
        showAfterNameList2(popupCh, 1);
    else
        setAfterNameList(popupCh, text);
}

void MainWindow::clickAfterNameList2(QListWidgetItem *pItem)
{
    if (!afterNameList2->isVisible() || !pItem)
        return;
    // The same test as in showAfterNameList2 decides whether the items are categories or voices;
    // the two must agree, or a category name would be set as a voice.
    if (hasSeveralAfterNames(popupCh))
        showAfterNameList3(popupCh);
    else
        setAfterNameList(popupCh, pItem->text());
}

void MainWindow::clickAfterNameList3(QListWidgetItem *pItem)
{
    if (!afterNameList3->isVisible() || !pItem)
        return;
    setAfterNameList(popupCh, pItem->text());
}

void MainWindow::openAfterNameList3(QListWidgetItem *pItem)
{
    if (!afterNameList2->isVisible())
        return;
    // No selected item means no category to show, so list 3 closes. When list 2 holds plain
    // voices, a selection opens nothing.
    if (!pItem)
        afterNameList3->close();
    else if (hasSeveralAfterNames(popupCh))
        showAfterNameList3(popupCh);
}
