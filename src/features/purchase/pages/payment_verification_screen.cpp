/*
 * Follows a sent purchase request through its review and shows one of four views: waiting,
 * timeout, rejected or success with the card code. Two timers drive it: tick() counts m_remaining
 * down, and poll() asks the repository for the status. Both only change plain fields; state()
 * derives the state from them and refresh() puts it on screen, so the fields must be set before
 * refresh() is called. A verdict stops both timers and is written to the request store, and both
 * timers also stop once the page has left the stack.
 */
#include "features/purchase/pages/payment_verification_screen.h"

#include "core/cache/auth_helper.h"
#include "core/di/service_locator.h"
#include "core/errors/server_exception.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/spinner_ring.h"
#include "core/widgets/transform_effect.h"
#include "features/catalogue/repositories/courses_repository.h"
#include "features/purchase/models/review_window.h"
#include "features/purchase/services/purchase_request_store.h"
#include "features/purchase/services/review_clock.h"
#include "features/purchase/widgets/digital_card.h"
#include "features/purchase/widgets/purchase_widgets.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtDebug>

using namespace std::chrono_literals;

namespace {

// The wide margins 60, 40, 60, 60 appear again in updateWidth(), so the two have to change
// together.
ScaffoldPage::Options frame() {
    ScaffoldPage::Options options;
    options.maxContentWidth = 800;
    options.insets = QMargins(60, 40, 60, 60);
    options.spacing = 20;
    options.widthSteps = {PaymentVerificationScreen::kNarrowBelow};
    options.measure = ScaffoldPage::Measure::Window;
    return options;
}

QLabel *centredText(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    AppStyle::setFont(label, AppTypography::styled(AppTypography::Style::bodyLarge, 16, 400));
    AppStyle::setTone(label, AppStyle::Tone::Secondary);
    return label;
}

HeadingLabel *stateTitle(const QString &text, QWidget *parent) {
    auto *title = new HeadingLabel(text, 1, parent);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    AppStyle::setFont(title, AppTypography::styled(AppTypography::Style::h3, 26, 700));
    AppStyle::setTone(title, AppStyle::Tone::Main);
    return title;
}

// Runs `step` from 0 to 1 over `ms`, owned by `owner`.
QVariantAnimation *animate(QObject *owner, int ms, const QEasingCurve &curve, std::function<void(qreal)> step,
                           std::function<void()> done) {
    // The animation deletes itself when it stops, so a caller that keeps the returned pointer
    // needs one that clears itself, or it would later call stop() on a dead object.
    auto *animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(ms);
    animation->setEasingCurve(curve);
    // With owner as the context object, no step runs after the owner is destroyed.
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [step = std::move(step)](const QVariant &value) { step(value.toReal()); });
    // Qt emits finished when the end is reached; an early stop() does not run `done`.
    QObject::connect(animation, &QVariantAnimation::finished, owner, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

} // namespace

PaymentVerificationScreen::PaymentVerificationScreen(PurchaseRoute::Verification arguments, QWidget *parent)
    : ScaffoldPage(frame(), parent)
    , m_requestId(arguments.requestId)
    , m_resumed(arguments.resumed)
    , m_remaining(ReviewWindow::kSeconds) {
    setObjectName(QStringLiteral("PaymentVerificationScreen"));
    setWindowTitle(QStringLiteral("التحقق من الدفع"));
    ReviewClock &clock = ReviewClock::current();
    // Without an id or a stored entry, the course stays unknown and the full window of kSeconds
    // applies.
    if (m_requestId) {
        const auto known =
            PurchaseRequestStore::instance()->find(AuthHelper::memberId().value_or(QString()), *m_requestId);
        if (known) {
            // Has to be known before buildSuccess() runs, which reads it to show or hide the
            // course button.
            m_courseId = known->courseId;
            // A request followed again keeps the window it had from the moment it was sent.
            if (m_resumed) m_remaining = ReviewWindow::remainingAt(known->submittedAt, clock.now());
        }
    }

    // Added before the state card, so the notice stands above it.
    if (arguments.unsaved && m_requestId) {
        QLabel *unsaved = storeNotice(unsavedText(*m_requestId), column());
        unsaved->setObjectName(QStringLiteral("VerificationUnsaved"));
        columnLayout()->addWidget(unsaved);
    }

    m_stateCard = new SurfaceCard(24, column());
    m_stateCard->setObjectName(QStringLiteral("VerificationStateCard"));
    // One view per state, only the current one shown (the card takes its height for the width).
    m_states = new QVBoxLayout(m_stateCard);
    m_states->setContentsMargins(0, 0, 0, 0);
    // All four views are built up front, since showState() and updateWidth() use every one of them
    // without a null check.
    m_waiting = buildWaiting();
    m_timeout = buildMessage(State::Timeout);
    m_rejectedView = buildMessage(State::Rejected);
    m_success = buildSuccess();
    for (QWidget *view : {m_waiting, m_timeout, m_rejectedView, m_success}) {
        view->hide();
        m_states->addWidget(view);
    }
    columnLayout()->addWidget(m_stateCard);

    // Timers and current time come from the same ReviewClock, so the countdown and the stored
    // submission time are measured by one clock.
    m_countdown = clock.createTimer(this);
    connect(m_countdown, &ReviewTimer::timeout, this, &PaymentVerificationScreen::tick);
    m_poller = clock.createTimer(this);
    connect(m_poller, &ReviewTimer::timeout, this, [this] { poll(); });
    // The countdown starts at once, even without a request id; the poller waits for
    // startPolling().
    m_countdown->start(std::chrono::milliseconds(kTickMs));

    connect(this, &ScaffoldPage::widthClassChanged, this, &PaymentVerificationScreen::updateWidth);
    // Must follow the building of the views and of m_card, whose margins and width it sets.
    updateWidth();
    refresh();
    // Queued so that it runs from the event loop, after the constructor has returned. poll() stops
    // both timers when the page is not on the stack, and during construction the page cannot be
    // counted on to be there.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_requestId) {
                // Nothing to ask about: the window still runs down to its end.
                AppSnackbar::showError(this, kMissingId);
                return;
            }
            startPolling();
        },
        Qt::QueuedConnection);
}

// Needs no page object: the upload page uses the same text when it has closed before the save
// failed.
QString PaymentVerificationScreen::unsavedText(qint64 requestId) {
    return QStringLiteral("تعذّر حفظ هذا الطلب على هذا الجهاز، فلن يظهر في «طلبات الشراء». "
                          "احتفظ برقم الطلب لمتابعته مع الدعم الفني: %1")
        .arg(requestId);
}

QWidget *PaymentVerificationScreen::buildWaiting() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *view = new QWidget(m_stateCard);
    view->setObjectName(QStringLiteral("VerificationWaiting"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(28, 36, 28, 32);
    layout->setSpacing(18);
    // The spinner and the hourglass overlap, so they are placed by hand instead of by a layout.
    // The 52-pixel icon is centred in the 120-pixel ring at (120 - 52) / 2 = 34. The spinner is
    // created first, which leaves the hourglass on top.
    auto *ring = new QWidget(view);
    ring->setFixedSize(120, 120);
    auto *spinner = new SpinnerRing(colors.primaryText, 120, ring);
    spinner->move(0, 0);
    auto *hourglass = new QLabel(ring);
    hourglass->setPixmap(
        AppIcon::pixmap(QStringLiteral(":/assets/icons/hourglass.svg"), 52, colors.accentText));
    hourglass->setFixedSize(52, 52);
    hourglass->move(34, 34);
    layout->addWidget(ring, 0, Qt::AlignHCenter);
    layout->addWidget(stateTitle(kWaitingTitle, view));
    layout->addWidget(centredText(kWaitingText, view));

    auto *box = new TintedBox(view);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(12);
    auto *icon = new QLabel(box);
    icon->setPixmap(AppIcon::pixmap(QStringLiteral("timer"), 28, colors.primaryText));
    row->addWidget(icon);
    auto *label = new QLabel(kRemainingLabel, box);
    label->setWordWrap(true); // a narrow window breaks the label, never the digits
    AppStyle::setFont(label, AppTypography::styled(AppTypography::Style::h6, 17, 700));
    AppStyle::setTone(label, AppStyle::Tone::Main);
    row->addWidget(label, 1);
    m_remainingLabel = new QLabel(box);
    m_remainingLabel->setObjectName(QStringLiteral("VerificationRemaining"));
    // Keeps the digits in left-to-right order inside a row of Arabic text.
    m_remainingLabel->setLayoutDirection(Qt::LeftToRight);
    // Equal digit widths keep the label from shifting as the time changes.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(34);
    digits.setBold(true);
    AppStyle::setFont(m_remainingLabel, digits);
    AppStyle::setTone(m_remainingLabel, AppStyle::Tone::Primary);
    row->addWidget(m_remainingLabel);
    layout->addWidget(box);
    return view;
}

// Builds the two views that end in contacting support. Any state other than Rejected gives the
// timeout view. The button is kept in the member for its state, which is where contactButton()
// finds it.
QWidget *PaymentVerificationScreen::buildMessage(State state) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    const bool rejected = state == State::Rejected;
    auto *view = new QWidget(m_stateCard);
    view->setObjectName(rejected ? QStringLiteral("VerificationRejected")
                                 : QStringLiteral("VerificationTimeout"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(28, 36, 28, 32);
    layout->setSpacing(18);
    auto *disc = new IconDisc(rejected ? QStringLiteral("error") : QStringLiteral("timer_off"), 110, view);
    disc->setIcon(rejected ? QStringLiteral("error") : QStringLiteral("timer_off"),
                  rejected ? colors.error : colors.accentText);
    layout->addWidget(disc, 0, Qt::AlignHCenter);
    layout->addWidget(stateTitle(rejected ? kRejectedTitle : kTimeoutTitle, view));
    layout->addWidget(centredText(rejected ? kRejectedText : kTimeoutText, view));
    auto *button = new CustomButton(kContactSupport, [this] {
        if (Navigator *navigator = Navigator::root()) navigator->replace(Routes::contactUs);
    });
    // The button is created without a parent, so it is given one here.
    button->setParent(view);
    button->setObjectName(rejected ? QStringLiteral("VerificationRejectedContact")
                                   : QStringLiteral("VerificationTimeoutContact"));
    layout->addSpacing(6);
    layout->addWidget(button);
    (rejected ? m_rejectedButton : m_timeoutButton) = button;
    return view;
}

QWidget *PaymentVerificationScreen::buildSuccess() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *view = new QWidget(m_stateCard);
    view->setObjectName(QStringLiteral("VerificationSuccess"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 36, 20, 32);
    layout->setSpacing(18);
    auto *disc = new IconDisc(QStringLiteral("check_circle"), 110, view);
    disc->setIcon(QStringLiteral("check_circle"), colors.success);
    layout->addWidget(disc, 0, Qt::AlignHCenter);
    layout->addWidget(stateTitle(kSuccessTitle, view));
    layout->addWidget(centredText(kSuccessText, view));
    // Starts without a code; revealCard() sets it once the request is approved.
    m_card = new DigitalCard(view);
    connect(m_card->copyButton(), &QAbstractButton::clicked, this, &PaymentVerificationScreen::copyCode);
    layout->addWidget(m_card, 0, Qt::AlignHCenter);
    // Copies the code before leaving, so it is on the clipboard when the course page opens.
    // Without a code nothing is copied and no page opens.
    m_courseButton = new CustomButton(kGoToCourse, [this] {
        copyCode();
        if (m_courseId && m_cardCode)
            Navigator::pushOnRoot(Routes::courseDetails, {{QStringLiteral("id"), *m_courseId}});
    });
    m_courseButton->setParent(view);
    m_courseButton->setObjectName(QStringLiteral("VerificationGoToCourse"));
    m_courseButton->setOutlined(true);
    // The course id comes from the stored entry alone, so a request the store does not know has no
    // course button.
    m_courseButton->setVisible(m_courseId.has_value());
    layout->addWidget(m_courseButton);
    return view;
}

// Gives the timeout button in every state but Rejected, so also while waiting or after success,
// when its view is hidden.
CustomButton *PaymentVerificationScreen::contactButton() const {
    return state() == State::Rejected ? m_rejectedButton : m_timeoutButton;
}

// The order of the tests is the rule: a verdict outranks the clock. If approval arrives with
// m_remaining at 0, the state is Success and not Timeout. With no verdict, 1 second left is still
// Waiting and 0 is Timeout.
PaymentVerificationScreen::State PaymentVerificationScreen::state() const {
    if (m_verified) return State::Success;
    if (m_rejected) return State::Rejected;
    if (m_remaining != 0) return State::Waiting;
    return State::Timeout;
}

bool PaymentVerificationScreen::isCountingDown() const {
    return m_countdown->isActive();
}

bool PaymentVerificationScreen::isPolling() const {
    return m_poller->isActive();
}

QString PaymentVerificationScreen::remainingText() const {
    return ReviewWindow::format(m_remaining);
}

void PaymentVerificationScreen::startPolling() {
    // The timer asks for the first time after kPollMs, which is soon enough for a request that has
    // just been sent.
    m_poller->start(std::chrono::milliseconds(kPollMs));
    // A request followed again is asked at once: an approved one shows its code straight away,
    // even when its window is over (the next tick then stops both timers).
    if (m_resumed) poll();
}

void PaymentVerificationScreen::stopTimers() {
    m_countdown->stop();
    m_poller->stop();
}

void PaymentVerificationScreen::tick() {
    // A page that has left the stack would otherwise go on counting for nobody.
    if (!isOnStack(this)) {
        stopTimers();
        return;
    }
    // The timers outlast the window by one tick: at 1, a tick lowers the value to 0 and refresh()
    // shows the timeout; the next tick finds 0 and stops both. This also keeps m_remaining from
    // going below 0, which state() would read as Waiting.
    if (m_remaining < 1) {
        stopTimers();
        return;
    }
    --m_remaining;
    refresh();
}

QCoro::Task<> PaymentVerificationScreen::poll() {
    // Tested before anything is asked, and polled() is not emitted on this way out.
    if (!isOnStack(this)) {
        stopTimers();
        co_return;
    }
    // One question at a time: a slow answer is not asked again over itself.
    if (m_asking || !m_requestId || m_verified || m_rejected) co_return;
    QPointer<PaymentVerificationScreen> self(this);
    m_asking = true;
    // Copied so that the lambda does not reach into the page for it.
    const qint64 id = *m_requestId;
    // Stays empty when the request throws. An error is therefore only logged, the state is left
    // alone, and the next poll asks again.
    std::optional<PurchaseStatus> status;
    try {
        status = co_await requests()->run(
            [id] { return sl().get<CoursesRepository>().getPurchaseRequestStatus(id); });
    } catch (const ServerException &e) {
        qDebug().noquote() << QStringLiteral("Polling error: ") + e.message();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Polling error: ") + QString::fromUtf8(e.what());
    }
    // The page may have gone during the wait; its members are off limits until this has passed.
    if (!stillShown(self)) co_return;
    // Released after failures too, or one error would block all later polls.
    self->m_asking = false;
    if (status && status->state == PurchaseStatus::State::Approved) {
        self->m_poller->stop();
        // An answer already under way when the window ran out still counts: this turns a shown
        // timeout into success.
        self->m_verified = true;
        self->m_cardCode = status->couponCode;
        self->m_countdown->stop();
        self->remember(true);
        // Comes before revealCard(), so the success view is visible when its card starts to grow.
        self->refresh();
        self->revealCard();
    } else if (status && status->state == PurchaseStatus::State::Rejected) {
        self->m_poller->stop();
        // From now on poll() returns early, so a rejection is final for this page.
        self->m_rejected = true;
        self->m_countdown->stop();
        self->remember(false);
        self->refresh();
    }
    // Emitted after each question that ends with the page still shown, whether it brought a
    // verdict, no verdict or an error.
    Q_EMIT self->polled();
}

// Stores the verdict under the same member key the constructor looks the request up with, an empty
// string if there is no member id.
void PaymentVerificationScreen::remember(bool approved) {
    if (!m_requestId) return;
    PurchaseRequestStore::instance()->setState(AuthHelper::memberId().value_or(QString()), *m_requestId,
                                               approved ? PurchaseRequestStore::State::Approved
                                                        : PurchaseRequestStore::State::Rejected);
}

void PaymentVerificationScreen::refresh() {
    m_remainingLabel->setText(remainingText());
    // Reads the label and the time together, so a screen reader does not announce bare digits.
    m_remainingLabel->setAccessibleName(kRemainingLabel + u' ' + remainingText());
    // m_shown is empty on the first call, from the constructor, so the first view appears without
    // a fade.
    showState(state(), m_shown.has_value());
}

void PaymentVerificationScreen::showState(State state, bool animate) {
    // Every tick comes through here; without this test the views would be switched and faded again
    // each time. An empty m_shown equals no state, so the first call passes.
    if (m_shown == state) return;
    m_shown = state;
    QWidget *current = state == State::Waiting    ? m_waiting
                       : state == State::Timeout  ? m_timeout
                       : state == State::Rejected ? m_rejectedView
                                                  : m_success;
    for (QWidget *view : {m_waiting, m_timeout, m_rejectedView, m_success})
        view->setVisible(view == current);
    if (!animate || !Navigator::animationsEnabled()) return;
    // Two fades on the same card would both set its opacity, so the old one is stopped first.
    if (m_fade) m_fade->stop();
    // Shared by both lambdas, so the handle lives as long as the animation that uses it.
    auto transform = std::make_shared<TransformHandle>(m_stateCard);
    transform->setOpacity(0.0);
    // The leading :: is needed, because the parameter `animate` hides the function of that name.
    m_fade = ::animate(
        m_stateCard, kFadeMs, QEasingCurve(QEasingCurve::InOutQuad),
        [transform](qreal t) { transform->setOpacity(t); }, [transform] { transform->reset(); });
}

void PaymentVerificationScreen::revealCard() {
    // Set before the test for animations, so the code is on the card even when nothing moves.
    m_card->setCode(m_cardCode);
    if (!Navigator::animationsEnabled()) return;
    if (m_reveal) m_reveal->stop();
    auto transform = std::make_shared<TransformHandle>(m_card);
    transform->setScale(0.0);
    // The elastic curve swings past 1 before it settles there, so the card briefly grows beyond
    // its size. The lower bound keeps a negative value from mirroring it. At the end the transform
    // is reset.
    m_reveal = ::animate(
        m_card, kRevealMs, QEasingCurve(QEasingCurve::OutElastic),
        [transform](qreal t) { transform->setScale(std::max<qreal>(0.0, t)); },
        [transform] { transform->reset(); });
}

void PaymentVerificationScreen::copyCode() {
    // An approved request can come without a code; the clipboard is then left as it is and no
    // success message appears.
    if (!m_cardCode || m_cardCode->isEmpty()) return;
    QGuiApplication::clipboard()->setText(*m_cardCode);
    AppSnackbar::showSuccess(this, kCopied);
}

void PaymentVerificationScreen::updateWidth() {
    // A negative width counts as not narrow, as for 900 and above.
    const bool narrow = measuredWidth() >= 0 && measuredWidth() < kNarrowBelow;
    const int side = narrow ? 20 : 60;
    columnLayout()->setContentsMargins(side, 40, side, 60);
    // Adds to the column margin: 20 + 16 = 36 pixels from the edge when narrow, 60 + 28 = 88 when
    // wide. These insets replace the ones the build methods set, including the 20 of the success
    // view.
    const int inset = narrow ? 16 : 28;
    for (QWidget *view : {m_waiting, m_timeout, m_rejectedView, m_success})
        view->layout()->setContentsMargins(inset, 36, inset, 32);
    m_card->setWide(!narrow);
}
