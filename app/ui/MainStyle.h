// The program's style: the platform's default style, except that a pressed button does not shift
// its contents and scroll bars are 16 pixels wide. main installs it on the application.
#pragma once

#include <QProxyStyle>

class MainStyle : public QProxyStyle {
    Q_OBJECT

public:
    MainStyle() = default;

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};
