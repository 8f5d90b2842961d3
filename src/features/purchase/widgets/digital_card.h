#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <optional>

// The round copy button drawn on the card's dark blue.
class CardCopyButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CardCopyButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The issued course card: a dark blue card with the platform's logo in white, a "VIP" badge, and
// the card code in large, widely spaced type (shrunk to fit when long) with a copy button.
// 600 by 280 when wide, as wide as its column and 220 high when narrow.
class DigitalCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 600;
    static constexpr int kWideHeight = 280;
    static constexpr int kNarrowHeight = 220;

    static inline const QString kBadge = QStringLiteral("بطاقة VIP");
    static inline const QString kPinLabel = QStringLiteral("الكود السري (PIN)");
    static inline const QString kLoadingCode = QStringLiteral("جاري تحميل الكود...");
    static inline const QString kCopy = QStringLiteral("نسخ الكود");

    explicit DigitalCard(QWidget *parent = nullptr);

    void setCode(const std::optional<QString> &code);
    // The text shown in the code box: the code, or the loading text without one.
    QString shownCode() const;
    void setWide(bool wide);
    bool isWide() const { return m_wide; }
    QAbstractButton *copyButton() const { return m_copy; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect codeBox() const;
    void placeCopyButton();

    std::optional<QString> m_code;
    bool m_wide = true;
    CardCopyButton *m_copy = nullptr;
};
