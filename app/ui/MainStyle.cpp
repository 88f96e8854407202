/*
 * Answers three metrics itself and passes every other one, with its option and widget, to the base
 * style.
 */
#include "ui/MainStyle.h"

int MainStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 0;
    case PM_ScrollBarExtent:
        return 16;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}
