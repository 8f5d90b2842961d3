/*
 * Builds and updates the side navigation's content, both as a fixed sidebar and as a drawer. The
 * constructor creates the children once; after that, theme and profile notifiers trigger
 * refreshes, while the owner pushes in the expanded state and the current route. Clicks flow the
 * other way, as signals: nothing here navigates, signs out or collapses by itself. A tile's
 * position in m_entries, its index in CaptainNav::items() and the number in entryActivated are the
 * same, so the three have to stay in step.
 */
#include "features/captain/widgets/sidebar_content.h"

#include "core/cache/auth_helper.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "features/captain/captain_nav.h"
#include "features/captain/widgets/sidebar_tile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kAvatarRadius = 22;
constexpr int kToggleSize = 48;

// A one-line label that cuts its text with an ellipsis where it does not fit; text() stays whole.
class EllipsisLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A width of 0 lets the layout squeeze the label below its text width; QLabel would otherwise
    // claim room for the whole text and leave nothing to cut.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
        // visualAlignment turns the leading alignment into a physical side, so the name sits at
        // the right in a right-to-left layout.
        painter.drawText(contentsRect(),
                         int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextSingleLine,
                         shown);
    }
};

QFrame *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

// Leaves the icon unset: its colour depends on the theme, so restyle() supplies it.
QToolButton *toggle(const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("SidebarToggle"));
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setMinimumSize(kToggleSize, kToggleSize);
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

// Creates the children before the closing calls to updateUserBlock(), restyle() and setExpanded(),
// which use labels, avatar and tiles without null checks. Only the two toggle buttons may stay
// null, in drawer mode.
SidebarContent::SidebarContent(Mode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode) {
    setObjectName(mode == Mode::Drawer ? QStringLiteral("SidebarDrawer") : QStringLiteral("SidebarContent"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 20, 12, 16);
    column->setSpacing(12);

    // The user block, with labels.
    m_userBlock = new QWidget(this);
    m_userBlock->setObjectName(QStringLiteral("SidebarUser"));
    auto *user = new QHBoxLayout(m_userBlock);
    user->setContentsMargins(0, 0, 0, 0);
    user->setSpacing(10);
    m_avatar = new AppNetworkImage(QString(), m_userBlock);
    m_avatar->setShape(AppNetworkImage::Shape::Circle);
    m_avatar->setImageWidth(kAvatarRadius * 2);
    m_avatar->setImageHeight(kAvatarRadius * 2);
    m_avatar->setFixedSize(kAvatarRadius * 2, kAvatarRadius * 2);
    m_avatarIcon = new QLabel(m_userBlock);
    m_avatarIcon->setFixedSize(kAvatarRadius * 2, kAvatarRadius * 2);
    m_avatarIcon->setAlignment(Qt::AlignCenter);
    // Both avatar widgets share this spot in the row; updateUserBlock() shows one and hides the
    // other, and a hidden widget takes no room in the layout.
    user->addWidget(m_avatar);
    user->addWidget(m_avatarIcon);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_name = new EllipsisLabel(m_userBlock);
    m_name->setObjectName(QStringLiteral("SidebarUserName"));
    m_name->setFont(AppTypography::styled(AppTypography::Style::labelLarge, 15, 700));
    // Ignored drops the name's size hint, so a long name takes the width left over instead of
    // pushing the collapse button out.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_role = new QLabel(m_userBlock);
    m_role->setObjectName(QStringLiteral("SidebarUserRole"));
    m_role->setFont(AppTypography::styled(AppTypography::Style::bodySmall, 12));
    lines->addWidget(m_name);
    lines->addWidget(m_role);
    user->addLayout(lines, 1);
    if (mode == Mode::Sidebar) {
        m_collapse = toggle(kCollapse, m_userBlock);
        connect(m_collapse, &QToolButton::clicked, this, &SidebarContent::toggleRequested);
        user->addWidget(m_collapse);
        // Belongs to the content, not to the user block, because that block is hidden in the
        // collapsed state, when this button is needed.
        m_expand = toggle(kExpand, this);
        connect(m_expand, &QToolButton::clicked, this, &SidebarContent::toggleRequested);
        m_expand->hide();
        column->addWidget(m_expand, 0, Qt::AlignHCenter);
    }
    column->addWidget(m_userBlock);
    column->addWidget(divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SidebarEntries"));
    AppStyle::setVariant(scroll, "clear");
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width, so the tiles cut their labels rather than scroll
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *list = new QWidget;
    auto *entries = new QVBoxLayout(list);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(6);
    const QList<NavItem> &items = CaptainNav::items();
    for (int i = 0; i < items.size(); ++i) {
        auto *tile = new SidebarTile(items[i].icon, items[i].title, false, list);
        connect(tile, &SidebarTile::clicked, this, [this, i] { Q_EMIT entryActivated(i); });
        entries->addWidget(tile);
        m_entries.append(tile);
    }
    entries->addStretch(1);
    // The scroll area takes ownership of the list, which was made without a parent.
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    column->addWidget(divider(this));
    m_signOut = new SidebarTile(QStringLiteral(":/assets/icons/logout.svg"), kSignOut, true, this);
    connect(m_signOut, &SidebarTile::clicked, this, &SidebarContent::signOutActivated);
    column->addWidget(m_signOut);

    connect(AppTheme::instance(), &AppTheme::changed, this, &SidebarContent::restyle);
    // A profile edit or a new photo shows at once, not only after the next sign-in.
    connect(AuthHelper::nameNotifier(), &TextNotifier::changed, this, &SidebarContent::updateUserBlock);
    connect(AuthHelper::photoNotifier(), &TextNotifier::changed, this, &SidebarContent::updateUserBlock);
    updateUserBlock();
    restyle();
    setExpanded(true);
}

QLabel *SidebarContent::nameLabel() const {
    return m_name;
}

// A name of only spaces counts as missing and gives kDefaultName, but any other name is shown as
// stored, outer spaces included. The photo is tested the same way; without one, the picture widget
// is hidden and its address left alone.
void SidebarContent::updateUserBlock() {
    const std::optional<QString> &name = AuthHelper::name();
    m_name->setText(name && !name->trimmed().isEmpty() ? *name : kDefaultName);
    m_name->setAccessibleName(m_name->text());
    m_role->setText(Roles::isInstructor(AuthHelper::role()) ? kInstructorLine : kStudentLine);
    const std::optional<QString> &photo = AuthHelper::photo();
    const bool hasPhoto = photo && !photo->trimmed().isEmpty();
    m_avatar->setVisible(hasPhoto);
    m_avatarIcon->setVisible(!hasPhoto);
    if (hasPhoto) m_avatar->setAddress(*photo);
}

// Stores the flag first, since labelsShown() reads it. With false, a sidebar hides the user block
// and shows m_expand, while a drawer still gets labels == true and looks the same.
void SidebarContent::setExpanded(bool expanded) {
    m_expanded = expanded;
    const bool labels = labelsShown();
    m_userBlock->setVisible(labels);
    if (m_expand) m_expand->setVisible(!labels);
    for (SidebarTile *tile : m_entries)
        tile->setLabelShown(labels);
    m_signOut->setLabelShown(labels);
}

void SidebarContent::setCurrentRoute(const std::optional<QString> &route) {
    for (int i = 0; i < m_entries.size(); ++i)
        m_entries[i]->setActive(CaptainNav::isActive(i, route));
}

QList<QWidget *> SidebarContent::tabOrder() const {
    QList<QWidget *> order;
    // isVisibleTo() asks whether the button would show once this widget does, so the order can be
    // built before the window is visible. In the drawer toggleButton() is null and the tiles come
    // first.
    if (QToolButton *button = toggleButton(); button && button->isVisibleTo(this)) order.append(button);
    for (SidebarTile *tile : m_entries)
        order.append(tile);
    order.append(m_signOut);
    return order;
}

void SidebarContent::restyle() {
    const ThemeColors &c = AppTheme::instance()->colors();
    AppStyle::setTone(m_name, AppStyle::Tone::Main);
    AppStyle::setTone(m_role, AppStyle::Tone::Main);
    const QColor brand = c.primaryText;
    // The pixmap and the icons carry their colour inside them, so a theme change has to render
    // them again.
    m_avatarIcon->setPixmap(
        AppIcon::pixmap(QStringLiteral(":/assets/icons/profile.svg"), kAvatarRadius * 2, brand));
    for (QToolButton *button : {m_collapse, m_expand})
        if (button)
            button->setIcon(AppIcon::icon(
                button == m_collapse ? QStringLiteral("menu_open") : QStringLiteral("menu"), brand, 24));
    update();
}

void SidebarContent::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::instance()->colors().surface);
}
