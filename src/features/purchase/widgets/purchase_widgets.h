#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

// The blue banner of the purchase page: a tinted photograph, the payment picture, a title and a line.
// A boxed warning in the column about the remembered requests (one that could not be kept, or
// earlier ones that could not be read); plain text, selectable so an id or a path can be copied.
QLabel *storeNotice(const QString &text, QWidget *parent);

class PurchaseBanner : public QWidget {
    Q_OBJECT
public:
    PurchaseBanner(const QString &title, const QString &text, QWidget *parent = nullptr);
    void setCompact(bool compact);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    bool m_compact = true;
};

// A plain card of the theme (surface, thin border, rounded corners) that holds other widgets.
class SurfaceCard : public QWidget {
    Q_OBJECT
public:
    explicit SurfaceCard(int radius = 20, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_radius;
};

// A softly tinted box (a summary, a support line, the time left): the field fill of the theme.
class TintedBox : public QWidget {
    Q_OBJECT
public:
    explicit TintedBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One way of getting a card: its picture above its label; filled with the brand colour and white
// text while chosen, the surface colour with text in the brand colour otherwise.
class WayCard : public QWidget {
    Q_OBJECT
public:
    WayCard(const QString &label, const QString &icon, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_icon;
    bool m_chosen = false;
};

// An icon drawn inside a round, faintly tinted disc (the upload symbol, a state's symbol).
class IconDisc : public QWidget {
    Q_OBJECT
public:
    IconDisc(const QString &icon, int diameter, QWidget *parent = nullptr);
    // The icon's colour; the theme's brand text colour when invalid.
    void setIcon(const QString &icon, const QColor &colour = QColor());

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QColor m_colour;
};
