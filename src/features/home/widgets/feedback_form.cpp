/*
 * Shows and runs the opinion form. Return in either field and the button both lead to send(),
 * which checks the trimmed texts and starts submit(); that coroutine posts them through
 * HomeRepository and reports the outcome in a snackbar. The button's sending flag is the form's
 * only busy state: send() reads it, submit() sets and clears it.
 */
#include "features/home/widgets/feedback_form.h"

#include "core/cache/auth_helper.h"
#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/hover_scale_handler.h"
#include "core/widgets/spinner_ring.h"
#include "features/home/repositories/home_repository.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QtDebug>

namespace {
const ThemeColors &colors() {
    return AppTheme::instance()->colors();
}
} // namespace

SendButton::SendButton(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FeedbackSend"));
    // The size is fixed first because width() and height() are used below to centre the spinner.
    setFixedSize(sizeHint());
    m_spinner = new SpinnerRing(colors().onPrimary, 20, this);
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_spinner->hide();
}

void SendButton::setSending(bool sending) {
    m_sending = sending;
    m_spinner->setVisible(sending);
    update();
}

void SendButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_sending ? colors().textSecondary : colors().primary);
    painter.drawRoundedRect(QRectF(rect()), 24, 24);
    // No text while sending: the spinner occupies the middle of the pill.
    if (m_sending) return;
    painter.setPen(colors().onPrimary);
    painter.setFont(AppTypography::styled(AppTypography::Style::button, 16, 700));
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("إرسال"));
}

FeedbackForm::FeedbackForm(bool wide, QWidget *parent)
    : QWidget(parent)
    , m_wide(wide) {
    setObjectName(QStringLiteral("FeedbackForm"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("FeedbackName"));
    m_name->setPlaceholderText(QStringLiteral("الاسم"));
    m_name->setAccessibleName(QStringLiteral("الاسم"));
    // A guest starts with an empty field, and so does a signed-in user without a name.
    m_name->setText(AuthHelper::loggedIn() ? AuthHelper::name().value_or(QString()) : QString());
    m_message = new QLineEdit(this);
    m_message->setObjectName(QStringLiteral("FeedbackMessage"));
    m_message->setPlaceholderText(QStringLiteral("ما تود قوله"));
    m_message->setAccessibleName(QStringLiteral("رسالتك"));
    for (QLineEdit *field : {m_name, m_message}) {
        field->setMinimumHeight(48);
        field->setFont(AppTypography::bodyLarge());
        connect(field, &QLineEdit::returnPressed, this, &FeedbackForm::send);
    }
    m_button = new SendButton(this);
    m_send = new HoverScaleHandler(
        m_button, [this] { send(); }, this);
    m_send->setAccessibleName(QStringLiteral("إرسال"));
    m_send->setObjectName(QStringLiteral("FeedbackSendHandler"));
    // The form's edges run through the button's sides: keep its growth and ring inside.
    m_send->keepGrowthInside(24);
    // Comes last, as it places all three widgets.
    arrange();
}

void FeedbackForm::setWide(bool wide) {
    // HomeScreen calls this after each build step, mostly with an unchanged value; the layout is
    // then left as it is.
    if (wide == m_wide) return;
    m_wide = wide;
    arrange();
}

void FeedbackForm::arrange() {
    // A widget accepts a new layout only when it has none, so the old one goes first. Deleting a
    // layout leaves its widgets alive, and with them the typed text. On the first call m_layout is
    // null and nothing happens.
    delete m_layout;
    if (m_wide) {
        auto *row = new QHBoxLayout(this);
        row->setSpacing(16);
        row->addWidget(m_name, 1);
        // The stretches share what the button and gaps leave 1 to 3: of 800, about 200 for the
        // name and 600 for the message.
        row->addWidget(m_message, 3);
        row->addWidget(m_send, 0, Qt::AlignVCenter);
        m_layout = row;
    } else {
        auto *column = new QVBoxLayout(this);
        column->setSpacing(12);
        column->addWidget(m_name);
        column->addWidget(m_message);
        column->addWidget(m_send, 0, Qt::AlignHCenter);
        m_layout = column;
    }
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void FeedbackForm::setSending(bool sending) {
    m_button->setSending(sending);
}

void FeedbackForm::send() {
    // Return in a field can still arrive while a post is under way; without this check the opinion
    // would be sent twice.
    if (isSending()) return;
    const QString name = m_name->text().trimmed();
    const QString message = m_message->text().trimmed();
    if (name.isEmpty() || message.isEmpty()) {
        AppSnackbar::showError(this, kEmptyError);
        return;
    }
    submit(message, name);
}

// A QCoro task starts at once and runs on although send() drops it. Nobody awaits it, so failures
// must be caught here to reach the user.
QCoro::Task<> FeedbackForm::submit(QString message, QString name) {
    QPointer self(this);
    setSending(true);
    bool ok = false;
    try {
        co_await sl().get<HomeRepository>().submitComment(message, name);
        ok = true;
    } catch (const std::exception &e) {
        qDebug().noquote() << "Feedback: " << e.what();
    } catch (...) {
    }
    // The form may be destroyed during the wait, so no member is touched before this check.
    if (!self) co_return;
    if (ok) {
        m_message->clear();
        if (!AuthHelper::loggedIn()) m_name->clear();
        AppSnackbar::showSuccess(this, kSent);
    } else {
        AppSnackbar::showError(this, kFailed);
    }
    // Reached on success and failure alike, since the handlers above fall through; otherwise the
    // form would stay blocked.
    setSending(false);
}
