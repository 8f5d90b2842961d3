#pragma once

#include <QProxyStyle>

// The application's style: Fusion, less the dotted focus frame it draws inside push-button labels,
// check boxes and item views. Every control shows the focus with the theme's own ring (the style
// sheet's focus border or FocusIndicator), so a second, faint indicator only adds noise.
class AppProxyStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit AppProxyStyle(QStyle *base);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};
