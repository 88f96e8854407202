// The confirmation dialog's form: sizes, texts, layout, style sheet and the two buttons' results.
#include "ui/ScrollDialog.h"

#include <gtest/gtest.h>

#include <QSpacerItem>
#include <QTest>
#include <QTimer>

// Reads the finished form back through its public widget members, so a changed size, name, margin
// or order in setupUi fails here.
TEST(ScrollDialog, FormFollowsItsTable)
{
    QWidget parent;
    ScrollDialog dialog(&parent);
    EXPECT_EQ(dialog.parentWidget(), &parent);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("ScrollDialog"));
    EXPECT_EQ(dialog.size(), QSize(400, 200));
    EXPECT_EQ(dialog.minimumSize(), QSize(258, 90));
    EXPECT_EQ(dialog.maximumSize(), QSize(1000, 1000));
    // windowType() keeps only the type bits of the flags, so the close button hint needs its own
    // check.
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Confirmation"));

    ASSERT_EQ(dialog.layout(), dialog.layoutConfirmation);
    EXPECT_EQ(dialog.layoutConfirmation->objectName(), QStringLiteral("layoutConfirmation"));
    EXPECT_EQ(dialog.layoutConfirmation->spacing(), 8);
    EXPECT_EQ(dialog.layoutConfirmation->contentsMargins(), QMargins(8, 8, 8, 8));
    // Asserted rather than expected: itemAt() returns null past the last item, and the next lines
    // dereference its result.
    ASSERT_EQ(dialog.layoutConfirmation->count(), 2);
    EXPECT_EQ(dialog.layoutConfirmation->itemAt(0)->widget(), dialog.textEdit);
    EXPECT_EQ(dialog.layoutConfirmation->itemAt(1)->layout(), dialog.horizontalLayout);

    EXPECT_EQ(dialog.textEdit->objectName(), QStringLiteral("textEdit"));
    EXPECT_TRUE(dialog.textEdit->isReadOnly());
    EXPECT_EQ(dialog.textEdit->styleSheet(), QStringLiteral("background-color: rgb(210, 210, 210);"));

    // spacer, Continue, spacer, Cancel, spacer
    QHBoxLayout *row = dialog.horizontalLayout;
    EXPECT_EQ(row->objectName(), QStringLiteral("horizontalLayout"));
    ASSERT_EQ(row->count(), 5);
    for (int i : {0, 2, 4}) {
        // spacerItem() gives null for an item that holds a widget or a layout, so the assertion
        // must precede the reads. A failure prints the index.
        QSpacerItem *spacer = row->itemAt(i)->spacerItem();
        ASSERT_NE(spacer, nullptr) << i;
        EXPECT_EQ(spacer->sizeHint(), QSize(40, 20));
        EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    }
    EXPECT_EQ(row->itemAt(1)->widget(), dialog.btnOk);
    EXPECT_EQ(row->itemAt(3)->widget(), dialog.btnNo);
    EXPECT_EQ(dialog.btnOk->objectName(), QStringLiteral("btnOk"));
    EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("Continue"));
    EXPECT_EQ(dialog.btnNo->objectName(), QStringLiteral("btnNo"));
    EXPECT_EQ(dialog.btnNo->text(), QStringLiteral("Cancel"));
}

// Runs the dialog modally once for each way of finishing it and compares what exec() returns.
TEST(ScrollDialog, ContinueAcceptsAndCancelEscapeOrCloseReject)
{
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // act.
    const struct {
        const char *name;
        void (*act)(ScrollDialog &);
        int result;
    } cases[] = {
        {"Continue", [](ScrollDialog &d) { d.btnOk->click(); }, QDialog::Accepted},
        {"Cancel", [](ScrollDialog &d) { d.btnNo->click(); }, QDialog::Rejected},
        {"Escape", [](ScrollDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
        {"close button", [](ScrollDialog &d) { d.close(); }, QDialog::Rejected},
    };
    for (const auto &c : cases) {
        // A new dialog for each case keeps a result from carrying over to the next.
        ScrollDialog dialog(nullptr);
        // exec() blocks, so the action is queued beforehand. The zero timer fires only when an
        // event loop runs, here the one exec() starts, so the action meets an open dialog.
        QTimer::singleShot(0, &dialog, [&] { c.act(dialog); });
        EXPECT_EQ(dialog.exec(), c.result) << c.name;
    }
}
