/*
 * Asks the style for the three metrics it changes, then compares a sample of the others with a new
 * instance of the application's own style.
 */
#include "ui/MainStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QStyleFactory>

TEST(MainStyle, ButtonsDoNotShiftAndScrollBarsAreSixteenWide)
{
    MainStyle style;
    EXPECT_STREQ(style.metaObject()->className(), "MainStyle");
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ButtonShiftHorizontal), 0);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ButtonShiftVertical), 0);
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ScrollBarExtent), 16);
    // Every other metric is the default style's.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    // The factory returns null for a name it does not know, and the loop dereferences the result.
    ASSERT_NE(plain, nullptr);
    for (QStyle::PixelMetric metric : {QStyle::PM_ButtonMargin, QStyle::PM_DefaultFrameWidth, QStyle::PM_SmallIconSize})
        EXPECT_EQ(style.pixelMetric(metric), plain->pixelMetric(metric)) << metric;
}
