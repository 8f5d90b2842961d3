#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// A shared-element flight: a picture drawn above the whole window that moves and resizes from
// where it was on the page that left to where the same element sits on the page that came in.
// The target is hidden while the picture flies and shown again when it lands.
class LogoFlight : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 300;

    // Starts a flight over `window` from `from` (window coordinates) to the widget named `tag`
    // inside `destination`. Returns null (and does nothing) when the destination has no such
    // widget. The flight deletes itself when it lands or when the target goes away.
    static LogoFlight *start(QWidget *window, const QPixmap &picture, const QRect &from, QWidget *destination,
                             const QString &tag);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LogoFlight(QWidget *window, const QPixmap &picture, const QRect &from, QWidget *target);
    QRect targetRect() const;
    void step(qreal t);
    void land();

    QPixmap m_picture;
    QRect m_from;
    QPointer<QWidget> m_target;
    QPointer<QGraphicsOpacityEffect> m_hider;
    QVariantAnimation *m_animation = nullptr;
};
