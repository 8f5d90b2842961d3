#include "features/shell/pages/fallback_page.h"

#include "core/theme/app_style.h"

#include "core/widgets/heading_label.h"

#include "core/cache/auth_helper.h"
#include "core/routes/navigator.h"
#include "core/routes/sign_out.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/overlay_host.h"
#include "features/shell/widgets/custom_header.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidth = 460;
constexpr int kButtonWidth = 180;

bool signedIn() {
    return AuthHelper::roleNotifier()->value().has_value();
}

// Active only while the focus is on this page, so a dialog or menu over it keeps its own Escape.
void addShortcut(FallbackPage *page, const QKeySequence &keys) {
    auto *shortcut = new QShortcut(keys, page);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, page, &FallbackPage::goBack);
}

} // namespace

FallbackPage::FallbackPage(const QString &name, QWidget *parent)
    : Page(parent) {
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("FallbackPage"));
    // The page itself holds the focus on arrival (and when its background is clicked) so that its
    // keys work without a control being chosen first.
    setFocusPolicy(Qt::ClickFocus);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_header = new CustomHeader(false, this);
    page->addWidget(m_header);

    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("FallbackColumn"));
    column->setMaximumWidth(kColumnWidth);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(14);

    m_title = new HeadingLabel(kTitle, 1, column);
    m_title->setObjectName(QStringLiteral("FallbackTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setFont(AppTypography::styled(AppTypography::Style::h3, 24, 700));
    layout->addWidget(m_title);

    m_message = new QLabel(kMessage, column);
    m_message->setObjectName(QStringLiteral("FallbackMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setFont(AppTypography::bodyLarge());
    layout->addWidget(m_message);

    // The route's name is for whoever reports the problem. It reads left to right: the mark in
    // front keeps its leading "/" from moving to the end in the right-to-left line.
    m_route = new QLabel(QChar(0x200E) + name, column);
    m_route->setObjectName(QStringLiteral("FallbackRoute"));
    m_route->setAccessibleName(name);
    m_route->setTextFormat(Qt::PlainText);
    m_route->setAlignment(Qt::AlignCenter);
    m_route->setFont(AppTypography::bodySmall());
    m_route->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_route);
    layout->addSpacing(10);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    m_back = new CustomButton(
        kBackText, [this] { goBack(); }, column);
    m_back->setObjectName(QStringLiteral("FallbackBack"));
    m_back->setButtonWidth(kButtonWidth);
    m_signOut = new CustomButton(kSignOutText, {}, column);
    m_signOut->setObjectName(QStringLiteral("FallbackSignOut"));
    m_signOut->setButtonWidth(kButtonWidth);
    m_signOut->setOutlined(true);
    m_signOut->setAction([this] {
        m_signOut->setLoading(true); // the page goes with every other one; nothing to undo here
        SignOut::toSignIn();
    });
    buttons->addWidget(m_back);
    buttons->addWidget(m_signOut);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // At most kColumnWidth wide and centred; the whole width (less margins) of a narrow window.
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *centring = new QHBoxLayout;
    centring->setContentsMargins(8, 0, 8, 0);
    centring->addStretch(1);
    centring->addWidget(column, 100);
    centring->addStretch(1);
    page->addStretch(1);
    page->addLayout(centring);
    page->addStretch(2);

    addShortcut(this, QKeySequence(Qt::Key_Escape));
    const QList<QKeySequence> back = QKeySequence::keyBindings(QKeySequence::Back);
    for (const QKeySequence &keys : back)
        addShortcut(this, keys);
    if (!back.contains(QKeySequence(Qt::AltModifier | Qt::Key_Left)))
        addShortcut(this, QKeySequence(Qt::AltModifier | Qt::Key_Left));

    connect(this, &Page::resumed, this, &FallbackPage::updateActions);
    connect(AuthHelper::roleNotifier(), &TextNotifier::changed, this, &FallbackPage::updateActions);
    connect(AppTheme::instance(), &AppTheme::changed, this, &FallbackPage::restyle);
    restyle();
    updateActions();
}

Navigator *FallbackPage::navigator() const {
    return qobject_cast<Navigator *>(parentWidget());
}

bool FallbackPage::canGoBack() const {
    const Navigator *stack = navigator();
    return stack && stack->top() == this && stack->canPop();
}

void FallbackPage::goBack() {
    if (!canGoBack()) return;
    if (const OverlayHost *host = OverlayHost::of(this); host && host->topmostContent()) return;
    navigator()->pop();
}

void FallbackPage::updateActions() {
    m_back->setVisible(canGoBack());
    m_signOut->setVisible(signedIn());
}

void FallbackPage::restyle() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    AppStyle::setTone(m_title, AppStyle::Tone::Main);
    AppStyle::setTone(m_message, AppStyle::Tone::Secondary);
    AppStyle::setTone(m_route, AppStyle::Tone::Secondary);
    m_signOut->setColour(colors.error);
}

void FallbackPage::showEvent(QShowEvent *event) {
    Page::showEvent(event);
    updateActions();
    // Arriving on top takes the focus, unless a dialog or menu over the stack holds it.
    const OverlayHost *host = OverlayHost::of(this);
    if (navigator() && navigator()->top() == this && (!host || !host->topmostContent()))
        setFocus(Qt::OtherFocusReason);
}

void FallbackPage::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::BackButton) {
        goBack();
        event->accept();
        return;
    }
    Page::mouseReleaseEvent(event);
}
