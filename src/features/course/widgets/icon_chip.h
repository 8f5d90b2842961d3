#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// A symbol, optionally on a filled circle or followed by a short text, drawn for a
// HoverScaleHandler to wrap (the handler is the button; this is only its face).
class IconChip : public QWidget {
public:
    IconChip(const QString &icon, const QString &text, int iconSize, QWidget *parent = nullptr);

    void setColours(const QColor &foreground, std::optional<QColor> circle = std::nullopt);
    void setFont(const QFont &font);
    void setText(const QString &text);
    void setIcon(const QString &icon);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_text;
    int m_iconSize;
    QColor m_foreground = Qt::white;
    std::optional<QColor> m_circle;
    QFont m_font;
};
