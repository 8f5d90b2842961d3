/*
 * Shows one payment method as a clickable row above a details part that opens and closes. A click
 * on the row changes nothing by itself: it emits chosen(), and the owner answers with setChosen(),
 * which updates the check, the accessible description, the border and the details together.
 * Clearing the previously chosen card is therefore the owner's task too. The copy button likewise
 * just emits copyRequested(). A generic symbol is built for each card and takes over when there is
 * no usable picture address or the picture fails.
 */
#include "features/purchase/widgets/payment_method_card.h"

#include "core/api/server_config.h"
#include "core/routes/navigator.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/enter_activation.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>

namespace {

const QString kGenericIcon = QStringLiteral("account_balance_wallet");

} // namespace

MethodChooseButton::MethodChooseButton(QWidget *parent)
    : QAbstractButton(parent) {
    // Replaces the button default, which fixes the height to the hint and refuses a narrower
    // width; the wrapped name needs to narrow and grow.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// Remembers how the focus arrived for paintEvent(). Reasons other than these three, such as a
// mouse click or the window becoming active, clear the flag. It is not reset when focus leaves,
// which is why painting tests hasFocus() as well.
void MethodChooseButton::focusInEvent(QFocusEvent *event) {
    // The ring marks where the keyboard is; a click shows its choice by the card's border.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(event);
}

void MethodChooseButton::paintEvent(QPaintEvent *) {
    // Nothing else is painted here: the child labels show the content, and the card behind
    // supplies the background.
    if (!hasFocus() || !m_keyboardFocus) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::instance()->colors().primaryText, 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
}

// The base class presses on Space but not on Enter, so Enter is turned into a click here and other
// keys are passed on.
void MethodChooseButton::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

std::optional<QString> PaymentMethodCard::pictureAddress(const std::optional<QString> &icon) {
    if (!icon) return std::nullopt;
    // A prefix test, so "https" addresses match too. It is case-sensitive.
    if (icon->startsWith(QLatin1String("http"))) return *icon;
    if (icon->startsWith(QLatin1String("/uploads"))) {
        QString base = ServerConfig::baseUrlText();
        // The icon path brings its own leading slash, so one trailing slash is dropped from the
        // base: a base ending in "/" joined with "/uploads/a.png" keeps a single slash between
        // them.
        if (base.endsWith(u'/')) base.chop(1);
        return base + *icon;
    }
    return std::nullopt;
}

PaymentMethodCard::PaymentMethodCard(const PaymentMethodModel &method, QWidget *parent)
    : QWidget(parent)
    , m_method(method) {
    setObjectName(QStringLiteral("PaymentMethodCard"));
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);

    m_choose = new MethodChooseButton(this);
    m_choose->setObjectName(QStringLiteral("PaymentMethodChoose"));
    // The visible name belongs to a child label, so the button needs its own name for screen
    // readers.
    m_choose->setAccessibleName(method.name());
    auto *row = new QHBoxLayout(m_choose);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(14);
    m_generic = new QLabel(m_choose);
    m_generic->setFixedSize(kPictureSize, kPictureSize);
    m_generic->setAlignment(Qt::AlignCenter);
    m_generic->setPixmap(AppIcon::pixmap(kGenericIcon, 32, colors.primaryText));
    // Lets mouse presses fall through to the button underneath; the other children of the row are
    // set up the same way.
    m_generic->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_generic);
    if (const auto address = pictureAddress(method.icon())) {
        // Hidden rather than left out, so that showGeneric() can bring it back if loading fails.
        m_generic->hide();
        m_picture = new AppNetworkImage(*address, m_choose);
        m_picture->setImageWidth(kPictureSize);
        m_picture->setImageHeight(kPictureSize);
        m_picture->setFixedSize(kPictureSize, kPictureSize);
        m_picture->setFit(AppNetworkImage::Fit::Contain);
        m_picture->setCornerRadius(8);
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->insertWidget(0, m_picture);
        connect(m_picture, &AppNetworkImage::stateChanged, this, [this](AppNetworkImage::State state) {
            if (state == AppNetworkImage::State::Failed) showGeneric();
        });
    }
    auto *name = new QLabel(method.name(), m_choose);
    // Keeps characters such as "<" in a name literal instead of having them read as markup. The
    // account value below is treated the same way.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    AppStyle::setFont(name, AppTypography::styled(AppTypography::Style::h6, 18, 700));
    AppStyle::setTone(name, AppStyle::Tone::Main);
    row->addWidget(name, 1);
    m_check = new QLabel(m_choose);
    m_check->setFixedSize(28, 28);
    m_check->setPixmap(AppIcon::pixmap(QStringLiteral("check_circle"), 28, colors.primaryText));
    m_check->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_check->hide();
    row->addWidget(m_check);
    column->addWidget(m_choose);
    connect(m_choose, &QAbstractButton::clicked, this, &PaymentMethodCard::chosen);

    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("PaymentMethodDetails"));
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(12, 6, 12, 8);
    details->setSpacing(10);
    auto *divider = new QWidget(m_details);
    divider->setFixedHeight(1);
    AppStyle::setVariant(divider, "divider");
    details->addWidget(divider);
    auto *sendTo = new QLabel(kSendTo, m_details);
    sendTo->setWordWrap(true);
    AppStyle::setTone(sendTo, AppStyle::Tone::Secondary);
    details->addWidget(sendTo);
    auto *account = new QHBoxLayout;
    account->setSpacing(12);
    auto *value = new QLabel(method.details(), m_details);
    value->setObjectName(QStringLiteral("PaymentMethodAccount"));
    value->setTextFormat(Qt::PlainText);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value->setAccessibleName(kSendTo + u' ' + method.details());
    AppStyle::setFont(value, AppTypography::styled(AppTypography::Style::h4, 24, 700));
    AppStyle::setTone(value, AppStyle::Tone::Primary);
    account->addWidget(value, 1);
    m_copy =
        new QPushButton(AppIcon::icon(QStringLiteral("content_copy"), colors.primaryText), kCopy, m_details);
    m_copy->setObjectName(QStringLiteral("PaymentMethodCopy"));
    m_copy->setAccessibleName(QStringLiteral("نسخ بيانات الحساب"));
    m_copy->setToolTip(QStringLiteral("نسخ بيانات الحساب"));
    m_copy->setCursor(Qt::PointingHandCursor);
    AppStyle::setVariant(m_copy, "outlined");
    EnterActivation::install(m_copy);
    connect(m_copy, &QPushButton::clicked, this, &PaymentMethodCard::copyRequested);
    account->addWidget(m_copy, 0, Qt::AlignVCenter);
    details->addLayout(account);
    column->addWidget(m_details);
    // Matches m_chosen starting as false. setChosen(false) on a new card returns early, so it
    // would not hide this part.
    m_details->hide();
    setTabOrder(m_choose, m_copy);
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

bool PaymentMethodCard::showsGenericPicture() const {
    // isHidden() reports an explicit hide(), whereas isVisible() is also false while a parent is
    // not shown and would give the wrong answer before the page appears.
    return !m_picture || m_picture->isHidden();
}

void PaymentMethodCard::showGeneric() {
    if (m_picture) m_picture->hide();
    m_generic->show();
}

void PaymentMethodCard::setChosen(bool chosen) {
    // Repeating the current state must not restart the opening animation.
    if (chosen == m_chosen) return;
    m_chosen = chosen;
    m_check->setVisible(chosen);
    m_choose->setAccessibleDescription(chosen ? QStringLiteral("محدد") : QString());
    open(chosen);
    update();
}

void PaymentMethodCard::open(bool opened) {
    // Stopping midway does not emit finished(), so the handler that lifts the height cap will not
    // run for that animation.
    if (m_opening) m_opening->stop();
    if (!opened) {
        m_details->hide();
        return;
    }
    // Removes a cap that an interrupted opening may have left behind. It also gives the final
    // state when animations are turned off.
    m_details->setMaximumHeight(QWIDGETSIZE_MAX);
    m_details->show();
    if (!Navigator::animationsEnabled()) return;
    // This is the layout's hint, and wrapped text may need a different height at the real width.
    // The finished handler removes the cap, so the layout has the last word.
    const int full = m_details->sizeHint().height();
    m_details->setMaximumHeight(0);
    auto *animation = new QVariantAnimation(this);
    m_opening = animation;
    animation->setStartValue(0);
    animation->setEndValue(full);
    animation->setDuration(kOpenMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Growing the maximum height from 0 to the hint reveals the part while the layout moves what
    // lies below. Using m_details as context ends the connection if it is destroyed.
    connect(animation, &QVariantAnimation::valueChanged, m_details,
            [this](const QVariant &value) { m_details->setMaximumHeight(value.toInt()); });
    connect(animation, &QVariantAnimation::finished, m_details,
            [this] { m_details->setMaximumHeight(QWIDGETSIZE_MAX); });
    // The animation deletes itself once stopped. m_opening is a QPointer and becomes null then, so
    // the next open() does not touch a dead object.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PaymentMethodCard::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = m_chosen ? 2.5 : 1.0;
    QPainterPath card;
    // A stroke is centred on its path, so half the pen is taken off each side: 1.25 for the 2.5
    // pen, which keeps the whole border inside the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 16, 16);
    painter.fillPath(card, colors.surface);
    painter.setPen(QPen(m_chosen ? colors.primaryText : colors.fieldBorder, pen));
    painter.drawPath(card);
}
