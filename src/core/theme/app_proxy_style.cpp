/*
 * Passes every primitive to the base style except the focus rectangle, which it leaves undrawn;
 * QProxyStyle owns the base.
 */
#include "core/theme/app_proxy_style.h"

AppProxyStyle::AppProxyStyle(QStyle *base)
    : QProxyStyle(base) {}

void AppProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const {
    if (element == PE_FrameFocusRect) return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
