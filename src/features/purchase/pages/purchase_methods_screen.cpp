/*
 * Builds the purchase page and carries out the student's choice of how to get a card. The
 * constructor puts together the banner, the three ways, the order form and the confirm button,
 * then starts two tasks it does not wait for: one fetches the support number, the other asks a
 * signed-out visitor to sign in. The chosen way is kept as an index shared by the list of ways,
 * the cards, their buttons and the switch that handles confirmation. On confirmation the form is
 * read into a CardOrder, which goes either to the payment methods route or into a chat message.
 * Tasks that wait check that the page is still shown before they touch it again.
 */
#include "features/purchase/pages/purchase_methods_screen.h"

#include "config/app_config.h"
#include "core/cache/auth_helper.h"
#include "core/errors/load_failure.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/routes/session_guard.h"
#include "core/services/settings_service.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/enter_activation.h"
#include "core/widgets/external_link.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/hover_scale_handler.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/sign_in_prompt.h"
#include "features/purchase/models/delivery_order.h"
#include "features/purchase/purchase_routes.h"
#include "features/purchase/widgets/purchase_widgets.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// The width step is the same constant that updateNarrow compares with. The two must stay equal,
// because updateNarrow runs on the page's widthClassChanged signal.
ScaffoldPage::Options frame() {
    ScaffoldPage::Options options;
    options.maxContentWidth = 1000;
    options.insets = QMargins(20, 40, 20, 60);
    options.spacing = 28;
    options.widthSteps = {PurchaseMethodsScreen::kNarrowBelow};
    options.measure = ScaffoldPage::Measure::Window;
    return options;
}

// The fields have no separate caption, so the label doubles as placeholder and accessible name;
// the placeholder disappears once text is typed, while the accessible name stays.
QLineEdit *addLine(QWidget *parent, const QString &label, const QString &objectName) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    return edit;
}

// A number read left to right inside the Arabic line ("+962…" keeps its plus in front).
QString supportLine(const QString &number) {
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Keep them as a pair, or the
    // isolate runs on to the end of the paragraph.
    return PurchaseMethodsScreen::kSupportLine + QChar(0x2066) + number + QChar(0x2069);
}

// A choice list that a turning wheel passes over unless it has the focus: scrolling the form
// must not change the governorate or the card under the pointer.
class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Wheel) {
            // The cast holds because addChoice installs this filter on a combo box only.
            auto *widget = static_cast<QWidget *>(watched);
            if (!widget->hasFocus()) {
                // Returning true keeps the wheel from the list, and ignoring the event lets Qt
                // offer it to the parent widgets, so the page can still scroll.
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

QComboBox *addChoice(QWidget *parent, const QString &label, const QStringList &items,
                     const QString &objectName) {
    auto *box = new QComboBox(parent);
    // StrongFocus accepts Tab and clicks but not the wheel. With a combo box's usual WheelFocus,
    // the turn itself would give the list focus and WheelGuard would let it through.
    box->setFocusPolicy(Qt::StrongFocus);
    // The box owns its guard, so the filter lives exactly as long as it is needed.
    box->installEventFilter(new WheelGuard(box));
    box->setObjectName(objectName);
    box->addItems(items);
    box->setPlaceholderText(label);
    box->setAccessibleName(label);
    return box;
}

} // namespace

// The positions must match the Way enum (0 library, 1 electronic, 2 delivery), since a button's
// index is passed straight to chooseWay and later reaches the switch in confirm. The tab order and
// the narrow layout also count on three entries.
const QList<PurchaseMethodsScreen::WayInfo> &PurchaseMethodsScreen::ways() {
    static const QList<WayInfo> list{
        {QStringLiteral("المكتبة المعتمدة"), QStringLiteral(":/assets/icons/library.svg")},
        {QStringLiteral("الدفع الإلكتروني"), QStringLiteral(":/assets/icons/card.svg")},
        {QStringLiteral("خدمة التوصيل"), QStringLiteral(":/assets/icons/truckFast.svg")},
    };
    return list;
}

PurchaseMethodsScreen::PurchaseMethodsScreen(std::optional<qint64> courseId, QWidget *parent)
    : ScaffoldPage(frame(), parent)
    , m_courseId(courseId) {
    setObjectName(QStringLiteral("PurchaseMethodsScreen"));
    setWindowTitle(kBannerTitle);
    m_banner = new PurchaseBanner(kBannerTitle, kBannerText);
    addBand(m_banner, Band::AboveColumn);
    columnLayout()->addWidget(buildWays());
    columnLayout()->addWidget(buildForm());
    m_confirm = new CustomButton(
        kConfirm, [this] { confirm(); }, column());
    m_confirm->setObjectName(QStringLiteral("PurchaseConfirm"));
    columnLayout()->addWidget(m_confirm);

    // Tab follows the reading order: the requests entry, the ways, then the form top to bottom.
    QWidget *previous = m_requests;
    // These members are filled in by buildWays and buildForm, so both must have run before the
    // chain is linked.
    for (QWidget *next : std::initializer_list<QWidget *>{m_wayButtons[0], m_wayButtons[1], m_wayButtons[2],
                                                          m_studentName, m_subject, m_university, m_phone,
                                                          m_governorate, m_address, m_category, m_confirm}) {
        setTabOrder(previous, next);
        previous = next;
    }
    connect(this, &ScaffoldPage::widthClassChanged, this, &PurchaseMethodsScreen::updateNarrow);
    // Starts from the opposite of the wide layout so that updateNarrow sees a change and places
    // the buttons. With the default false, a wide page would return early and leave the grid
    // empty.
    m_narrow = true;
    updateNarrow();
    // m_way already holds this value; the call is needed to mark the card and set the button's
    // description.
    chooseWay(Electronic);
    loadSupportNumber();
    // Asked once the page is on the stack, so that the prompt opens over it.
    QMetaObject::invokeMethod(
        this, [this] { requireSignIn(); }, Qt::QueuedConnection);
}

// Runs once after construction and again when confirm finds nobody signed in. A signed-in student
// sees nothing. Otherwise the page is left whatever the answer: for the login page on yes, else
// for the previous page, or for home when there is none.
QCoro::Task<> PurchaseMethodsScreen::requireSignIn() {
    QPointer<PurchaseMethodsScreen> self(this);
    const bool signedIn = co_await AuthHelper::isLoggedIn();
    if (signedIn || !stillShown(self)) co_return;
    auto *prompt = new SignInPrompt(kPromptTitle, kPromptText);
    // The page may be gone by the time the prompt closes, hence the second check below. An empty
    // answer counts as no.
    const std::optional<bool> signIn = co_await OverlayHost::of(this)->showDialog<bool>(prompt);
    if (!stillShown(self)) co_return;
    Navigator *navigator = Navigator::root();
    // Another page may have come on top during the wait; replacing or popping then would remove
    // that page instead of this one.
    if (!navigator || navigator->top() != this) co_return;
    if (signIn.value_or(false)) {
        // Back here once signed in, with what the page was opened for (the course) kept.
        SignInReturn::remember(Routes::purchase, arguments());
        // The return target is stored first because arguments() is read from this page, which the
        // replacement takes off the stack.
        navigator->replace(Routes::login);
    } else if (navigator->canPop()) {
        navigator->pop();
    } else {
        navigator->replace(Routes::home);
    }
}

// Creates the way buttons but does not put them in the grid; placeWays does that once the width
// class is decided.
QWidget *PurchaseMethodsScreen::buildWays() {
    auto *box = new QWidget(column());
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    auto *top = new QHBoxLayout;
    auto *heading = new HeadingLabel(kWaysHeading, 2, box);
    heading->setWordWrap(true);
    AppStyle::setFont(heading, AppTypography::styled(AppTypography::Style::h3, 24, 700));
    AppStyle::setTone(heading, AppStyle::Tone::Primary);
    top->addWidget(heading, 1);
    m_requests = new QPushButton(
        AppIcon::icon(QStringLiteral("receipt_long"), AppTheme::instance()->colors().primaryText), kRequests,
        box);
    m_requests->setObjectName(QStringLiteral("PurchaseRequestsEntry"));
    m_requests->setCursor(Qt::PointingHandCursor);
    AppStyle::setVariant(m_requests, "outlined");
    EnterActivation::install(m_requests);
    connect(m_requests, &QPushButton::clicked, this, [] { Navigator::pushOnRoot(Routes::purchaseRequests); });
    top->addWidget(m_requests, 0, Qt::AlignVCenter);
    layout->addLayout(top);

    auto *grid = new QWidget(box);
    m_waysGrid = new QGridLayout(grid);
    m_waysGrid->setContentsMargins(0, 0, 0, 0);
    m_waysGrid->setSpacing(16);
    for (int i = 0; i < ways().size(); ++i) {
        auto *card = new WayCard(ways()[i].label, ways()[i].icon);
        // The index is captured by value, so each button keeps its own way after the loop ends.
        // Cards and buttons are appended together, so one index addresses both lists.
        auto *button = new HoverScaleHandler(
            card, [this, i] { chooseWay(i); }, grid);
        button->setObjectName(QStringLiteral("PurchaseWay%1").arg(i));
        button->setAccessibleName(ways()[i].label);
        m_wayCards.append(card);
        m_wayButtons.append(button);
    }
    layout->addWidget(grid);
    return box;
}

QWidget *PurchaseMethodsScreen::buildForm() {
    auto *card = new SurfaceCard(24, column());
    card->setObjectName(QStringLiteral("PurchaseOrderForm"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(16);

    auto *support = new TintedBox(card);
    support->setObjectName(QStringLiteral("PurchaseSupport"));
    auto *supportRow = new QHBoxLayout(support);
    supportRow->setContentsMargins(16, 14, 16, 14);
    supportRow->setSpacing(14);
    auto *supportIcon = new IconDisc(QStringLiteral("forum"), 44, support);
    supportRow->addWidget(supportIcon, 0, Qt::AlignTop);
    auto *supportTexts = new QVBoxLayout;
    supportTexts->setSpacing(4);
    auto *supportTitle = new QLabel(kSupportTitle, support);
    supportTitle->setWordWrap(true);
    AppStyle::setFont(supportTitle, AppTypography::styled(AppTypography::Style::bodyLarge, 15, 700));
    AppStyle::setTone(supportTitle, AppStyle::Tone::Main);
    supportTexts->addWidget(supportTitle);
    // The configured number shows until loadSupportNumber replaces it, and stays if the settings
    // hold no phone.
    m_supportNumber = new QLabel(supportLine(QString::fromLatin1(AppConfig::kDefaultPhone)), support);
    m_supportNumber->setObjectName(QStringLiteral("PurchaseSupportNumber"));
    m_supportNumber->setWordWrap(true);
    m_supportNumber->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AppStyle::setFont(m_supportNumber, AppTypography::styled(AppTypography::Style::bodyLarge, 15, 400));
    AppStyle::setTone(m_supportNumber, AppStyle::Tone::Primary);
    supportTexts->addWidget(m_supportNumber);
    supportRow->addLayout(supportTexts, 1);
    layout->addWidget(support);

    auto *heading = new HeadingLabel(kFormHeading, 2, card);
    AppStyle::setFont(heading, AppTypography::styled(AppTypography::Style::h3, 22, 700));
    AppStyle::setTone(heading, AppStyle::Tone::Main);
    layout->addWidget(heading);
    auto *text = new QLabel(kFormText, card);
    text->setWordWrap(true);
    AppStyle::setTone(text, AppStyle::Tone::Secondary);
    layout->addWidget(text);

    m_studentName = addLine(card, kStudentName, QStringLiteral("PurchaseStudentName"));
    layout->addWidget(m_studentName);
    m_pairRow = new QBoxLayout(QBoxLayout::RightToLeft);
    m_pairRow->setSpacing(16);
    m_subject = addLine(card, kSubject, QStringLiteral("PurchaseSubject"));
    m_university = addLine(card, kUniversity, QStringLiteral("PurchaseUniversity"));
    m_pairRow->addWidget(m_subject, 1);
    m_pairRow->addWidget(m_university, 1);
    layout->addLayout(m_pairRow);
    m_phone = addLine(card, kPhone, QStringLiteral("PurchasePhone"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    layout->addWidget(m_phone);
    m_governorate =
        addChoice(card, kGovernorate, CardOrder::governorates(), QStringLiteral("PurchaseGovernorate"));
    // Qt selects the first item when a list is filled, so the selection is cleared to show the
    // placeholder and avoid an unchosen governorate entering the order.
    m_governorate->setCurrentIndex(-1);
    layout->addWidget(m_governorate);
    m_address = new QPlainTextEdit(card);
    m_address->setObjectName(QStringLiteral("PurchaseAddress"));
    m_address->setPlaceholderText(kAddress);
    m_address->setAccessibleName(kAddress);
    // Without this, Tab would type a tab character here and the focus chain would stop at the
    // address.
    m_address->setTabChangesFocus(true);
    // Room for three lines of text plus 34 pixels: a line spacing of 20 gives 94.
    m_address->setFixedHeight(m_address->fontMetrics().lineSpacing() * 3 + 34);
    layout->addWidget(m_address);
    QStringList categories;
    for (const CardCategory &c : CardOrder::categories())
        categories << c.name;
    // The names keep the order of CardOrder::categories(), which lets order() use the selected
    // index to find the amount.
    m_category = addChoice(card, kCategory, categories, QStringLiteral("PurchaseCategory"));
    m_category->setCurrentIndex(0);
    layout->addWidget(m_category);
    return card;
}

QCoro::Task<> PurchaseMethodsScreen::loadSupportNumber() {
    QPointer<PurchaseMethodsScreen> self(this);
    const SiteSettings settings = co_await SettingsService::getSettings();
    if (!stillShown(self)) co_return;
    // A phone of spaces only is trimmed to empty and leaves the label as it was.
    const QString phone = settings.value(QStringLiteral("phone")).trimmed();
    if (!phone.isEmpty()) self->m_supportNumber->setText(supportLine(phone));
}

void PurchaseMethodsScreen::updateNarrow() {
    // A width of 899 is narrow, while 900 is wide; a negative width also counts as wide.
    const bool narrow = measuredWidth() >= 0 && measuredWidth() < kNarrowBelow;
    if (narrow == m_narrow) return;
    m_narrow = narrow;
    m_banner->setCompact(narrow);
    // Qt mirrors LeftToRight in a right-to-left layout, which puts the subject on the right there.
    m_pairRow->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    placeWays();
}

// Removing a button from the grid neither deletes nor hides it, so the same buttons can be placed
// again. On the first run none is in the grid yet and the removal finds nothing.
void PurchaseMethodsScreen::placeWays() {
    for (HoverScaleHandler *button : std::as_const(m_wayButtons))
        m_waysGrid->removeWidget(button);
    if (m_narrow) {
        // Ways 0 and 1 side by side, delivery below them across the whole width.
        m_waysGrid->addWidget(m_wayButtons[0], 0, 0);
        m_waysGrid->addWidget(m_wayButtons[1], 0, 1);
        m_waysGrid->addWidget(m_wayButtons[2], 1, 0, 1, 2);
    } else {
        for (int i = 0; i < m_wayButtons.size(); ++i)
            m_waysGrid->addWidget(m_wayButtons[i], 0, i);
    }
}

void PurchaseMethodsScreen::chooseWay(int way) {
    // An index outside the list, such as -1 or 3, leaves the current choice untouched.
    if (way < 0 || way >= m_wayCards.size()) return;
    m_way = way;
    for (int i = 0; i < m_wayCards.size(); ++i) {
        m_wayCards[i]->setChosen(i == way);
        // Tells assistive technology which way is chosen, which is otherwise shown on the card
        // alone.
        m_wayButtons[i]->setAccessibleDescription(i == way ? QStringLiteral("محدد") : QString());
    }
}

CardOrder PurchaseMethodsScreen::order() const {
    CardOrder order;
    // With nothing selected the index is -1, which is raised to 0, so the first category supplies
    // both name and amount.
    const int category = qMax(0, m_category->currentIndex());
    order.couponType = CardOrder::categories().at(category).name;
    order.amount = CardOrder::categories().at(category).amount;
    order.studentName = m_studentName->text();
    order.subject = m_subject->text();
    order.university = m_university->text();
    order.phone = m_phone->text();
    // No selection gives an empty governorate.
    order.governorate = m_governorate->currentIndex() >= 0 ? m_governorate->currentText() : QString();
    order.address = m_address->toPlainText();
    order.courseId = m_courseId;
    return order;
}

// Sign-in is checked first, then the contact details, then the way, so even the library choice
// needs both. The press is not resumed after the sign-in prompt.
void PurchaseMethodsScreen::confirm() {
    if (!AuthHelper::loggedIn()) {
        requireSignIn();
        return;
    }
    const CardOrder current = order();
    if (!current.hasContact()) {
        AppSnackbar::showError(this, kMissingContact);
        return;
    }
    switch (m_way) {
    case Electronic:
        Navigator::pushOnRoot(Routes::checkoutMethods, PurchaseRoute::orderArguments(current));
        break;
    case Delivery:
        sendDelivery(current);
        break;
    default:
        AppSnackbar::showInfo(this, kLibraryNotice);
        break;
    }
}

// The order is taken by value because confirm returns, and its local copy ends, while this task is
// still waiting for the settings.
QCoro::Task<> PurchaseMethodsScreen::sendDelivery(CardOrder order) {
    QPointer<PurchaseMethodsScreen> self(this);
    // Declared outside the try block so that the outcome can be reported after it.
    std::optional<QUrl> chat;
    try {
        const SiteSettings settings =
            co_await requests()->run([] { return SettingsService::loadSettings(); });
        if (!stillShown(self)) co_return;
        chat = DeliveryOrder::chatAddress(settings.value(QStringLiteral("phone")), order);
    } catch (...) {
        if (!stillShown(self)) co_return;
        const std::optional<LoadFailure> cause = LoadFailures::classify(std::current_exception());
        // A failure that classify gives no cause for ends the attempt without a message.
        if (cause) AppSnackbar::showError(this, LoadFailures::sentence(*cause));
        co_return;
    }
    // Only what happened is said: the chat is ready, and sending it is the student's step.
    if (!chat) {
        AppSnackbar::showError(this, kDeliveryNoNumber);
    } else if (!ExternalLink::open(chat->toString(QUrl::FullyEncoded))) {
        // The address is fully percent-encoded before it is opened, so Arabic text and spaces in
        // the order travel as plain ASCII.
        AppSnackbar::showError(this, kDeliveryNotOpened);
    } else {
        AppSnackbar::showSuccess(this, kDeliveryNotice);
    }
}
