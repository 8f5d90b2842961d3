/*
 * Shows the balance and past withdrawals and sends a new withdrawal request. fetch asks for
 * statistics, history and payout methods in turn and takes them over together or not at all;
 * fillMethods, showData and showState then bring the widgets up to date. The chosen method is held
 * by name in m_selected, so it survives a refill of the combo box. submit checks the form against
 * that choice and the last fetched balance, sends the request, and fetches again so that the
 * server's new figures appear.
 */
#include "features/captain/pages/withdraw_page.h"

#include "core/di/service_locator.h"
#include "core/errors/failure_text.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "features/captain/repositories/captain_repository.h"
#include "features/captain/widgets/balance_card.h"
#include "features/captain/widgets/busy_button.h"
#include "features/captain/widgets/captain_dialogs.h"
#include "features/captain/widgets/dash_card.h"
#include "features/captain/widgets/loading_block.h"
#include "features/captain/widgets/page_heading.h"
#include "features/captain/widgets/withdrawal_row.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QtDebug>

#include <cmath>

namespace {

// The 48 added to the limit equals the default insets, 24 left and 24 right. The one step makes
// class 0 the narrow layout that applyWidth looks for.
DashboardPage::Options withdrawFrame() {
    DashboardPage::Options options;
    options.maxContentWidth = WithdrawPage::kMaxWidth + 48;
    options.widthSteps = {WithdrawPage::kNarrowBelow};
    options.measure = DashboardPage::Measure::Window;
    return options;
}

QLabel *fieldLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    AppStyle::setFont(label, AppTypography::styled(AppTypography::Style::labelLarge, 15, 700));
    AppStyle::setTone(label, AppStyle::Tone::Main);
    return label;
}

QLineEdit *lineField(const QString &label, const QString &hint, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setAccessibleName(label);
    field->setPlaceholderText(hint);
    field->setLayoutDirection(Qt::RightToLeft);
    field->setFont(AppTypography::bodyLarge());
    // An action without an icon holds the leading place. setLeadingIcon takes the field's first
    // action, so this one has to be added before others.
    field->addAction(new QAction(field), QLineEdit::LeadingPosition);
    return field;
}

void setLeadingIcon(QLineEdit *field, const QString &icon, const QColor &colour) {
    const QList<QAction *> actions = field->actions();
    if (!actions.isEmpty()) actions.first()->setIcon(AppIcon::icon(icon, colour, 20));
}

} // namespace

// Inactive methods are left out, and one without a name gives an empty entry. kOther is appended
// unless it is listed already, so the result is never empty: no methods at all gives just kOther.
QStringList WithdrawPage::methodNames(const std::vector<PayoutMethod> &methods) {
    QStringList names;
    for (const PayoutMethod &method : methods)
        if (method.isActive) names.append(method.name.value_or(QString()));
    if (!names.contains(kOther)) names.append(kOther);
    return names;
}

// Reads an amount typed with Western, Arabic-Indic or Persian digits by mapping each to '0' to '9'
// by its distance from that script's zero: "١٢٫٥" becomes "12.5" and gives 12.5. The sign is not
// judged here; submit refuses zero and less.
std::optional<double> WithdrawPage::amountOf(const QString &typed) {
    QString text = typed.trimmed();
    for (QChar &ch : text) {
        if (ch >= QChar(0x0660) && ch <= QChar(0x0669)) // ٠ to ٩
            ch = QChar(u'0' + (ch.unicode() - 0x0660));
        else if (ch >= QChar(0x06F0) && ch <= QChar(0x06F9)) // ۰ to ۹
            ch = QChar(u'0' + (ch.unicode() - 0x06F0));
        else if (ch == QChar(0x066B)) // ٫
            ch = u'.';
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

WithdrawPage::WithdrawPage(QWidget *parent)
    : DashboardPage(withdrawFrame(), parent) {
    setObjectName(QStringLiteral("WithdrawPage"));
    setWindowTitle(kTitle);
    QWidget *content = column();
    QVBoxLayout *layout = columnLayout();

    m_progress = loadingBlock(content);
    layout->addWidget(m_progress);

    m_body = new QWidget(content);
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(24);
    layout->addWidget(m_body);
    m_heading = new PageHeading(kTitle, kSubtitle, m_body);
    body->addWidget(m_heading);
    m_staleBand = new LoadStateView(m_body);
    m_staleBand->setSpinnerShown(false); // the loading block says it
    connect(m_staleBand, &LoadStateView::retryRequested, this, &WithdrawPage::refresh);
    body->addWidget(m_staleBand);

    // The request form and the balance card: side by side on wide windows, stacked on narrow ones.
    m_cards = new QBoxLayout(QBoxLayout::TopToBottom);
    m_cards->setSpacing(24);
    body->addLayout(m_cards);
    m_balance = new BalanceCard(m_body);
    m_balance->setMinimumHeight(230);

    m_form = new DashCard(m_body, 20);
    m_form->setObjectName(QStringLiteral("WithdrawForm"));
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(24, 24, 24, 24);
    form->setSpacing(10);
    auto *formTitle = new HeadingLabel(kFormTitle, 2, m_form);
    AppStyle::setFont(formTitle, AppTypography::styled(AppTypography::Style::h5, 19, 700));
    AppStyle::setTone(formTitle, AppStyle::Tone::Main);
    form->addWidget(formTitle);
    form->addSpacing(6);
    form->addWidget(fieldLabel(kMethodLabel, m_form));
    m_method = new QComboBox(m_form);
    m_method->setObjectName(QStringLiteral("WithdrawMethod"));
    m_method->setAccessibleName(kMethodLabel);
    m_method->setPlaceholderText(kMethodHint);
    m_method->setFont(AppTypography::bodyLarge());
    m_method->setIconSize(QSize(20, 20));
    // activated comes from the user's choice and not from setCurrentIndex, so selectMethod can set
    // the index without being called again. A negative index means no choice.
    connect(m_method, &QComboBox::activated, this, [this](int index) {
        selectMethod(index < 0 ? std::nullopt : std::optional(m_method->itemText(index)));
    });
    form->addWidget(m_method);

    m_descriptionBox = new QWidget(m_form);
    auto *description = new QVBoxLayout(m_descriptionBox);
    description->setContentsMargins(0, 8, 0, 0);
    description->setSpacing(10);
    description->addWidget(fieldLabel(kDescriptionLabel, m_descriptionBox));
    m_description = new QLineEdit(m_descriptionBox);
    m_description->setObjectName(QStringLiteral("WithdrawDescription"));
    m_description->setAccessibleName(kDescriptionLabel);
    m_description->setPlaceholderText(kDescriptionHint);
    m_description->setLayoutDirection(Qt::RightToLeft);
    m_description->setFont(AppTypography::bodyLarge());
    m_description->setMaxLength(150);
    description->addWidget(m_description);
    m_descriptionBox->hide();
    form->addWidget(m_descriptionBox);

    form->addSpacing(8);
    form->addWidget(fieldLabel(kAmountLabel, m_form));
    m_amount = lineField(kAmountLabel, kAmountHint, m_form);
    m_amount->setObjectName(QStringLiteral("WithdrawAmount"));
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_amount->setMaxLength(20);
    form->addWidget(m_amount);
    form->addSpacing(8);
    form->addWidget(fieldLabel(kAccountLabel, m_form));
    m_account = lineField(kAccountLabel, kAccountHint, m_form);
    m_account->setObjectName(QStringLiteral("WithdrawAccount"));
    m_account->setMaxLength(300);
    form->addWidget(m_account);
    form->addSpacing(12);
    m_submit = new BusyButton(kSubmit, {}, m_form);
    m_submit->setObjectName(QStringLiteral("WithdrawSubmit"));
    connect(m_submit, &BusyButton::activated, this, [this] { submit(); });
    // Return presses the button instead of calling submit, so both ways of sending take the same
    // path.
    for (QLineEdit *field : {m_description, m_amount, m_account})
        connect(field, &QLineEdit::returnPressed, m_submit, &QPushButton::click);
    form->addWidget(m_submit);
    form->addStretch(1);

    // The past requests.
    auto *history = new QVBoxLayout;
    history->setSpacing(12);
    auto *historyTitle = new HeadingLabel(kHistory, 2, m_body);
    AppStyle::setFont(historyTitle, AppTypography::styled(AppTypography::Style::h5, 19, 700));
    AppStyle::setTone(historyTitle, AppStyle::Tone::Main);
    history->addWidget(historyTitle);
    m_noHistory = new QLabel(kNoHistory, m_body);
    m_noHistory->setObjectName(QStringLiteral("WithdrawNoHistory"));
    m_noHistory->setAlignment(Qt::AlignCenter);
    m_noHistory->setMinimumHeight(80);
    AppStyle::setTone(m_noHistory, AppStyle::Tone::Secondary);
    history->addWidget(m_noHistory);
    // A layout of its own, so fillHistory can empty it without touching the title or m_noHistory.
    m_historyList = new QVBoxLayout;
    m_historyList->setSpacing(10);
    history->addLayout(m_historyList);
    body->addLayout(history);

    connect(this, &DashboardPage::widthClassChanged, this, &WithdrawPage::applyWidth);
    applyWidth();
    fillMethods();
    showData();
    restyle();
    showState();
    QMetaObject::invokeMethod(
        this, [this] { fetch(); }, Qt::QueuedConnection);
}

// Both cards are removed and added again because their order, and not just the direction, changes
// between the layouts. Side by side at 2 to 1, a width of 924 leaves 900 after the spacing: 600
// for the form and 300 for the balance, if their size limits allow it.
void WithdrawPage::applyWidth() {
    const bool narrow = widthClass() == 0;
    m_heading->setNarrow(narrow);
    // Wide: the form (2 parts) beside the card (1 part), tops aligned; narrow: the card first.
    m_cards->removeWidget(m_form);
    m_cards->removeWidget(m_balance);
    m_cards->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (narrow) {
        m_cards->addWidget(m_balance);
        m_cards->addWidget(m_form);
    } else {
        m_cards->addWidget(m_form, 2, Qt::AlignTop);
        m_cards->addWidget(m_balance, 1, Qt::AlignTop);
    }
}

void WithdrawPage::refresh() {
    fetch();
}

QCoro::Task<> WithdrawPage::fetch() {
    QPointer<WithdrawPage> self(this);
    const quint64 generation = ++m_generation;
    m_loading = true;
    showState();
    std::optional<CaptainStats> stats;
    std::optional<std::vector<WithdrawalRecord>> history;
    std::optional<std::vector<PayoutMethod>> methods;
    std::exception_ptr failure;
    try {
        // The requests run one after another: a throw skips those that remain, and a page that has
        // gone sends no more of them.
        stats = co_await requests()->run([] { return sl().get<CaptainRepository>().getStats(); });
        if (!stillShown(self)) co_return;
        history =
            co_await requests()->run([] { return sl().get<CaptainRepository>().getWithdrawalHistory(); });
        if (!stillShown(self)) co_return;
        methods = co_await requests()->run([] { return sl().get<CaptainRepository>().getPaymentMethods(); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("Error fetching withdraw data: ") + failureText(failure);
    if (!stillShown(self) || generation != self->m_generation) co_return;
    if (!failure && stats && history && methods) {
        self->m_stats = std::move(*stats);
        self->m_history = std::move(*history);
        self->m_methods = methodNames(*methods);
        // A choice that is no longer offered is dropped before fillMethods looks up its index.
        // kOther cannot be lost this way, as methodNames always includes it.
        if (self->m_selected && !self->m_methods.contains(*self->m_selected)) self->m_selected.reset();
        self->fillMethods();
        self->showData();
    }
    self->m_stale = bool(failure);
    if (failure)
        self->m_staleBand->setFailed(failure);
    else
        self->m_staleBand->setLoaded();
    self->m_loading = false;
    // Needed after the band's update: showData set the visibility of m_noHistory while the band
    // still had its earlier state.
    self->showState();
    Q_EMIT self->dataLoaded();
}

// The body is hidden as a whole while loading, and the band with it, since the band is a child of
// m_body here.
void WithdrawPage::showState() {
    m_progress->setVisible(m_loading);
    m_body->setVisible(!m_loading);
    // No balance made of zeros: the figures show once an answer has given them.
    m_balance->setVisible(m_staleBand->hasContent());
    m_noHistory->setVisible(m_history.empty() && m_staleBand->hasContent());
}

void WithdrawPage::showData() {
    m_balance->setFigures(m_stats.balance(), m_stats.withdrawn());
    fillHistory();
}

// Clearing the combo box loses its selection, so the index is set again from m_selected; -1 shows
// the placeholder. An empty m_selected is not equal to kOther, which hides the description. The
// new items have no icons until restyle gives them theirs.
void WithdrawPage::fillMethods() {
    m_method->clear();
    m_method->addItems(m_methods);
    m_method->setCurrentIndex(m_selected ? int(m_methods.indexOf(*m_selected)) : -1);
    m_descriptionBox->setVisible(m_selected == kOther);
    restyle();
}

// A name that is not in m_methods counts as no choice, so m_selected and the combo box stay in
// step.
void WithdrawPage::selectMethod(const std::optional<QString> &name) {
    m_selected = name && m_methods.contains(*name) ? name : std::nullopt;
    m_method->setCurrentIndex(m_selected ? int(m_methods.indexOf(*m_selected)) : -1);
    m_descriptionBox->setVisible(m_selected == kOther);
}

// takeAt hands over the layout item but not its widget, so both have to be disposed of; without
// that the old rows would stay on the page beside the new ones.
void WithdrawPage::fillHistory() {
    while (QLayoutItem *item = m_historyList->takeAt(0)) {
        if (QWidget *widget = item->widget()) widget->deleteLater();
        delete item;
    }
    for (const WithdrawalRecord &withdrawal : m_history)
        m_historyList->addWidget(new WithdrawalRow(withdrawal, m_body));
    m_noHistory->setVisible(m_history.empty() && m_staleBand->hasContent());
}

QCoro::Task<> WithdrawPage::submit() {
    // Holds back a second request while one is being sent; m_submitting is set before the first
    // wait.
    if (m_submitting) co_return;
    QPointer<WithdrawPage> self(this);
    const bool other = m_selected == kOther;
    // Text is not trimmed for this test: an amount of blanks passes here and is refused by
    // amountOf. The description counts just for kOther.
    if (!m_selected || m_amount->text().isEmpty() || m_account->text().isEmpty() ||
        (other && m_description->text().isEmpty())) {
        AppSnackbar::showError(this, kMissing);
        Q_EMIT submitFinished();
        co_return;
    }
    const std::optional<double> amount = amountOf(m_amount->text());
    if (!amount || !(*amount > 0)) {
        AppSnackbar::showError(this, kBadAmount);
        Q_EMIT submitFinished();
        co_return;
    }
    // A balance that does not read as a number counts as 0: nothing is asked for that the page
    // cannot show to be covered (the server checks again in any case).
    if (*amount > m_stats.balanceValue()) {
        AppSnackbar::showError(this, kOverBalance);
        Q_EMIT submitFinished();
        co_return;
    }
    m_submitting = true;
    m_submit->setBusy(true);
    // For kOther the description is joined on, as in kOther followed by " - cash". Method and
    // account are copied before the wait, so typing meanwhile does not change what is sent.
    const QString method = other ? kOther + QStringLiteral(" - ") + m_description->text() : *m_selected;
    const QString account = m_account->text();
    std::exception_ptr failure;
    try {
        co_await requests()->run(
            [&] { return sl().get<CaptainRepository>().requestWithdrawal(account, method, *amount); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (!stillShown(self)) co_return;
    m_submitting = false;
    m_submit->setBusy(false);
    if (failure) {
        AppSnackbar::showError(this, kFailed + failureText(failure));
        Q_EMIT submitFinished();
        co_return;
    }
    // Not awaited: the new figures load while the dialog is open. The signal is sent before the
    // dialog too, so listeners need not wait for it to be closed. After a failure neither happens
    // and the form keeps its text.
    fetch();
    Q_EMIT submitFinished();
    const std::optional<bool> understood =
        co_await OverlayHost::of(this)->showDialog<bool>(new DoneDialog(kSentTitle, kSentText, kUnderstood));
    // Tests whether there was an answer, not its value; without one the form stays filled.
    if (!stillShown(self) || !understood) co_return;
    self->clearForm();
}

void WithdrawPage::clearForm() {
    m_amount->clear();
    m_account->clear();
    m_description->clear();
    selectMethod(std::nullopt);
}

// Icons keep the colour they were made with. The combo box holds one per item, so fillMethods
// calls this again after replacing the items.
void WithdrawPage::restyle() {
    const ThemeColors &c = AppTheme::instance()->colors();
    const QColor icon = Contrast::readable(c.textSecondary, c.fieldFill, 3.0);
    setLeadingIcon(m_amount, QStringLiteral(":/assets/icons/money.svg"), icon);
    setLeadingIcon(m_account, QStringLiteral(":/assets/icons/badge.svg"), icon);
    const QIcon bank = AppIcon::icon(QStringLiteral("account_balance"), icon, 20);
    for (int i = 0; i < m_method->count(); ++i)
        m_method->setItemIcon(i, bank);
}
