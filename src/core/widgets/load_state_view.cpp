/*
 * Shows the state of a page's load: a spinner while nothing has been loaded yet, a failure box
 * with a retry button, or nothing at all. The setters record state, cause and whether content
 * exists, and apply turns these into visibility, accessible names and the stateChanged signal. The
 * view loads nothing itself: the button, the page's keys and a regained connection all end in
 * retryRequested.
 */
#include "core/widgets/load_state_view.h"

#include "core/api/connection_state.h"
#include "core/api/session_expiry.h"
#include "core/errors/failure_text.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/spinner_ring.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

const QString kKeysName = QStringLiteral("LoadStateRetryKeys");

const QList<QKeySequence> &retryKeys() {
    static const QList<QKeySequence> keys{QKeySequence(Qt::Key_F5),
                                          QKeySequence(Qt::ControlModifier | Qt::Key_R)};
    return keys;
}

// The page (or window) the block belongs to: the keys work anywhere on it.
QWidget *pageOf(QWidget *widget) {
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (w->inherits("Page")) return w;
        // No page above: the topmost widget takes the keys instead.
        if (!w->parentWidget()) return w;
    }
    return nullptr;
}

// A page that refreshes itself with these keys already (the dashboard, the devices) keeps them:
// its refresh is the retry.
bool hasOwnRetryKeys(const QWidget *page) {
    for (const QShortcut *shortcut : page->findChildren<QShortcut *>(Qt::FindDirectChildrenOnly)) {
        // Keys put there by an earlier failure, of this view or another on the page, count too, so
        // they are not added twice; two shortcuts on one key would be ambiguous and neither would
        // fire normally.
        if (shortcut->objectName() == kKeysName) return true;
        if (retryKeys().contains(shortcut->key())) return true;
    }
    return false;
}

} // namespace

LoadStateView::LoadStateView(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("LoadState"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_spinner = new SpinnerRing(AppTheme::instance()->colors().primary, 40, this);
    m_spinner->setAccessibleName(kLoading);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);

    m_failedBox = new QWidget(this);
    m_failedBox->setObjectName(QStringLiteral("LoadStateFailure"));
    m_failedBox->setAttribute(Qt::WA_StyledBackground, true);
    AppStyle::setVariant(m_failedBox, "warning");
    auto *row = new QHBoxLayout(m_failedBox);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_message = new QLabel(m_failedBox);
    m_message->setObjectName(QStringLiteral("LoadStateMessage"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    AppStyle::setTone(m_message, AppStyle::Tone::Main);
    AppStyle::setFont(m_message, AppTypography::styled(AppTypography::Style::bodyLarge, 15, 700));
    texts->addWidget(m_message);
    m_keptNote = new QLabel(kKeptNote, m_failedBox);
    m_keptNote->setObjectName(QStringLiteral("LoadStateKeptNote"));
    m_keptNote->setWordWrap(true);
    m_keptNote->setTextFormat(Qt::PlainText);
    AppStyle::setTone(m_keptNote, AppStyle::Tone::Main);
    texts->addWidget(m_keptNote);
    row->addLayout(texts, 1);
    m_retry = new QPushButton(kRetry, m_failedBox);
    m_retry->setObjectName(QStringLiteral("LoadStateRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setToolTip(QStringLiteral("F5"));
    AppStyle::setVariant(m_retry, "dashText");
    connect(m_retry, &QPushButton::clicked, this, &LoadStateView::retryRequested);
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    layout->addWidget(m_failedBox);

    connect(ConnectionState::instance(), &ConnectionState::reconnected, this,
            &LoadStateView::retryIfReconnected);
    apply();
}

void LoadStateView::setLoading() {
    m_state = State::Loading;
    apply();
}

void LoadStateView::setLoaded() {
    m_state = State::Loaded;
    // Stays set from here on: later loads show no spinner, and later failures add the note about
    // kept content.
    m_hasContent = true;
    m_cause.reset();
    apply();
}

// Classifies the exception and passes a real cause to the other overload. An empty cause stands
// for a cancelled load, or a refusal after the session ended, and shows no new failure.
void LoadStateView::setFailed(const std::exception_ptr &failure) {
    std::optional<LoadFailure> cause = LoadFailures::classify(failure);
    // Logged before the cause is looked at, so cancelled loads leave a line as well.
    qWarning().noquote() << QStringLiteral("Load failed:") << failureText(failure);
    // The session has ended over this refusal: the sign-in page and its notice say it all.
    if (SessionExpiry::instance()->hasEnded() && LoadFailures::isSessionRefusal(failure)) cause.reset();
    if (!cause) {
        // Cancelled: whoever cancelled it is leaving; the view goes back to what it had.
        if (m_state == State::Loading)
            m_state = m_cause ? State::Failed : m_hasContent ? State::Loaded : State::Loading;
        // setLoading leaves m_cause alone, so a cancelled retry brings the earlier failure back;
        // with neither cause nor content the view stays loading.
        apply();
        return;
    }
    setFailed(*cause);
}

void LoadStateView::setFailed(LoadFailure cause) {
    m_state = State::Failed;
    m_cause = cause;
    // The text must be set before apply, which reads it for the accessible name.
    m_message->setText(LoadFailures::sentence(cause));
    installShortcuts();
    apply();
}

void LoadStateView::setSpinnerShown(bool shown) {
    m_spinnerShown = shown;
    apply();
}

// Works everything out afresh from the fields, so it can run after any change. It emits
// stateChanged each time, even when only the spinner setting changed.
void LoadStateView::apply() {
    const bool failed = m_state == State::Failed;
    const bool spinning = m_state == State::Loading && !m_hasContent && m_spinnerShown;
    m_spinner->setVisible(spinning);
    m_failedBox->setVisible(failed);
    m_keptNote->setVisible(failed && m_hasContent);
    const QString name = failed ? m_message->text() : spinning ? kLoading : QString();
    setAccessibleName(name);
    m_failedBox->setAccessibleName(name);
    // A reload over existing content hides the whole block, and so does a finished load.
    setVisible(failed || spinning);
    Q_EMIT stateChanged(m_state);
}

// Runs at each failure, on the page the view sits in at that moment. The check covers both keys
// together: a page with its own F5 gets no Ctrl+R from here either.
void LoadStateView::installShortcuts() {
    QWidget *page = pageOf(this);
    if (!page || hasOwnRetryKeys(page)) return;
    for (const QKeySequence &keys : retryKeys()) {
        auto *shortcut = new QShortcut(keys, page);
        shortcut->setObjectName(kKeysName);
        // Active while the focus is on the page or inside it, so other pages in the same window do
        // not react.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, page, [page] { retryAllIn(page); });
    }
}

// One set of keys serves every view under the page; hidden views and those that have not failed
// are passed over.
void LoadStateView::retryAllIn(QWidget *root) {
    for (LoadStateView *view : root->findChildren<LoadStateView *>())
        if (view->isFailed() && view->isVisible()) Q_EMIT view->retryRequested();
}

void LoadStateView::retryIfReconnected() {
    // Only a view that failed for want of a connection: a server error would only fail again.
    if (isFailed() && m_cause == LoadFailure::NoConnection && isVisible()) Q_EMIT retryRequested();
}

// Spontaneous shows, such as a window being restored by the system, do not retry. The call is
// queued so that it runs after the show has finished, and retryIfReconnected then checks state,
// cause and visibility again, as they may have changed meanwhile.
void LoadStateView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Shown again (its page uncovered) after the server came back while it was hidden.
    if (isFailed() && m_cause == LoadFailure::NoConnection && !ConnectionState::instance()->isOffline() &&
        !event->spontaneous())
        QMetaObject::invokeMethod(this, &LoadStateView::retryIfReconnected, Qt::QueuedConnection);
}
