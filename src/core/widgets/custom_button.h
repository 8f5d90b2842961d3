#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include <functional>
#include <optional>

class QVariantAnimation;

// The large action button: filled (raised, in the colour) or outlined (a border in the colour).
// While loading it shows only a spinning ring and withholds its action; without an action it is
// disabled too. 56 high and the full available width unless told otherwise.
class CustomButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CustomButton(const QString &text, std::function<void()> action = {}, QWidget *parent = nullptr);

    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

    void setOutlined(bool outlined);
    bool isOutlined() const { return m_outlined; }

    // The fill (or border) colour; the theme's primary blue when unset.
    void setColour(std::optional<QColor> colour);
    QColor colour() const;

    // A fixed width; unset (std::nullopt) takes the full available width.
    void setButtonWidth(std::optional<int> width);
    void setButtonHeight(int height);
    void setCornerRadius(qreal radius);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateState();
    void paintRing(QPainter &painter, const QRectF &area);

    std::function<void()> m_action;
    std::optional<QColor> m_colour;
    std::optional<int> m_width;
    int m_height = 56;
    qreal m_radius = 16;
    bool m_loading = false;
    // Where Qt put the focus when the busy button gave it up; it comes back when the work ends.
    QPointer<QWidget> m_focusHeldBy;
    bool m_heldFocus = false;
    bool m_outlined = false;
    bool m_hovered = false;
    QVariantAnimation *m_spinner = nullptr;
    qreal m_spinAngle = 0;
};
