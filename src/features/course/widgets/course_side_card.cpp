/*
 * Shows progress or a price above one main button, depending on whether the course is purchased.
 * setCourse() sets m_priceKnown and setPurchased() sets m_purchased; each then works out from both
 * flags whether the button is enabled, so they can be called in either order. setPurchased() also
 * picks the upper page and the button's text, style and symbol, while setProgress() fills the
 * progress page even when it isn't showing. SymbolButton, further down, paints its own label so
 * that text and symbol stay together.
 */
#include "features/course/widgets/course_side_card.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/reading_start.h"
#include "features/course/widgets/teacher_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

CourseSideCard::CourseSideCard(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CourseSideCard"));
    AppStyle::setVariant(this, "sideCard");
    // A QWidget subclass doesn't paint a style sheet's background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    // The pages are known by the order they are added in: progress is 0 and price is 1.
    // setPurchased() relies on those numbers.
    m_top = new QStackedWidget(this);
    auto *progress = new QWidget(m_top);
    auto *progressColumn = new QVBoxLayout(progress);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(10);
    auto *progressLine = new QHBoxLayout;
    m_percent = new QLabel(progress);
    m_percent->setObjectName(QStringLiteral("ProgressPercent"));
    AppStyle::setTone(m_percent, AppStyle::Tone::Main);
    AppStyle::setFont(m_percent, AppTypography::styled(AppTypography::Style::h6, 16, 700));
    progressLine->addWidget(m_percent);
    progressLine->addStretch(1);
    m_count = new QLabel(progress);
    m_count->setObjectName(QStringLiteral("ProgressCount"));
    AppStyle::setTone(m_count, AppStyle::Tone::Secondary);
    AppStyle::setFont(m_count, AppTypography::styled(AppTypography::Style::bodyMedium, 14, 500));
    progressLine->addWidget(m_count);
    progressColumn->addLayout(progressLine);
    m_bar = new QProgressBar(progress);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    // Thousandths rather than percent, so the bar can move in steps of 0.1 %.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    AppStyle::setVariant(m_bar, "progress");
    progressColumn->addWidget(m_bar);
    m_top->addWidget(progress);

    auto *price = new QWidget(m_top);
    auto *priceLine = new QHBoxLayout(price);
    priceLine->setContentsMargins(0, 0, 0, 0);
    priceLine->setSpacing(6);
    m_price = new QLabel(kFree, price);
    m_price->setTextFormat(Qt::PlainText);
    m_price->setObjectName(QStringLiteral("CoursePrice"));
    AppStyle::setTone(m_price, AppStyle::Tone::Primary);
    AppStyle::setFont(m_price, AppTypography::styled(AppTypography::Style::h2, 34, 800));
    // Bottom alignment sets the small currency word level with the foot of the large price, not
    // halfway up it.
    priceLine->addWidget(m_price, 0, Qt::AlignBottom);
    m_currency = new QLabel(kCurrency, price);
    AppStyle::setTone(m_currency, AppStyle::Tone::Secondary);
    AppStyle::setFont(m_currency, AppTypography::styled(AppTypography::Style::bodyLarge, 16, 600));
    priceLine->addWidget(m_currency, 0, Qt::AlignBottom);
    priceLine->addStretch(1);
    m_top->addWidget(price);
    column->addWidget(m_top);

    m_main = new SymbolButton(this);
    m_main->setObjectName(QStringLiteral("CourseMainButton"));
    AppStyle::setFont(m_main, AppTypography::button());
    m_main->setCursor(Qt::PointingHandCursor);
    m_main->setMinimumHeight(52);
    m_main->setAutoDefault(true);
    column->addWidget(m_main);
    // The flag is read at the moment of the click, so this one connection serves both roles and
    // needs no rewiring after a purchase.
    connect(m_main, &QPushButton::clicked, this, [this] {
        if (m_purchased)
            Q_EMIT learnPressed();
        else
            Q_EMIT subscribePressed();
    });

    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAttribute(Qt::WA_StyledBackground);
    AppStyle::setVariant(divider, "divider");
    column->addWidget(divider);

    auto *by = new HeadingLabel(kCourseBy, 3, this);
    AppStyle::setTone(by, AppStyle::Tone::Main);
    AppStyle::setFont(by, AppTypography::styled(AppTypography::Style::h6, 16, 700));
    column->addWidget(by);
    auto *teacherRow = new QHBoxLayout;
    teacherRow->setSpacing(10);
    m_avatar = new TeacherAvatar(40, this);
    teacherRow->addWidget(m_avatar);
    m_teacher = new QLabel(kUnknownTeacher, this);
    m_teacher->setTextFormat(Qt::PlainText);
    m_teacher->setObjectName(QStringLiteral("SideTeacher"));
    AppStyle::setTone(m_teacher, AppStyle::Tone::Main);
    AppStyle::setFont(m_teacher, AppTypography::styled(AppTypography::Style::bodyLarge, 15, 600));
    alignToReadingStart(m_teacher);
    teacherRow->addWidget(m_teacher, 1);
    column->addLayout(teacherRow);

    auto *platformRow = new QHBoxLayout;
    platformRow->setSpacing(8);
    auto *platformIcon = new QLabel(this);
    platformIcon->setFixedSize(20, 20);
    platformRow->addWidget(platformIcon);
    auto *platform = new QLabel(kPlatform, this);
    AppStyle::setTone(platform, AppStyle::Tone::Secondary);
    AppStyle::setFont(platform, AppTypography::styled(AppTypography::Style::bodyMedium, 14));
    platformRow->addWidget(platform, 1);
    column->addLayout(platformRow);

    // Both pixmaps are made in a theme colour and have to be made again when the theme changes.
    // The choice of the button's symbol repeats the one in setPurchased(): a change to either
    // belongs in both.
    const auto paintIcons = [this, platformIcon] {
        const ThemeColors &colors = AppTheme::instance()->colors();
        platformIcon->setPixmap(AppIcon::pixmap(QStringLiteral("public"), 20, colors.textSecondary));
        m_main->setSymbol(m_purchased ? AppIcon::pixmap(QStringLiteral("school"), 22, colors.onPrimary)
                                      : QPixmap());
    };
    connect(AppTheme::instance(), &AppTheme::changed, this, paintIcons);
    paintIcons();
    // Brings the stack, the button's text and its enabled state into line with the flag. Without
    // it the stack would open on its first page, the progress. It needs m_top and m_main to exist.
    setPurchased(false);
}

// Without a course the card reads as free with a known price, the same text the constructor starts
// with. A known price of "250" shows "250" with the currency beside it; an unknown or free one
// shows its own wording and hides the currency.
void CourseSideCard::setCourse(const std::optional<CourseModel> &course) {
    const bool free = !course || course->isFree();
    m_priceKnown = !course || course->isPriceKnown();
    // The order of the tests protects the dereference: price() is read only for a course whose
    // price is known and not free, so the model must hold a value in that case.
    const QString price = !m_priceKnown ? kUnknownPrice : free ? kFree : *course->price();
    m_price->setText(price);
    m_currency->setVisible(!free && m_priceKnown);
    // The currency is a separate label, so the price's accessible name includes it and a screen
    // reader says both together.
    m_price->setAccessibleName(free || !m_priceKnown ? price : price + QLatin1Char(' ') + kCurrency);
    // Disabled only when the course is neither purchased nor priced: nobody can subscribe at an
    // unknown price, but a purchased course can still be opened.
    m_main->setEnabled(m_purchased || m_priceKnown);
    const std::optional<QString> teacher = course ? course->teacherName() : std::nullopt;
    m_teacher->setText(teacher.value_or(kUnknownTeacher));
    m_avatar->setTeacher(teacher, course ? course->teacherImage() : std::nullopt);
}

void CourseSideCard::setPurchased(bool purchased) {
    m_purchased = purchased;
    m_main->setEnabled(m_purchased || m_priceKnown);
    // The indexes follow the order of the addWidget() calls in the constructor.
    m_top->setCurrentIndex(purchased ? 0 : 1);
    m_main->setText(purchased ? kLearnNow : kSubscribe);
    AppStyle::setVariant(m_main, purchased ? "success" : "");
    // A null pixmap removes the symbol, so only the purchased state has one.
    m_main->setSymbol(
        purchased ? AppIcon::pixmap(QStringLiteral("school"), 22, AppTheme::instance()->colors().onPrimary)
                  : QPixmap());
}

void CourseSideCard::setProgress(const CourseProgress &progress) {
    m_percent->setText(QStringLiteral("نسبة الإنجاز: ") + QString::number(progress.percent()) +
                       QLatin1Char('%'));
    m_count->setText(QString::number(progress.done) + QStringLiteral(" / ") +
                     QString::number(progress.total) + QStringLiteral(" مكتمل"));
    // The cast cuts off the fraction: a ratio of 0.375 gives 375, and 0.9996 gives 999, so the bar
    // isn't full before the ratio reaches 1.
    m_bar->setValue(int(progress.ratio() * 1000));
    // The bar shows no text of its own, so it borrows the percent label's, which must already be
    // updated at this point.
    m_bar->setAccessibleName(m_percent->text());
}

QPushButton *CourseSideCard::mainButton() const {
    return m_main;
}

QString CourseSideCard::mainText() const {
    return m_main->text();
}

// A style-sheet button in right to left draws its icon far from a centred label: the label and its
// symbol are drawn here, together, in the middle.
void SymbolButton::setSymbol(const QPixmap &symbol) {
    m_symbol = symbol;
    update();
}

// Works in two steps: the style draws the empty button, with its background and its hover, pressed
// and focus looks, then the symbol and text are placed on top as one centred group.
void SymbolButton::paintEvent(QPaintEvent *) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are taken out of the option, or the style would draw them a second time, at
    // its own positions.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QFontMetrics metrics(font());
    // No gap without a symbol, so the text alone is exactly centred.
    const int gap = m_symbol.isNull() ? 0 : 10;
    // A pixmap's width is in device pixels while the layout is in logical ones: 44 pixels at a
    // ratio of 2 take up 22.
    const int symbolWidth = m_symbol.isNull() ? 0 : qRound(m_symbol.width() / m_symbol.devicePixelRatio());
    const int textWidth = metrics.horizontalAdvance(text());
    const int total = symbolWidth + gap + textWidth;
    // In a button 200 wide, a symbol of 22, a gap of 10 and a text of 68 make 100, so the group
    // starts at 50. Left to right, the symbol is at 50 and the text at 82; right to left, the text
    // is at 50 and the symbol at 128.
    const int left = (width() - total) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The symbol comes first in the reading direction.
    const int symbolX = rtl ? left + textWidth + gap : left;
    const int textX = rtl ? left : left + symbolWidth + gap;
    if (!m_symbol.isNull())
        painter.drawPixmap(
            QPoint(symbolX, (height() - qRound(m_symbol.height() / m_symbol.devicePixelRatio())) / 2),
            m_symbol);
    painter.setPen(palette().color(QPalette::ButtonText));
    // One pixel wider than measured, to leave room for rounding, since drawText() clips to its
    // rectangle.
    painter.drawText(QRect(textX, 0, textWidth + 1, height()), Qt::AlignCenter, text());
}

QString CourseSideCard::progressText() const {
    return m_percent->text();
}
QString CourseSideCard::countText() const {
    return m_count->text();
}
QString CourseSideCard::priceText() const {
    return m_price->text();
}
// In thousandths, from 0 to 1000; -1 until the first setProgress(), because a QProgressBar starts
// without a value.
int CourseSideCard::barValue() const {
    return m_bar->value();
}
