#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// One row of the dashboard sidebar: an icon and, when labels show, the label. The active row is
// filled in the brand colour with a white label; the sign-out row has a red label. Colour changes
// fade over 200 ms. The row is a button: Tab reaches it, Enter and Space press it, and its
// accessible name is the label even when only the icon shows (the label is then its tooltip).
class SidebarTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;
    static constexpr int kHeight = 48;
    static constexpr int kIconSize = 22;

    SidebarTile(const QString &icon, const QString &label, bool isLogout = false, QWidget *parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setLabelShown(bool shown);
    bool isLabelShown() const { return m_labelShown; }
    bool isLogout() const { return m_logout; }
    QString iconPath() const { return m_icon; }

    // The colours the row shows when its fade has ended (tests read what a user sees).
    QColor labelColour() const;
    QColor fillColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor labelColourAt(qreal activeness) const;
    QColor fillColourAt(qreal activeness) const;

    QString m_icon;
    bool m_logout = false;
    bool m_active = false;
    bool m_labelShown = true;
    bool m_hovered = false;
    qreal m_activeness = 0; // 0 inactive .. 1 active, animated
    QVariantAnimation *m_fade = nullptr;
};
