#pragma once

#include <QAbstractButton>

#include <functional>

// One statistic tile: an icon in a grey circle, an optional badge, the value in large bold type and
// the title under it; both shrink to fit the tile. With an action the whole tile is a button (Tab,
// Enter, Space); without one it is read, not focused. Its accessible name is the title and value.
class StatCard : public QAbstractButton {
    Q_OBJECT
public:
    static inline const QString kWithdrawBadge = QStringLiteral("سحب");

    StatCard(const QString &title, const QString &value, const QString &icon, const QString &badge = {},
             std::function<void()> action = {}, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString value() const { return text(); }
    void setValue(const QString &value);
    QString badge() const { return m_badge; }
    bool hasAction() const { return bool(m_action); }

    // The value's and the title's pixel sizes after shrinking to the tile's width.
    int valuePixelSize() const;
    int titlePixelSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void updateAccessibleName();
    int fittedSize(const QString &text, int pixelSize, int weight, int width) const;
    int innerWidth() const;

    QString m_title;
    QString m_icon;
    QString m_badge;
    std::function<void()> m_action;
    bool m_hovered = false;
};
