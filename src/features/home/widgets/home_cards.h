#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QVariantAnimation;

// A picture drawn to cover its whole rectangle, cropped at the edges. It is decoded off the
// window's thread at the size it is shown and shared through Thumbnails, so every page showing it
// holds the same copy; the rectangle is plain until the picture is ready.
class CoverImage : public QWidget {
    Q_OBJECT
public:
    explicit CoverImage(const QString &resource, QWidget *parent = nullptr);
    // The picture can be read (its decoding may still be on its way).
    bool hasImage() const { return m_natural.isValid(); }
    // What the rectangle shows until the picture is ready (the theme's divider unless set): a band
    // with white text on it needs a ground that text reads on.
    void setPlaceholderColour(const QColor &colour) { m_placeholder = colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_resource;
    QSize m_natural;
    QColor m_placeholder;
};

// The banner at the top of the home page: 700 high in the wide layout, 250 otherwise.
class HomeTopBanner : public CoverImage {
    Q_OBJECT
public:
    static constexpr int kWideHeight = 700;
    static constexpr int kNarrowHeight = 250;
    explicit HomeTopBanner(QWidget *parent = nullptr);
    void setWide(bool wide);
};

// The "اختر القسم" pill: primary with white text, turning amber with dark text under the pointer
// (200 ms).
class SectionPill : public QWidget {
    Q_OBJECT
public:
    explicit SectionPill(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {100, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void animateTo(qreal target);
    qreal m_progress = 0;
    QVariantAnimation *m_animation = nullptr;
};

// One of the four main sections: the picture beside the title, the subtitle (three lines at
// most) and the pill. 460 wide in the wide layout, the full width otherwise.
class CategoryCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 460;
    static constexpr int kMinHeight = 220;
    CategoryCard(const QString &title, const QString &subtitle, const QString &image,
                 QWidget *parent = nullptr);
    QString title() const { return m_title; }
    bool hasPicture() const { return m_hasPicture; }
    // Starts decoding a card's picture off the window's thread (the page does while its
    // placeholders show), so that building the card later costs no decoding.
    static void prefetchPicture(const QString &image, qreal devicePixelRatio);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    bool m_hasPicture = false;
};

// A feature of the platform: icon, title and text, 300 wide in the wide layout.
class FeatureCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 300;
    static constexpr int kMinHeight = 240;
    FeatureCard(const QString &icon, const QString &title, const QString &text, QWidget *parent = nullptr);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
};

// The outline of a category card with grey blocks under a moving sheen, while the page loads.
class ShimmerCategoryCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 190;
    explicit ShimmerCategoryCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The contact block: title, a line of help and the platform's phone number in an amber pill, on
// the contact background picture.
class ContactInfoSection : public CoverImage {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("معلومات الاتصال");
    static inline const QString kLine =
        QStringLiteral("في حال الحاجة لمساعدة مباشرة، يرجى الاتصال على الرقم التالي");
    explicit ContactInfoSection(QWidget *parent = nullptr);
    static QString phoneNumber();
};
