/*
 * Builds the form for the sender's name, number and receipt picture, and submits it as a purchase
 * request. chooseReceipt() fills m_receipt, which gives the send button its action; send() then
 * checks the input, submits, remembers the request and replaces this page with the verification
 * page. Both are coroutines, so they hold a QPointer to the page and test it after a wait before
 * touching the page again. setSubmitting() is the one place that moves the picture area and the
 * button in and out of the running state.
 */
#include "features/purchase/pages/payment_receipt_upload_screen.h"

#include "core/cache/auth_helper.h"
#include "core/di/service_locator.h"
#include "core/errors/server_exception.h"
#include "core/json/json.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_style.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/heading_label.h"
#include "features/catalogue/repositories/courses_repository.h"
#include "features/purchase/pages/payment_verification_screen.h"
#include "features/purchase/services/purchase_request_store.h"
#include "features/purchase/services/review_clock.h"
#include "features/purchase/widgets/purchase_widgets.h"
#include "features/purchase/widgets/receipt_area.h"
#include "features/purchase/widgets/receipt_chooser.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Uses the same kNarrowBelow that updateInsets() compares with; if the two differed, the margins
// would not follow the width class.
ScaffoldPage::Options frame() {
    ScaffoldPage::Options options;
    options.maxContentWidth = 800;
    options.insets = QMargins(60, 40, 60, 60);
    options.spacing = 22;
    options.widthSteps = {PaymentReceiptUploadScreen::kNarrowBelow};
    options.measure = ScaffoldPage::Measure::Window;
    return options;
}

} // namespace

PaymentReceiptUploadScreen::PaymentReceiptUploadScreen(PurchaseRoute::Upload arguments, QWidget *parent)
    : ScaffoldPage(frame(), parent)
    , m_arguments(std::move(arguments)) {
    setObjectName(QStringLiteral("PaymentReceiptUploadScreen"));
    setWindowTitle(kTitle);

    auto *disc = new IconDisc(QStringLiteral("cloud_upload"), 88, column());
    columnLayout()->addWidget(disc, 0, Qt::AlignHCenter);
    auto *title = new HeadingLabel(kTitle, 1, column());
    title->setAlignment(Qt::AlignCenter);
    AppStyle::setFont(title, AppTypography::styled(AppTypography::Style::h3, 26, 700));
    AppStyle::setTone(title, AppStyle::Tone::Primary);
    columnLayout()->addWidget(title);
    auto *text = new QLabel(kText, column());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    AppStyle::setTone(text, AppStyle::Tone::Secondary);
    columnLayout()->addWidget(text);

    m_senderName = new CustomTextField(kSenderName, kSenderNameHint, column());
    m_senderName->setObjectName(QStringLiteral("UploadSenderName"));
    // Emptiness is tested first, so a blank field is reported as missing and not as incomplete. An
    // empty result means the value is accepted.
    m_senderName->setValidator([](const QString &value) -> std::optional<QString> {
        if (value.isEmpty()) return kNameMissing;
        if (!isFullName(value)) return kNameIncomplete;
        return std::nullopt;
    });
    columnLayout()->addWidget(m_senderName);
    m_senderNumber = new CustomTextField(kSenderNumber, kSenderNumberHint, column());
    m_senderNumber->setObjectName(QStringLiteral("UploadSenderNumber"));
    m_senderNumber->setKeyboardKind(CustomTextField::KeyboardKind::Phone);
    m_senderNumber->setValidator([](const QString &value) -> std::optional<QString> {
        if (value.isEmpty()) return kNumberMissing;
        return std::nullopt;
    });
    columnLayout()->addWidget(m_senderNumber);

    m_area = new ReceiptArea(column());
    // The returned task is dropped on purpose of the signature: a QCoro task starts at once and
    // runs on without its handle.
    connect(m_area, &QAbstractButton::clicked, this, [this] { chooseReceipt(); });
    columnLayout()->addWidget(m_area);

    m_send = new CustomButton(kSend, {}, column());
    m_send->setObjectName(QStringLiteral("UploadSend"));
    columnLayout()->addWidget(m_send);
    // No receipt exists yet, so this leaves the button without an action from the start.
    updateSendButton();

    // Each call links one pair, so the calls have to follow the chain: name, number, picture area,
    // change button, send.
    setTabOrder(m_senderName->lineEdit(), m_senderNumber->lineEdit());
    setTabOrder(m_senderNumber->lineEdit(), m_area);
    setTabOrder(m_area, m_area->changeButton());
    setTabOrder(m_area->changeButton(), m_send);
    connect(this, &ScaffoldPage::widthClassChanged, this, &PaymentReceiptUploadScreen::updateInsets);
    // The signal reports later changes; this call sets the margins for the width at hand.
    updateInsets();
}

void PaymentReceiptUploadScreen::updateInsets() {
    // A negative width counts as not narrow: -1 gives side margins of 60, 899 gives 20, and 900
    // gives 60 again.
    const bool narrow = measuredWidth() >= 0 && measuredWidth() < kNarrowBelow;
    const int side = narrow ? 20 : 60;
    columnLayout()->setContentsMargins(side, 40, side, 60);
}

void PaymentReceiptUploadScreen::updateSendButton() {
    // Half strength and inert while no receipt is chosen; its ring while the request runs.
    m_send->setLoading(m_submitting);
    if (m_receipt)
        m_send->setAction([this] { send(); });
    else
        m_send->setAction({});
}

void PaymentReceiptUploadScreen::setSubmitting(bool submitting) {
    // Set first, because updateSendButton() below reads it.
    m_submitting = submitting;
    // Submitting wins over a chosen receipt. When a send fails, m_receipt is still set, so the
    // area goes back to Chosen and the picture need not be picked again.
    m_area->setState(submitting  ? ReceiptArea::State::Submitting
                     : m_receipt ? ReceiptArea::State::Chosen
                                 : ReceiptArea::State::Empty);
    updateSendButton();
}

QCoro::Task<> PaymentReceiptUploadScreen::chooseReceipt() {
    // A press while the dialog is open or a request runs ends here, without
    // receiptChoiceFinished().
    if (m_submitting || m_choosing) co_return;
    QPointer<PaymentReceiptUploadScreen> self(this);
    m_choosing = true;
    const std::optional<QString> path = co_await ReceiptChooser::choose(this);
    // The page may have gone while the dialog was open. Nothing is emitted then, and from here on
    // the page is reached through self.
    if (!stillShown(self)) co_return;
    self->m_choosing = false;
    // A cancelled dialog keeps the receipt chosen before, and so does a file that cannot be sent.
    if (path && !self->m_submitting) {
        ReceiptFile::Checked checked = ReceiptFile::check(*path);
        if (checked.file) {
            // Stored before updateSendButton(), which looks at m_receipt to decide whether the
            // button gets an action.
            self->m_receipt = std::move(checked.file);
            self->m_area->setReceipt(self->m_receipt->path(), self->m_receipt->fileName());
            self->updateSendButton();
        } else {
            AppSnackbar::showError(self, checked.problem);
        }
    }
    Q_EMIT self->receiptChoiceFinished();
}

QCoro::Task<> PaymentReceiptUploadScreen::send() {
    if (m_submitting) co_return;
    QPointer<PaymentReceiptUploadScreen> self(this);
    // The checks that need no waiting come first: fields, receipt, then method. Each refusal emits
    // sendFinished(), as the page stays open.
    if (!CustomTextField::validateAll(column())) {
        Q_EMIT sendFinished();
        co_return;
    }
    if (!m_receipt) {
        AppSnackbar::showError(this, kNoReceipt);
        Q_EMIT sendFinished();
        co_return;
    }
    // Also guards the dereference of methodId when the request is filled in below.
    if (!m_arguments.methodId) {
        AppSnackbar::showError(this, kNoMethod);
        Q_EMIT sendFinished();
        co_return;
    }
    // Never a request without a member to send it for: the money was transferred by someone who
    // must find the request again.
    if (!(co_await AuthHelper::isLoggedIn()) || !AuthHelper::token() || AuthHelper::token()->isEmpty()) {
        // The condition above may have waited, so the page is tested before the message and the
        // signal.
        if (stillShown(self)) {
            AppSnackbar::showError(this, kSignInFirst);
            Q_EMIT sendFinished();
        }
        co_return;
    }
    if (!stillShown(self)) co_return;
    // The file may have changed since it was chosen: what is sent is checked again.
    const ReceiptFile::Checked checked = ReceiptFile::check(m_receipt->path());
    // A file that no longer passes ends the send but stays in m_receipt, so the page still shows
    // it as chosen.
    if (!checked.file) {
        AppSnackbar::showError(this, checked.problem);
        Q_EMIT sendFinished();
        co_return;
    }

    // Refers into m_arguments and so is valid only as long as the page; sentOrder below is the
    // copy for use after the wait.
    const CardOrder &order = m_arguments.order;
    PurchaseRequest request;
    request.paymentMethodId = *m_arguments.methodId;
    request.amount = decimalAmountText(order.amount);
    request.couponType = order.couponType;
    request.senderName = m_senderName->text();
    request.senderNumber = m_senderNumber->text();
    request.studentName = order.studentName;
    request.subject = order.subject;
    request.university = order.university;
    request.phoneContact = order.phone;
    request.governorate = order.governorate;
    request.address = order.address;
    request.imagePath = m_receipt->path();

    // Everything needed after the request is copied now, since the page and m_arguments may be
    // destroyed meanwhile. Reading the member id here also files the request under the member who
    // sent it, even if the sign-in changes before the answer.
    const CardOrder sentOrder = order;
    const QString methodName = m_arguments.methodName;
    const QString memberId = AuthHelper::memberId().value_or(QString());
    setSubmitting(true);
    std::optional<qint64> requestId;
    // Kept apart from requestId because a request can be sent and still have no id: an unreadable
    // answer sets sent to true and leaves requestId empty, while the other exceptions leave both
    // unset and fill failure.
    bool sent = false;
    bool unsaved = false;
    QString failure;
    // The lambda captures request by reference. That holds because request lives in the
    // coroutine's frame, not in the page.
    try {
        // Not tied to the page: a request under way when the page closes still ends and is
        // remembered below, so the student finds it under the purchase requests.
        requestId = co_await RequestScope::runIn(
            nullptr, [&] { return sl().get<CoursesRepository>().submitPurchaseRequest(request); });
        sent = true;
    } catch (const DecodeError &) {
        // Taken, but the answer names no request: the verification page says so.
        sent = true;
    } catch (const ServerException &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Runs before the page is tested, so the entry is stored even when the page has closed. Only
    // locals and shared services are used here.
    if (requestId) {
        PurchaseRequestStore::Entry entry;
        entry.id = *requestId;
        // The verification page works out the time left from this moment when the request is
        // followed again.
        entry.submittedAt = ReviewClock::current().now();
        entry.couponType = sentOrder.couponType;
        entry.amount = sentOrder.amount;
        entry.methodName = methodName;
        entry.courseId = sentOrder.courseId;
        if (!PurchaseRequestStore::instance()->remember(memberId, entry)) {
            // Travels with the route arguments, so the verification page can show the notice with
            // the request number.
            unsaved = true;
            // The page may be gone: the student hears of it at once wherever they are.
            if (!stillShown(self)) AppSnackbar::showError(PaymentVerificationScreen::unsavedText(*requestId));
        }
    }
    if (!stillShown(self)) co_return;
    // Ends the running state before the outcome is looked at, so after a failure the same fields
    // and receipt can be sent again.
    self->setSubmitting(false);
    if (!sent) {
        AppSnackbar::showError(self, kSendFailed + failure);
        Q_EMIT self->sendFinished();
        co_return;
    }
    // The replacement goes through the root navigator and not through this page, so it is made
    // only while this page is the current one. requestId may be empty here, after an answer that
    // could not be decoded.
    if (self->isCurrent()) {
        if (Navigator *navigator = Navigator::root())
            navigator->replace(Routes::checkoutVerification,
                               PurchaseRoute::verificationArguments(requestId, false, unsaved));
    }
}
