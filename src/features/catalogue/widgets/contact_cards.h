#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

// The contact page's banner: a photograph under the brand colour at 85 %, a support icon, the
// title and a line of text in white, centred.
class ContactBanner : public QWidget {
    Q_OBJECT
public:
    ContactBanner(const QString &title, const QString &text, QWidget *parent = nullptr);
    void setCompact(bool compact);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    bool m_compact = false;
};

// One line of contact data: an icon in a faint accent circle, a small label over the value.
class ContactInfoCard : public QWidget {
    Q_OBJECT
public:
    ContactInfoCard(const QString &icon, const QString &label, const QString &value,
                    QWidget *parent = nullptr);
    QString value() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_value = nullptr;
};

// A social service's card (140 by 120): its brand icon in its colour inside a faint circle of
// that colour, and its name in that colour.
class SocialCard : public QWidget {
    Q_OBJECT
public:
    SocialCard(const QString &label, const QString &icon, const QColor &brand, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor brandOnSurface() const;
    QString m_label;
    QString m_icon;
    QColor m_brand;
};

// The white card the contact form stands on (border 2, corners 24).
class ContactFormCard : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};
