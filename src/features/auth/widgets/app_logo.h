#pragma once

#include <QPixmap>
#include <QWidget>

// The application logo, clipped to a circle on white. Its object name is the shared-element tag
// "app_logo": the splash screen's logo flies onto the widget that carries it (see LogoFlight).
class AppLogo : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTag = QStringLiteral("app_logo");

    // `diameter` of the picture; `ring` extra white margin around it (a white circle behind).
    explicit AppLogo(int diameter, int ring = 0, QWidget *parent = nullptr);

    int diameter() const { return m_diameter; }
    // The picture's own circle, in this widget's coordinates.
    QRect pictureRect() const;

    // The logo drawn in a circle of `diameter` device-independent pixels, cached per size.
    static QPixmap circularPixmap(int diameter, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    int m_ring;
};
