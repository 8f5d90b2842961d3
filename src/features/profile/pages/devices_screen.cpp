/*
 * Shows the account's devices and lets the user remove one. The buttons, shortcuts, wheel pull and
 * queued first load all end in reload(), which fetches the list, replaces m_devices, rebuilds the
 * cards and lets showState() choose what is visible. A card's delete request goes to
 * deleteDevice(), which asks for confirmation, calls the repository and then reloads. Both are
 * coroutines that check stillShown() after waiting, before they touch the page again; m_fetching
 * and m_deleting keep a second run from overlapping the first.
 */
#include "features/profile/pages/devices_screen.h"

#include "core/di/service_locator.h"
#include "core/errors/server_exception.h"
#include "core/routes/navigator.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/enter_activation.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "features/auth/repositories/auth_repository.h"
#include "features/profile/widgets/device_card.h"
#include "features/profile/widgets/profile_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtDebug>

namespace {

// Builds a fixed-size icon button for the top bar. The icon is drawn in a theme colour, so it has
// to be made again on each theme change; the lambda holds the icon name by value because it
// outlives this call, and the button as the connection's context ends the connection with it.
QToolButton *barButton(const QString &icon, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(44, 44);
    EnterActivation::install(button);
    const auto paint = [button, icon] {
        button->setIcon(AppIcon::icon(icon, AppTheme::instance()->colors().textMain, 24));
    };
    paint();
    QObject::connect(AppTheme::instance(), &AppTheme::changed, button, paint);
    return button;
}

// The light primary-tinted box with the one-device-per-kind rule.
class InfoBanner : public QWidget {
public:
    explicit InfoBanner(QWidget *parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("DevicesBanner"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(12);
        m_icon = new QLabel(this);
        m_icon->setFixedSize(22, 22);
        row->addWidget(m_icon, 0, Qt::AlignTop);
        m_text = new QLabel(DevicesScreen::kBanner, this);
        m_text->setWordWrap(true);
        m_text->setFont(AppTypography::styled(AppTypography::Style::bodySmall, 13, 500));
        row->addWidget(m_text, 1);
        restyle();
        connect(AppTheme::instance(), &AppTheme::changed, this, [this] { restyle(); });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ThemeColors &colors = AppTheme::instance()->colors();
        QColor tint = colors.primary;
        tint.setAlphaF(colors.isDark ? 0.35f : 0.07f);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays inside the
        // widget and is not cut off at the edge.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(box, tint);
        QColor border = colors.primary;
        border.setAlphaF(0.25f);
        painter.setPen(border);
        painter.drawPath(box);
    }

private:
    // Text tone and icon are set on the labels and must be renewed when the theme changes. The box
    // reads its colours while painting, so update() is enough for it.
    void restyle() {
        const ThemeColors &colors = AppTheme::instance()->colors();
        // The brand blue reads on the light tint; on the dark theme the main text colour does.
        AppStyle::setTone(m_text, colors.isDark ? AppStyle::Tone::Main : AppStyle::Tone::Primary);
        m_icon->setPixmap(
            AppIcon::pixmap(QStringLiteral("info"), 22, colors.isDark ? colors.textMain : colors.primary));
        update();
    }
    QLabel *m_icon;
    QLabel *m_text;
};

} // namespace

DevicesScreen::DevicesScreen(QWidget *parent)
    : Page(parent) {
    setObjectName(QStringLiteral("DevicesScreen"));
    setWindowTitle(kTitle);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("DevicesTopBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 10, 12, 10);
    m_back = barButton(QStringLiteral("arrow_forward"), kBack, bar);
    m_back->setObjectName(QStringLiteral("DevicesBack"));
    connect(m_back, &QToolButton::clicked, this, [this] {
        Navigator *navigator = Navigator::root();
        // Pops only while this page is on top with something beneath it, so a late click cannot
        // close another page or empty the stack.
        if (navigator && navigator->top() == this && navigator->canPop()) navigator->pop();
    });
    auto *title = new HeadingLabel(kTitle, 1, bar);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTypography::styled(AppTypography::Style::h4, 20, 700));
    AppStyle::setTone(title, AppStyle::Tone::Main);
    m_refresh = barButton(QStringLiteral("refresh"), kRefresh, bar);
    m_refresh->setObjectName(QStringLiteral("DevicesRefresh"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { reload(); });
    barRow->addWidget(m_back);
    barRow->addWidget(title, 1);
    barRow->addWidget(m_refresh);
    page->addWidget(bar);

    m_state = new LoadStateView(this);
    connect(m_state, &LoadStateView::retryRequested, this, [this] { reload(); });
    auto *stateRow = new QHBoxLayout;
    stateRow->setContentsMargins(16, 16, 16, 0);
    stateRow->addWidget(m_state);
    page->addLayout(stateRow);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("DevicesEmpty"));
    auto *emptyBox = new QVBoxLayout(m_empty);
    emptyBox->setSpacing(12);
    emptyBox->addStretch(1);
    auto *emptyIcon = new QLabel(m_empty);
    emptyIcon->setFixedSize(96, 96);
    const auto paintEmptyIcon = [emptyIcon] {
        QColor faint = AppTheme::instance()->colors().textSecondary;
        faint.setAlphaF(0.4f);
        emptyIcon->setPixmap(AppIcon::pixmap(QStringLiteral("devices"), 96, faint));
    };
    paintEmptyIcon();
    connect(AppTheme::instance(), &AppTheme::changed, emptyIcon, paintEmptyIcon);
    emptyBox->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    auto *emptyTitle = new QLabel(kEmptyTitle, m_empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyTitle->setFont(AppTypography::styled(AppTypography::Style::h5, 18, 700));
    AppStyle::setTone(emptyTitle, AppStyle::Tone::Main);
    emptyBox->addWidget(emptyTitle);
    auto *emptyText = new QLabel(kEmptyText, m_empty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyText->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 14));
    AppStyle::setTone(emptyText, AppStyle::Tone::Secondary);
    emptyBox->addWidget(emptyText);
    emptyBox->addStretch(1);
    // The empty state and the list both take the stretch; showState() shows at most one of them,
    // since one needs m_devices empty and the other needs it filled.
    page->addWidget(m_empty, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("DevicesList"));
    m_scroll->setFocusPolicy(Qt::NoFocus); // scrolls to the control that takes the focus
    m_scroll->setAccessibleName(kTitle);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AppStyle::setVariant(m_scroll, "clear");
    auto *body = new QWidget(m_scroll);
    auto *centre = new QHBoxLayout(body);
    centre->setContentsMargins(16, 8, 16, 24);
    auto *listHolder = new QWidget(body);
    listHolder->setMaximumWidth(kMaxContentWidth);
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(14);
    m_banner = new InfoBanner(listHolder);
    m_list->addWidget(m_banner);
    // The closing stretch keeps a short list at the top. rebuildList() inserts the cards between
    // the banner and this stretch.
    m_list->addStretch(1);
    centre->addWidget(listHolder, 1);
    m_scroll->setWidget(body);
    // The viewport is what receives the wheel events, so the filter sits there and not on the
    // scroll area.
    m_scroll->viewport()->installEventFilter(this);
    page->addWidget(m_scroll, 1);

    for (const QKeySequence &keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
        auto *shortcut = new QShortcut(keys, this);
        // The keys work while the focus is on this page or inside it, so they do not reload from
        // another page.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { reload(); });
    }
    showState();
    // Queued, so the first request starts from the event loop, after the constructor has returned
    // and the caller has had a chance to place the page and connect to loaded().
    QMetaObject::invokeMethod(
        this, [this] { reload(); }, Qt::QueuedConnection);
}

// Searches the widget tree, so cards that rebuildList() has retired are still found until their
// deferred deletion runs.
QList<DeviceCard *> DevicesScreen::cards() const {
    return m_scroll->widget()->findChildren<DeviceCard *>();
}

void DevicesScreen::showState() {
    // A list that did not arrive is neither shown nor "none"; one that did stays while it is read again.
    const bool known = m_state->hasContent();
    // m_loading starts as true, so the constructor's call does not announce "no devices" before
    // the first answer.
    m_empty->setVisible(!m_loading && m_state->isLoaded() && m_devices.isEmpty());
    m_scroll->setVisible(known && !m_devices.isEmpty());
}

// Replaces all the cards with new ones for m_devices. The old ones are collected before new ones
// are added, so the search cannot catch a fresh card.
void DevicesScreen::rebuildList() {
    for (DeviceCard *card : cards()) {
        m_list->removeWidget(card);
        // Leaving the layout does not hide a widget, and deleteLater() acts later, so without
        // hide() the old card would stay painted among the new ones.
        card->hide();
        card->deleteLater();
    }
    // The last remaining device cannot be removed: with one record the cards are built as not
    // removable, with two or more they are removable.
    const bool removable = m_devices.size() > 1;
    int at = 1; // after the banner
    for (const DeviceRecord &device : std::as_const(m_devices)) {
        auto *card = new DeviceCard(device, removable, m_banner->parentWidget());
        // A reload can rebuild the cards while a deletion is running; the new buttons must then
        // start disabled too. Cards without a delete button are skipped.
        if (card->deleteButton()) card->deleteButton()->setEnabled(!m_deleting);
        // The record is captured by value, because a later reload replaces m_devices while this
        // card may still be alive.
        connect(card, &DeviceCard::deleteRequested, this, [this, device] { deleteDevice(device); });
        // Two devices take positions 1 and 2, which pushes the stretch from 1 to 3.
        m_list->insertWidget(at++, card);
    }
}

QCoro::Task<> DevicesScreen::reload() {
    // One list request at a time: a second gesture while one runs changes nothing.
    if (m_fetching) co_return;
    m_fetching = true;
    QPointer<DevicesScreen> self(this);
    // Remembered so that a reload begun on the refresh button hands the focus back to it at the
    // end; one begun elsewhere leaves the focus alone.
    const bool hadFocus = m_refresh->hasFocus();
    m_loading = true;
    m_state->setLoading();
    showState();
    try {
        const Json answer =
            co_await requests()->run([] { return sl().get<AuthRepository>().getMyDevices(); });
        // The page may have gone while the request ran, so this check comes before any member is
        // used. The handlers below repeat it because an exception skips this line.
        if (!stillShown(self)) co_return;
        m_devices = DeviceRecord::listFrom(answer);
        m_state->setLoaded();
        rebuildList();
    } catch (const ServerException &e) {
        if (!stillShown(self)) co_return;
        // A failure leaves m_devices and the cards untouched. The message depends on what the
        // state view reports after setFailed(), not on the exception alone.
        m_state->setFailed(std::current_exception());
        if (m_state->isFailed()) AppSnackbar::showError(this, e.message());
    } catch (...) {
        if (!stillShown(self)) co_return;
        m_state->setFailed(std::current_exception());
        if (m_state->isFailed()) AppSnackbar::showError(this, kLoadError);
    }
    m_loading = false;
    m_fetching = false;
    showState();
    if (hadFocus) m_refresh->setFocus(Qt::OtherFocusReason);
    // Sent after success and failure alike, once the flags and the visible parts are up to date.
    Q_EMIT loaded();
}

// The record is taken by value, so it lives in the coroutine's frame and stays valid when the card
// that asked is deleted during the reload.
QCoro::Task<> DevicesScreen::deleteDevice(DeviceRecord device) {
    // Without an id there is nothing to name to the repository, so such a record is dropped before
    // the dialog opens.
    if (m_deleting || !device.id) co_return;
    QPointer<DevicesScreen> self(this);
    const std::optional<bool> yes = co_await OverlayHost::of(this)->showDialog<bool>(
        new DeleteDeviceDialog(device.name.value_or(QString())));
    // A closed dialog gives no value and a refusal gives false; both end here. m_deleting is asked
    // again because another deletion may have begun while the dialog was open.
    if (!stillShown(self) || !yes || !*yes || m_deleting) co_return;
    m_deleting = true;
    for (DeviceCard *card : cards())
        if (card->deleteButton()) card->deleteButton()->setEnabled(false);
    // co_await is not allowed inside a catch handler, so the outcome is carried in this flag and
    // the reload happens after the try block.
    bool removed = false;
    try {
        co_await requests()->run([&] { return sl().get<AuthRepository>().deleteMyDevice(*device.id); });
        removed = true;
    } catch (const ServerException &e) {
        if (stillShown(self)) AppSnackbar::showError(this, e.message());
    } catch (...) {
        if (stillShown(self)) AppSnackbar::showError(this, kDeleteError);
    }
    if (!stillShown(self)) co_return;
    // Cleared before reload(), because rebuildList() reads it: still true, it would build the new
    // cards with disabled buttons.
    m_deleting = false;
    if (removed) {
        AppSnackbar::showSuccess(this, kDeleted);
        co_await reload();
        if (!stillShown(self)) co_return;
    } else {
        for (DeviceCard *card : cards())
            if (card->deleteButton()) card->deleteButton()->setEnabled(true);
    }
    Q_EMIT deleteFinished();
}

// Counts upward wheel turns made at the top of the list as a pull. With 120 units a notch, the
// first gives 120 and the second 240, which reaches kPullDistance and reloads.
bool DevicesScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const bool atTop = m_scroll->verticalScrollBar()->value() == 0;
        if (atTop && wheel->angleDelta().y() > 0 && !m_loading) {
            m_pulled += wheel->angleDelta().y();
            if (m_pulled >= kPullDistance) {
                m_pulled = 0;
                reload();
            }
        } else {
            // A turn downwards, a position below the top or a running load starts the count again,
            // so separate small turns do not add up to a reload.
            m_pulled = 0;
        }
    }
    // The wheel event is passed on rather than consumed here, so ordinary scrolling goes on.
    return Page::eventFilter(watched, event);
}
