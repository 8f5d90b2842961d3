/*
 * Shows the signed-in member's remembered card requests as a column of clickable cards. The
 * constructor builds the fixed widgets once, and reload() refills the changing part from
 * PurchaseRequestStore: at construction, on the store's changed signal and when the page resumes.
 * The local helpers turn one stored entry into a card, with its state shown as text, tone and
 * icon. A click carries only the request's id on to the verification route.
 */
#include "features/purchase/pages/purchase_requests_screen.h"

#include "core/cache/auth_helper.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/hover_scale_handler.h"
#include "features/purchase/purchase_routes.h"
#include "features/purchase/widgets/purchase_widgets.h"

#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// A free function, because the base class constructor needs the options before this page's own
// members exist.
ScaffoldPage::Options frame() {
    ScaffoldPage::Options options;
    options.maxContentWidth = 800;
    options.insets = QMargins(20, 40, 20, 60);
    options.spacing = 16;
    return options;
}

// UnderReview leaves the switch and takes the final return. Without a default label the compiler
// can warn when a State is added. requestCard() repeats the same three-way choice for the icon's
// ink, so the two must change together.
AppStyle::Tone toneOf(PurchaseRequestStore::State state) {
    switch (state) {
    case PurchaseRequestStore::State::Approved:
        return AppStyle::Tone::Primary;
    case PurchaseRequestStore::State::Rejected:
        return AppStyle::Tone::Error;
    case PurchaseRequestStore::State::UnderReview:
        break;
    }
    return AppStyle::Tone::Accent;
}

// The first two results are icon names and the last is a resource path; AppIcon::pixmap() is given
// either kind.
QString iconOf(PurchaseRequestStore::State state) {
    switch (state) {
    case PurchaseRequestStore::State::Approved:
        return QStringLiteral("check_circle");
    case PurchaseRequestStore::State::Rejected:
        return QStringLiteral("error");
    case PurchaseRequestStore::State::UnderReview:
        break;
    }
    return QStringLiteral(":/assets/icons/hourglass.svg");
}

// One remembered request as a card: what was ordered, when, and where it stands.
QWidget *requestCard(const PurchaseRequestStore::Entry &entry) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *card = new SurfaceCard(18);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(14);
    auto *icon = new IconDisc(QStringLiteral("receipt_long"), 48, card);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new QLabel(PurchaseRequestsScreen::requestTitle(entry.id), card);
    AppStyle::setFont(title, AppTypography::styled(AppTypography::Style::h6, 17, 700));
    AppStyle::setTone(title, AppStyle::Tone::Main);
    texts->addWidget(title);
    // Isolated parts keep "VIP" and the amount in their places in the Arabic line.
    const auto isolated = [](const QString &text) -> QString { return QChar(0x2068) + text + QChar(0x2069); };
    // Empty parts are left out together with their separators. Type "VIP", amount "50" and method
    // "Cash" give "VIP - 50 دينار • Cash"; without amount and method only "VIP" remains.
    QString what = isolated(entry.couponType);
    if (!entry.amount.isEmpty())
        what += QStringLiteral(" - ") + isolated(entry.amount) + QStringLiteral(" دينار");
    if (!entry.methodName.isEmpty()) what += QStringLiteral(" • ") + isolated(entry.methodName);
    auto *details = new QLabel(what, card);
    details->setWordWrap(true);
    // Stored text is shown literally; QLabel's automatic format detection could otherwise render
    // it as markup.
    details->setTextFormat(Qt::PlainText);
    AppStyle::setTone(details, AppStyle::Tone::Secondary);
    texts->addWidget(details);
    // The stored time is UTC and is shown in local time: 21:30 on 2024/05/01 becomes 2024/05/02
    // 00:30 at UTC+3. The C locale keeps Western digits whatever the user's locale is.
    auto *when = new QLabel(
        QLocale::c().toString(entry.submittedAt.toLocalTime(), QStringLiteral("yyyy/MM/dd hh:mm")), card);
    // Left-to-right keeps date and time in order. It also makes AlignRight mean the physical right
    // edge, which Qt would mirror in a right-to-left widget.
    when->setLayoutDirection(Qt::LeftToRight);
    when->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AppStyle::setFont(when, AppTypography::bodySmall());
    AppStyle::setTone(when, AppStyle::Tone::Secondary);
    texts->addWidget(when);
    // The stretch gives the texts the spare width, so the state box keeps its natural size at the
    // end of the row.
    row->addLayout(texts, 1);

    auto *stateBox = new QHBoxLayout;
    stateBox->setSpacing(6);
    auto *stateIcon = new QLabel(card);
    // The pixmap needs a concrete colour, not a tone, so the colour is read from the theme when
    // the card is built.
    const QColor ink = entry.state == PurchaseRequestStore::State::Approved   ? colors.primaryText
                       : entry.state == PurchaseRequestStore::State::Rejected ? colors.error
                                                                              : colors.accentText;
    stateIcon->setPixmap(AppIcon::pixmap(iconOf(entry.state), 20, ink));
    stateBox->addWidget(stateIcon);
    auto *state = new QLabel(PurchaseRequestsScreen::stateText(entry.state), card);
    state->setObjectName(QStringLiteral("PurchaseRequestState"));
    AppStyle::setFont(state, AppTypography::styled(AppTypography::Style::bodyLarge, 15, 700));
    AppStyle::setTone(state, toneOf(entry.state));
    stateBox->addWidget(state);
    row->addLayout(stateBox);
    return card;
}

} // namespace

QString PurchaseRequestsScreen::stateText(PurchaseRequestStore::State state) {
    switch (state) {
    case PurchaseRequestStore::State::Approved:
        return QStringLiteral("تمت الموافقة");
    case PurchaseRequestStore::State::Rejected:
        return QStringLiteral("مرفوض");
    case PurchaseRequestStore::State::UnderReview:
        break;
    }
    return QStringLiteral("قيد المراجعة");
}

// %1 writes the id in plain digits without grouping, so 1234567 stays "1234567" in any locale.
QString PurchaseRequestsScreen::requestTitle(qint64 id) {
    return QStringLiteral("طلب رقم %1").arg(id);
}

// The order of the additions to columnLayout() is the order on the page: title, text, set-aside
// notice, empty message, order button, list. The member widgets and m_list must exist before the
// closing reload(), which uses them without null checks.
PurchaseRequestsScreen::PurchaseRequestsScreen(QWidget *parent)
    : ScaffoldPage(frame(), parent) {
    setObjectName(QStringLiteral("PurchaseRequestsScreen"));
    setWindowTitle(kTitle);
    auto *title = new HeadingLabel(kTitle, 1, column());
    AppStyle::setFont(title, AppTypography::styled(AppTypography::Style::h3, 26, 700));
    AppStyle::setTone(title, AppStyle::Tone::Primary);
    columnLayout()->addWidget(title);
    auto *text = new QLabel(kText, column());
    text->setWordWrap(true);
    AppStyle::setTone(text, AppStyle::Tone::Secondary);
    columnLayout()->addWidget(text);

    m_setAside = storeNotice(QString(), column());
    m_setAside->setObjectName(QStringLiteral("PurchaseRequestsSetAside"));
    m_setAside->hide();
    columnLayout()->addWidget(m_setAside);

    m_empty = new QLabel(kEmpty, column());
    m_empty->setObjectName(QStringLiteral("PurchaseRequestsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    AppStyle::setFont(m_empty, AppTypography::styled(AppTypography::Style::h6, 17, 700));
    AppStyle::setTone(m_empty, AppStyle::Tone::Main);
    columnLayout()->addWidget(m_empty);
    auto *order = new CustomButton(kOrderCard, [] { Navigator::pushOnRoot(Routes::purchase); });
    order->setParent(column());
    order->setOutlined(true);
    m_emptyAction = order;
    columnLayout()->addWidget(order);

    m_list = new QVBoxLayout;
    m_list->setSpacing(14);
    columnLayout()->addLayout(m_list);

    // The signal's member id is ignored, because reload() looks up the signed-in member itself.
    // Passing this as context ends the connection with the page, while the store lives on.
    connect(PurchaseRequestStore::instance(), &PurchaseRequestStore::changed, this, [this] { reload(); });
    connect(this, &Page::resumed, this, &PurchaseRequestsScreen::reload);
    reload();
}

// Rebuilds the rows from scratch instead of comparing old and new entries, so pointers taken
// earlier from rows() must not be kept across a reload.
void PurchaseRequestsScreen::reload() {
    // Deletion is deferred because a row's own click callback may still be running when the store
    // reports a change.
    for (HoverScaleHandler *row : std::as_const(m_rows))
        row->deleteLater();
    m_rows.clear();
    // Without a signed-in member the id is empty; the store then returns no requests and no
    // set-aside copy, and the page shows its empty state.
    const QString member = AuthHelper::memberId().value_or(QString());
    // Read the requests before asking for the set-aside copy: reading is what sets an unreadable
    // file aside, so the opposite order would miss one found by this very read.
    m_entries = PurchaseRequestStore::instance()->requests(member);
    if (const auto copy = PurchaseRequestStore::instance()->setAsideCopy(member)) {
        // The path reads left to right inside the Arabic sentence.
        const QString text = kSetAside.arg(QChar(0x2066) + QDir::toNativeSeparators(*copy) + QChar(0x2069));
        m_setAside->setText(text);
        m_setAside->setAccessibleName(text);
    }
    m_setAside->setVisible(!m_setAside->text().isEmpty());
    m_empty->setVisible(m_entries.isEmpty());
    m_emptyAction->setVisible(m_entries.isEmpty());
    QWidget *previous = nullptr;
    for (const PurchaseRequestStore::Entry &entry : std::as_const(m_entries)) {
        // The callback captures the id by value, because entry refers into m_entries, which the
        // next reload replaces.
        auto *row = new HoverScaleHandler(
            requestCard(entry), [this, id = entry.id] { open(id); }, column());
        row->setObjectName(QStringLiteral("PurchaseRequest_%1").arg(entry.id));
        row->setAccessibleName(requestTitle(entry.id));
        row->setAccessibleDescription(stateText(entry.state));
        m_list->addWidget(row);
        m_rows.append(row);
        // Chains each row behind the one before it, so the Tab key follows the order on screen.
        if (previous) setTabOrder(previous, row);
        previous = row;
    }
}

// The true marks the request as resumed, so the page asks for its state at once. The stored state
// is not passed along, since it may be out of date.
void PurchaseRequestsScreen::open(qint64 requestId) {
    Navigator::pushOnRoot(Routes::checkoutVerification,
                          PurchaseRoute::verificationArguments(requestId, true));
}
