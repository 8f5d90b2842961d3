#pragma once

#include "core/services/settings_service.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <QCoroTask>

class QBoxLayout;
class QVariantAnimation;

// One icon of the footer's row: a service's mark in its own colour that grows to 1.3 times and
// fades a little under the pointer (200 ms). Opens `address` when clicked.
class FooterIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal kHoverScale = 1.3;
    static constexpr int kHoverMs = 200;
    static constexpr int kIconSize = 26;
    static constexpr int kSize = 44;

    FooterIconButton(const QString &key, const QString &icon, const QColor &colour, const QString &name,
                     const QString &address, QWidget *parent = nullptr);

    const QString &key() const { return m_key; }
    const QString &address() const { return m_address; }
    qreal hoverScale() const { return m_scale; }

    QSize sizeHint() const override { return {m_side, m_side}; }
    // The button's side (kSize by default); the mark keeps its proportion to it.
    void setSide(int side);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void growTo(qreal scale);

    QString m_key;
    QString m_icon;
    QColor m_colour;
    QString m_address;
    qreal m_scale = 1.0;
    int m_side = kSize;
    QVariantAnimation *m_animation = nullptr;
};

// The band at the bottom of the long pages: the brand name with the rights notice, the row of
// social and contact icons from the site settings, and the link to the terms page. One row from
// 700 wide, a centred column below that. Starts without icons and fills them in when the
// settings arrive (at once when they are already cached).
class CustomFooter : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 700;
    // The footer's band, behind its texts and icons.
    static QColor bandColour();
    // The brand's name in its two colours, as rich text.
    static QString brandText();
    bool isNarrowAt(int footerWidth) const;
    static inline const QString kTermsText = QStringLiteral("شروط الاستخدام & الخصوصية");

    explicit CustomFooter(QWidget *parent = nullptr);

    bool isNarrow() const { return m_narrow; }
    // The keys of the icons shown, in order ("youtube", "facebook", ...).
    QStringList iconKeys() const;
    QList<FooterIconButton *> iconButtons() const;
    const SiteSettings &settings() const { return m_settings; }
    bool hasSettings() const { return m_hasSettings; }

    // The address each icon opens: the setting itself, or "mailto:"/"tel:" and the setting when it
    // is a plain e-mail address or phone number; empty when the icon is to be left out.
    static QString addressFor(const QString &key, const QString &value);

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void settingsApplied();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // How closely the row is set: wider windows keep the roomy row; between 700 and 900 the
    // row tightens so that the icons still fit on one line.
    struct Density {
        int margin;  // at both ends of the row
        int spacing; // between the three blocks
        int side;    // of an icon button
        int gap;     // between icon buttons
        bool termsOnTwoLines;
    };
    static const Density kDensities[];
    QCoro::Task<> loadSettings();
    void rebuild();
    void collectAddresses();
    QWidget *buildBrand(bool narrow);
    QWidget *buildIcons(const Density &density);
    QWidget *buildTermsLink(bool twoLines = false);
    int densityFor(int width) const; // index into kDensities
    int iconsPerLine(int width, const Density &density) const;
    int shownIconCount() const { return int(m_addresses.size()); }

    SiteSettings m_settings;
    QList<std::pair<int, QString>> m_addresses; // service index and address of each shown icon, in order
    bool m_hasSettings = false;
    bool m_narrow = false;
    int m_iconsPerLine = 1;
    int m_density = 0; // index into kDensities
    // The brand's and the terms link's widths in the row, with the link on one line and on two.
    int m_sidesWidth = 0;
    int m_sidesWidthTwoLines = 0;
    QWidget *m_content = nullptr;
};
