/*
 * Shows the support page: contact cards and social links filled from the site settings, beside a
 * form that sends a message. The constructor leaves only a spinner and queues load(); build()
 * makes the visible page once the settings have arrived, while a failure goes to showFailure(),
 * whose retry runs load() again. m_settings must be filled before build(), because the contact
 * column reads it there and openSocial() reads it at each tap. send() takes the text of the form's
 * fields, and m_sending keeps a second send from starting while one is waiting. updateCompact()
 * rearranges the two halves when the window crosses the width limit.
 */
#include "features/catalogue/pages/contact_screen.h"

#include "config/app_config.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/external_link.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/hover_scale_handler.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/spinner_ring.h"
#include "features/catalogue/repositories/contact_repository.h"
#include "features/catalogue/widgets/contact_cards.h"
#include "features/shell/widgets/custom_header.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QtDebug>

namespace {

// The insets are those of the wide layout; updateCompact() later narrows the side ones to 20. The
// width step and the window measure are what make widthClassChanged follow kCompactBelow.
ScaffoldPage::Options frame() {
    ScaffoldPage::Options options;
    options.maxContentWidth = 1200;
    options.insets = QMargins(60, 60, 60, 60);
    options.spacing = 0;
    options.widthSteps = {ContactScreen::kCompactBelow};
    options.measure = ScaffoldPage::Measure::Window;
    return options;
}

} // namespace

// Each key is also the name of the site setting that holds the link, so presentSocials() and
// openSocial() both look it up, and it ends the button's object name. Colours are written alpha
// first, with FF for opaque.
const QList<ContactScreen::Social> &ContactScreen::socials() {
    static const QList<Social> list{
        {QStringLiteral("youtube"), QStringLiteral("يوتيوب"),
         QStringLiteral(":/assets/icons/brands/youtube.svg"), 0xFFFF0000},
        {QStringLiteral("facebook"), QStringLiteral("فيسبوك"),
         QStringLiteral(":/assets/icons/brands/facebook.svg"), 0xFF1877F2},
        {QStringLiteral("whatsapp"), QStringLiteral("واتساب"),
         QStringLiteral(":/assets/icons/brands/whatsapp.svg"), 0xFF25D366},
        {QStringLiteral("instagram"), QStringLiteral("انستقرام"),
         QStringLiteral(":/assets/icons/brands/instagram.svg"), 0xFFE4405F},
        {QStringLiteral("twitter"), QStringLiteral("إكس"),
         QStringLiteral(":/assets/icons/brands/twitter.svg"), 0xFF000000},
    };
    return list;
}

// Walks socials() rather than the settings, so the card order is fixed: settings that hold twitter
// and youtube links give youtube first, then twitter.
QList<ContactScreen::Social> ContactScreen::presentSocials(const SiteSettings &settings) {
    QList<Social> present;
    for (const Social &social : socials()) {
        if (!settings.value(social.key).isEmpty()) present.append(social);
    }
    return present;
}

ContactScreen::ContactScreen(QWidget *parent)
    : ScaffoldPage(frame(), parent) {
    setObjectName(QStringLiteral("ContactScreen"));
    setWindowTitle(QStringLiteral("اتصل بنا"));
    // A plain page with a spinner until the settings are read.
    header()->hide();
    scrollArea()->hide();
    // The spinner goes into the page's own layout, not the column, because the scroll area is
    // hidden until there is something to show.
    m_loadingSpinner = new SpinnerRing(AppTheme::instance()->colors().primaryText, 40, this);
    layout()->addWidget(m_loadingSpinner);
    layout()->setAlignment(m_loadingSpinner, Qt::AlignCenter);
    // Queued, so load() starts only after the constructor has returned and the event loop runs;
    // whoever creates the page can connect to loaded() first.
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

QCoro::Task<> ContactScreen::load() {
    // The page can be deleted while the request is waited for, so after the co_await the code goes
    // through self, and only once stillShown(self) has agreed.
    QPointer<ContactScreen> self(this);
    // m_state exists only after an earlier load has failed, so this applies to a retry; on the
    // first load the spinner does the work.
    if (m_state) m_state->setLoading();
    try {
        SiteSettings settings = co_await requests()->run([] { return SettingsService::loadSettings(); });
        if (!stillShown(self)) co_return;
        self->m_settings = std::move(settings);
    } catch (...) {
        // Never the deployment's defaults as if the site had said them: the block says why.
        if (!stillShown(self)) co_return;
        self->showFailure(std::current_exception());
        co_return;
    }
    // Cleared before loaded() is emitted, and the form is built before it too, so a listener finds
    // the fields in place and send() no longer turns calls away.
    self->m_loading = false;
    if (self->m_state) self->m_state->setLoaded();
    self->build();
    Q_EMIT self->loaded();
}

// The first failure reveals the header and scroll area and creates the state view; later failures
// reuse that view, so the retry signal is connected once. The spinner is only hidden here, and
// build() deletes it if a retry succeeds.
void ContactScreen::showFailure(const std::exception_ptr &failure) {
    if (!m_state) {
        if (m_loadingSpinner) m_loadingSpinner->hide();
        header()->show();
        scrollArea()->show();
        m_state = new LoadStateView(column());
        connect(m_state, &LoadStateView::retryRequested, this, [this] { load(); });
        columnLayout()->addWidget(m_state);
    }
    m_state->setFailed(failure);
    // If the view does not count the exception as a failure, the load is not reported as ended:
    // m_loading is left alone and loaded() is not emitted.
    if (!m_state->isFailed()) return;
    m_loading = false;
    Q_EMIT loaded();
}

// Runs after the settings have been stored, since buildContactColumn() reads them. The
// sub-builders fill m_compactSized and the field pointers, so they come before updateCompact() and
// the tab order.
void ContactScreen::build() {
    if (m_loadingSpinner) {
        m_loadingSpinner->hide();
        m_loadingSpinner->deleteLater();
        m_loadingSpinner = nullptr;
    }
    header()->show();
    scrollArea()->show();

    addBand(buildBanner(), Band::AboveColumn);
    auto *content = new QWidget(column());
    m_contentLayout = new QBoxLayout(QBoxLayout::LeftToRight, content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contactColumn = buildContactColumn();
    m_form = buildForm();
    // The stretch factors share the width 5 to 6: of 1100 free pixels the contacts get 500 and the
    // form 600, as far as their size limits allow. updateCompact() sets them again by index, so
    // the contacts must stay item 0 and the form item 1.
    m_contentLayout->addWidget(m_contactColumn, 5, Qt::AlignTop);
    m_contentLayout->addWidget(m_form, 6, Qt::AlignTop);
    columnLayout()->addWidget(content);

    connect(this, &ScaffoldPage::widthClassChanged, this, &ContactScreen::updateCompact);
    // Set to the opposite of the real state so that the first updateCompact() does not return
    // early as unchanged. At a width of 800 the page is compact, so m_compact starts false; at
    // 1000, or while the width is still negative, it starts true.
    m_compact = !(measuredWidth() >= 0 && measuredWidth() < kCompactBelow);
    updateCompact();
    // Tab order needs both widgets in the same window, so it is set after the form has been placed
    // in the page.
    setTabOrder(m_name, m_phone);
    setTabOrder(m_phone, m_subject);
    setTabOrder(m_subject, m_message);
    setTabOrder(m_message, m_send);
}

// Made without a parent, as addBand() places it. Being listed in m_compactSized is what lets
// updateCompact() switch it.
QWidget *ContactScreen::buildBanner() {
    auto *banner = new ContactBanner(kBannerTitle, kBannerText);
    m_compactSized.append(banner);
    return banner;
}

QWidget *ContactScreen::buildContactColumn() {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("ContactColumn"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto *heading = new HeadingLabel(kContactHeading, 2, box);
    heading->setWordWrap(true);
    AppStyle::setTone(heading, AppStyle::Tone::Primary);
    // The heading gets no font here: updateCompact() picks one of these two sizes, so both
    // properties must be set on a label that joins m_compactSized.
    heading->setProperty("compactSize", 24);
    heading->setProperty("wideSize", 32);
    m_compactSized.append(heading);
    column->addWidget(heading);

    // Settings that were read but hold no email or phone fall back to the configured defaults.
    // This differs from a failed read, which never reaches this method.
    const QString email = m_settings.value(QStringLiteral("email"));
    const QString phone = m_settings.value(QStringLiteral("phone"));
    column->addWidget(
        new ContactInfoCard(QStringLiteral("location_on"), QStringLiteral("العنوان"), kAddress, box));
    column->addWidget(
        new ContactInfoCard(QStringLiteral("email"), QStringLiteral("البريد الإلكتروني"),
                            email.isEmpty() ? QString::fromLatin1(AppConfig::kDefaultEmail) : email, box));
    column->addWidget(
        new ContactInfoCard(QStringLiteral("phone"), QStringLiteral("رقم الهاتف"),
                            phone.isEmpty() ? QString::fromLatin1(AppConfig::kDefaultPhone) : phone, box));

    auto *socialHeading = new HeadingLabel(kSocialHeading, 3, box);
    socialHeading->setWordWrap(true);
    AppStyle::setFont(socialHeading, AppTypography::styled(AppTypography::Style::h4, 22, 700));
    AppStyle::setTone(socialHeading, AppStyle::Tone::Primary);
    column->addSpacing(10);
    column->addWidget(socialHeading);

    auto *wrap = new QWidget(box);
    wrap->setObjectName(QStringLiteral("SocialCards"));
    auto *flow = new FlowLayout(wrap, 16, 16);
    for (const Social &social : presentSocials(m_settings)) {
        auto *card = new SocialCard(social.label, social.icon, QColor::fromRgba(social.colour));
        // The key is captured by value because the loop variable is gone by the time a card is
        // tapped. The wrapper, not the card inside it, carries the accessible name and is what
        // socialCards() returns.
        auto *button = new HoverScaleHandler(
            card, [this, key = social.key] { openSocial(key); }, wrap);
        button->setAccessibleName(social.label);
        button->setObjectName(QStringLiteral("Social_") + social.key);
        flow->addWidget(button);
        m_socialCards.append(button);
    }
    column->addWidget(wrap);
    return box;
}

QWidget *ContactScreen::buildForm() {
    auto *form = new ContactFormCard;
    form->setObjectName(QStringLiteral("ContactForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(16);
    auto *title = new HeadingLabel(kFormTitle, 2, form);
    AppStyle::setFont(title, AppTypography::styled(AppTypography::Style::h3, 28, 700));
    AppStyle::setTone(title, AppStyle::Tone::Primary);
    column->addWidget(title);
    auto *text = new QLabel(kFormText, form);
    text->setWordWrap(true);
    AppStyle::setFont(text, AppTypography::styled(AppTypography::Style::bodyLarge, 16, 400));
    AppStyle::setTone(text, AppStyle::Tone::Secondary);
    column->addWidget(text);
    column->addSpacing(8);

    // The icons' strokes are thin: a deeper shade of the accent keeps them at 3:1 where their
    // edges fade into the field.
    const QColor accent = Contrast::readable(AppTheme::instance()->colors().accentText,
                                             AppTheme::instance()->colors().fieldFill, 7.0);
    // Each call appends its field to the column, so the order of calls is the order on the page.
    // The hint is also the accessible name, since the fields have no separate label.
    auto field = [&](const QString &hint, const QString &icon) {
        auto *edit = new QLineEdit(form);
        edit->setPlaceholderText(hint);
        edit->setAccessibleName(hint);
        edit->addAction(AppIcon::icon(icon, accent), QLineEdit::LeadingPosition);
        column->addWidget(edit);
        return edit;
    };
    m_name = field(kNameHint, QStringLiteral("person"));
    m_name->setObjectName(QStringLiteral("ContactName"));
    m_phone = field(kPhoneHint, QStringLiteral("phone"));
    m_phone->setObjectName(QStringLiteral("ContactPhone"));
    // This only suggests a keyboard to input methods; it does not restrict what can be typed or
    // pasted.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_subject = field(kSubjectHint, QStringLiteral("subject"));
    m_subject->setObjectName(QStringLiteral("ContactSubject"));
    m_message = new QPlainTextEdit(form);
    m_message->setObjectName(QStringLiteral("ContactMessage"));
    m_message->setPlaceholderText(kMessageHint);
    m_message->setAccessibleName(kMessageHint);
    // Without this, Tab would insert a tab character and keyboard focus could not move on to the
    // send button.
    m_message->setTabChangesFocus(true);
    // Room for five lines of the current font plus 34 pixels: a line spacing of 20 gives a height
    // of 134.
    m_message->setFixedHeight(m_message->fontMetrics().lineSpacing() * 5 + 34);
    column->addWidget(m_message);

    m_send = new QPushButton(kSend, form);
    m_send->setObjectName(QStringLiteral("ContactSend"));
    m_send->setFixedHeight(60);
    m_send->setCursor(Qt::PointingHandCursor);
    AppStyle::setFont(m_send, AppTypography::styled(AppTypography::Style::button, 18, 700));
    // A child of the button but in no layout, so setSending() has to place it by hand.
    m_sendSpinner = new SpinnerRing(Qt::white, 24, m_send);
    m_sendSpinner->hide();
    column->addSpacing(8);
    column->addWidget(m_send);
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { send(); });
    return form;
}

// A width of 899 is compact and 900 is wide; a negative width counts as wide. The early return
// spares the layout and fonts when the state is the same, and covers a call before build() has
// made the content layout.
void ContactScreen::updateCompact() {
    const bool compact = measuredWidth() >= 0 && measuredWidth() < kCompactBelow;
    if (compact == m_compact || !m_contentLayout) return;
    m_compact = compact;
    m_contentLayout->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_contentLayout->setSpacing(compact ? 60 : 80);
    // Stacked, the two halves take no stretch, so the height is not shared 5 to 6 as the width is
    // when they stand side by side.
    m_contentLayout->setStretch(0, compact ? 0 : 5);
    m_contentLayout->setStretch(1, compact ? 0 : 6);
    const int side = compact ? 20 : 60;
    columnLayout()->setContentsMargins(side, 60, side, 60);
    for (QWidget *widget : std::as_const(m_compactSized)) {
        if (auto *banner = qobject_cast<ContactBanner *>(widget))
            banner->setCompact(compact);
        else if (auto *label = qobject_cast<QLabel *>(widget))
            AppStyle::setFont(label, AppTypography::styled(
                                         AppTypography::Style::h2,
                                         label->property(compact ? "compactSize" : "wideSize").toInt(), 700));
    }
}

// The button is not disabled here; send() refuses on m_sending instead. The emptied text makes
// room for the spinner, and the accessible description tells a screen reader what the blank button
// is doing.
void ContactScreen::setSending(bool sending) {
    m_sending = sending;
    m_send->setProperty("busy", sending);
    m_send->setText(sending ? QString() : kSend);
    m_send->setAccessibleDescription(sending ? QStringLiteral("جارٍ الإرسال") : QString());
    m_sendSpinner->setVisible(sending);
    // Worked out on each call because the button's width follows the layout: a spinner 24 wide in
    // a button 300 wide goes to x = 138.
    m_sendSpinner->move((m_send->width() - m_sendSpinner->width()) / 2,
                        (m_send->height() - m_sendSpinner->height()) / 2);
    AppStyle::setVariant(m_send, sending ? "busy" : "");
}

QCoro::Task<> ContactScreen::send() {
    // A call turned away here ends without sendFinished(), since no send of its own was started.
    if (m_sending || m_loading) co_return;
    QPointer<ContactScreen> self(this);
    // The texts are copied before the wait, so edits made meanwhile do not change what is sent.
    // After trimming, a field holding only spaces counts as empty.
    ContactMessage message{m_name->text().trimmed(), m_phone->text().trimmed(), m_subject->text().trimmed(),
                           m_message->toPlainText().trimmed()};
    if (message.name.isEmpty() || message.phone.isEmpty() || message.subject.isEmpty() ||
        message.message.isEmpty()) {
        AppSnackbar::showError(this, kMissingFields);
        Q_EMIT sendFinished();
        co_return;
    }
    setSending(true);
    const ContactRepository::Outcome outcome = co_await ContactRepository::send(message);
    // Only the page's existence is checked, not whether it is still shown: a page that is alive
    // but out of view must still leave the sending state. The notices below ask stillShown() for
    // themselves.
    if (!self) co_return;
    switch (outcome) {
    case ContactRepository::Outcome::Created:
        if (stillShown(self)) AppSnackbar::showSuccess(self, kSent);
        self->m_name->clear();
        self->m_phone->clear();
        self->m_subject->clear();
        self->m_message->clear();
        break;
    case ContactRepository::Outcome::Accepted:
        break; // taken without saying it was stored: the fields stay as they are
    case ContactRepository::Outcome::Failed:
        if (stillShown(self)) AppSnackbar::showError(self, kSendFailed);
        break;
    }
    self->setSending(false);
    Q_EMIT self->sendFinished();
}

// Does nothing for an unknown key or an empty link, which matters because the method is public and
// can be called without a card. A link that cannot be opened is only logged.
void ContactScreen::openSocial(const QString &key) {
    const QString link = m_settings.value(key);
    if (link.isEmpty()) return;
    if (!ExternalLink::open(link)) qWarning().noquote() << QStringLiteral("Could not launch ") + link;
}
