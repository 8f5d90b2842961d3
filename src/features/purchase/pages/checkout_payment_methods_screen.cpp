/*
 * Shows the payment methods for a card order and leads on to the receipt upload. The constructor
 * builds the page hidden behind a loading view and queues load(), which keeps the active methods
 * and hands over to showMethods() for the cards. Choosing a card sets m_chosen, the state that the
 * copy action, the continue button and goOn() all depend on. A failed load leaves the content
 * hidden and can be repeated from the loading view.
 */
#include "features/purchase/pages/checkout_payment_methods_screen.h"

#include "core/di/service_locator.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/transform_effect.h"
#include "features/catalogue/repositories/courses_repository.h"
#include "features/purchase/purchase_routes.h"
#include "features/purchase/widgets/payment_method_card.h"
#include "features/purchase/widgets/purchase_widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtDebug>

namespace {

ScaffoldPage::Options frame() {
    ScaffoldPage::Options options;
    options.maxContentWidth = 800;
    options.insets = QMargins(20, 40, 20, 60);
    options.spacing = 20;
    options.widthSteps = {CheckoutPaymentMethodsScreen::kNarrowBelow};
    options.measure = ScaffoldPage::Measure::Window;
    return options;
}

} // namespace

CheckoutPaymentMethodsScreen::CheckoutPaymentMethodsScreen(CardOrder order, QWidget *parent)
    : ScaffoldPage(frame(), parent)
    , m_order(std::move(order)) {
    setObjectName(QStringLiteral("CheckoutPaymentMethodsScreen"));
    setWindowTitle(QStringLiteral("وسائل الدفع"));
    m_state = new LoadStateView(column());
    connect(m_state, &LoadStateView::retryRequested, this, [this] { load(); });
    columnLayout()->addWidget(m_state);
    build();
    // The content stays hidden until showMethods() reveals it, so the student does not see an
    // empty list while the methods are on their way.
    m_content->hide();
    // Queued, so loading starts from the event loop after construction has finished; whoever
    // creates the page can still connect to loaded() in time.
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

// The plain form of the summary, without the invisible isolation characters of the label, which is
// why it also serves as the label's accessible name.
QString CheckoutPaymentMethodsScreen::summaryText() const {
    return m_order.couponType + QStringLiteral(" - ") + m_order.amount + QStringLiteral(" دينار");
}

void CheckoutPaymentMethodsScreen::build() {
    m_content = new QWidget(column());
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto *picture = new QLabel(m_content);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(AppIcon::pixmap(QStringLiteral(":/assets/icons/payment.svg"), 72,
                                       AppTheme::instance()->colors().primaryText));
    layout->addWidget(picture);
    auto *title = new HeadingLabel(kTitle, 1, m_content);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    AppStyle::setFont(title, AppTypography::styled(AppTypography::Style::h3, 24, 700));
    AppStyle::setTone(title, AppStyle::Tone::Primary);
    layout->addWidget(title);

    auto *summaryBox = new TintedBox(m_content);
    auto *summaryRow = new QHBoxLayout(summaryBox);
    summaryRow->setContentsMargins(16, 12, 16, 12);
    // Each part isolated, so that "VIP" and the amount keep their places in the Arabic line.
    m_summary = new QLabel(QChar(0x2068) + m_order.couponType + QChar(0x2069) + QStringLiteral(" - ") +
                               QChar(0x2068) + m_order.amount + QChar(0x2069) + QStringLiteral(" دينار"),
                           summaryBox);
    m_summary->setAccessibleName(summaryText());
    m_summary->setObjectName(QStringLiteral("CheckoutSummary"));
    m_summary->setAlignment(Qt::AlignCenter);
    m_summary->setWordWrap(true);
    AppStyle::setFont(m_summary, AppTypography::styled(AppTypography::Style::h6, 18, 700));
    AppStyle::setTone(m_summary, AppStyle::Tone::Main);
    summaryRow->addWidget(m_summary);
    layout->addWidget(summaryBox);

    auto *instruction = new QLabel(kInstruction, m_content);
    instruction->setWordWrap(true);
    instruction->setAlignment(Qt::AlignCenter);
    AppStyle::setTone(instruction, AppStyle::Tone::Secondary);
    layout->addWidget(instruction);

    m_noMethods = new QLabel(kNoMethods, m_content);
    m_noMethods->setObjectName(QStringLiteral("CheckoutNoMethods"));
    m_noMethods->setAlignment(Qt::AlignCenter);
    m_noMethods->setWordWrap(true);
    AppStyle::setFont(m_noMethods, AppTypography::styled(AppTypography::Style::h6, 18, 700));
    AppStyle::setTone(m_noMethods, AppStyle::Tone::Error);
    // An empty list means nothing before the answer has arrived, so showMethods() decides whether
    // this text appears.
    m_noMethods->hide();
    layout->addWidget(m_noMethods);

    // Stays empty here; showMethods() adds the cards, which therefore appear between the notice
    // and the continue button.
    m_list = new QVBoxLayout;
    m_list->setSpacing(14);
    layout->addLayout(m_list);

    m_continue = new CustomButton(kContinue, {}, m_content);
    m_continue->setObjectName(QStringLiteral("CheckoutContinue"));
    layout->addSpacing(8);
    layout->addWidget(m_continue);
    // Nothing is chosen yet, so this starts the button without an action.
    updateContinue();
    columnLayout()->addWidget(m_content);
}

// Fetches the methods as a coroutine, during which the page may be closed and destroyed. For that
// reason a guarded pointer is taken before the wait, and after it the members are reached through
// self once stillShown() has agreed. A retry from the loading view runs this again from the start.
QCoro::Task<> CheckoutPaymentMethodsScreen::load() {
    QPointer<CheckoutPaymentMethodsScreen> self(this);
    QList<PaymentMethodModel> methods;
    m_state->setLoading();
    try {
        methods = co_await requests()->run([] { return sl().get<CoursesRepository>().getPaymentMethods(); });
    } catch (...) {
        // Never "no method" for a list that did not arrive: the student must be able to pay.
        if (!stillShown(self)) co_return;
        self->m_state->setFailed(std::current_exception());
        // The end of loading is announced only when the view really went into its failed state;
        // otherwise m_loading and the signal are left alone.
        if (self->m_state->isFailed()) {
            self->m_loading = false;
            Q_EMIT self->loaded();
        }
        co_return;
    }
    if (!stillShown(self)) co_return;
    for (const PaymentMethodModel &method : std::as_const(methods)) {
        // Inactive methods are dropped, so a list with nothing active leads to the same notice as
        // an empty one. Appending relies on m_methods being empty, which holds on a retry because
        // a failed load returns before this point.
        if (method.isActive()) self->m_methods.append(method);
    }
    self->m_state->setLoaded();
    // The flag is cleared and the cards are built before loaded() goes out, so a listener finds
    // the page complete.
    self->m_loading = false;
    self->showMethods();
    Q_EMIT self->loaded();
}

// Builds one card per method, in the order received. It adds to m_list and m_cards without
// clearing them, so it is meant to run once, after the successful load.
void CheckoutPaymentMethodsScreen::showMethods() {
    m_content->show();
    m_noMethods->setVisible(m_methods.isEmpty());
    QWidget *previous = nullptr;
    for (int i = 0; i < m_methods.size(); ++i) {
        auto *card = new PaymentMethodCard(m_methods[i], m_content);
        // The id is captured by value, so the connection does not depend on an element of
        // m_methods staying where it is.
        const qint64 id = m_methods[i].id();
        connect(card, &PaymentMethodCard::chosen, this, [this, id] { choose(id); });
        connect(card, &PaymentMethodCard::copyRequested, this, &CheckoutPaymentMethodsScreen::copyDetails);
        m_list->addWidget(card);
        m_cards.append(card);
        // The continue button was created before the cards and would come first in the default
        // focus order. The chain is rebuilt as choose, copy, next card's choose, next card's copy,
        // and at the end the continue button.
        if (previous) setTabOrder(previous, card->chooseButton());
        setTabOrder(card->chooseButton(), card->copyButton());
        previous = card->copyButton();
        fadeIn(card, i);
    }
    if (previous) setTabOrder(previous, m_continue);
}

// Fades a card in after a delay that grows with its index, so the cards appear one after another;
// index 0 has no delay. With animations turned off it returns before touching the opacity, and the
// card is simply visible.
void CheckoutPaymentMethodsScreen::fadeIn(QWidget *card, int index) {
    if (!Navigator::animationsEnabled()) return;
    // Shared ownership keeps the handle alive after this function returns, first in the timer's
    // lambda and then in those of the animation.
    auto transform = std::make_shared<TransformHandle>(card);
    // Made transparent at once, not when the timer fires, or a later card would show briefly and
    // then vanish before fading in.
    transform->setOpacity(0.0);
    QPointer<QWidget> target(card);
    // The card is the timer's context, so the call is dropped if the card is destroyed during the
    // delay.
    QTimer::singleShot(kFadeStepMs * index, card, [target, transform] {
        if (!target) return;
        auto *animation = new QVariantAnimation(target);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(kFadeMs);
        QObject::connect(animation, &QVariantAnimation::valueChanged, target,
                         [transform](const QVariant &value) { transform->setOpacity(value.toReal()); });
        QObject::connect(animation, &QVariantAnimation::finished, target,
                         [transform] { transform->reset(); });
        // The animation deletes itself when it ends; if the card goes first, it is deleted as the
        // card's child.
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Keeps a copy of the chosen method, then tells all cards, so the mark leaves the earlier card as
// it reaches the new one. An id that is not in the list leaves the earlier choice in place.
void CheckoutPaymentMethodsScreen::choose(qint64 methodId) {
    for (const PaymentMethodModel &method : std::as_const(m_methods)) {
        if (method.id() == methodId) m_chosen = method;
    }
    for (PaymentMethodCard *card : std::as_const(m_cards))
        card->setChosen(m_chosen && card->method().id() == m_chosen->id());
    updateContinue();
}

void CheckoutPaymentMethodsScreen::copyDetails() {
    // The text comes from m_chosen, not from the card that sent the request, so without a choice
    // there is nothing to copy.
    if (!m_chosen) return;
    QGuiApplication::clipboard()->setText(m_chosen->details());
    AppSnackbar::showSuccess(this, kCopied);
}

// Has to run after a change of m_chosen, because the button does not watch it; build() and
// choose() both call it.
void CheckoutPaymentMethodsScreen::updateContinue() {
    // Without an action the button is drawn at half strength and ignores presses.
    if (m_chosen)
        m_continue->setAction([this] { goOn(); });
    else
        m_continue->setAction({});
}

// Passes the order on with the id and name of the chosen method, so the upload page receives them
// as route arguments.
void CheckoutPaymentMethodsScreen::goOn() {
    if (!m_chosen) return;
    Navigator::pushOnRoot(Routes::checkoutUpload,
                          PurchaseRoute::uploadArguments(m_order, m_chosen->id(), m_chosen->name()));
}
