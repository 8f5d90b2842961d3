/*
 * Lays out and paints two account dialogs as rounded cards whose outcome is a single bool. The
 * base card draws the surface and handles Escape; each dialog adds its own column of labels and
 * buttons on top. Every way out shown here, button or key, ends in OverlayHost::close on the card
 * itself, with true for the requested action and false for backing out. Each dialog also passes
 * its focus to the button that answers false.
 */
#include "features/auth/widgets/auth_dialogs.h"

#include "core/theme/app_style.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/overlay_host.h"
#include "features/auth/widgets/auth_fields.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kMaxWidth = 400;

// Plain text shown as rich text so the line height can be set; the text is escaped first.
QString spacedParagraph(const QString &text, int lineHeightPercent) {
    // Escaping has to come before the line breaks go in, or the inserted tags would be escaped too
    // and show as text. For example "a<b", a newline and "c" become "a&lt;b<br>c".
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // The message is substituted last, so a "%1" inside it is not taken for a placeholder. The
    // second percent sign after the height is literal: 160 gives "line-height:160%;".
    return QStringLiteral("<p align=\"center\" style=\"line-height:%1%;\">%2</p>")
        .arg(lineHeightPercent)
        .arg(escaped);
}

// The warning sign in a light red circle.
class WarningBadge : public QWidget {
public:
    explicit WarningBadge(QWidget *parent = nullptr)
        : QWidget(parent) {
        setFixedSize(72, 72);
        // The colour is read afresh in paintEvent, so a repaint is all a theme change needs. The
        // empty qOverload picks the update() that takes no arguments.
        connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const QColor red = AppTheme::instance()->colors().error;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = red;
        // Only the copy becomes 12% opaque; the icon below is still drawn in the full colour.
        tint.setAlphaF(0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(rect());
        const int icon = 40;
        // Centres the icon: in the fixed 72 pixel badge a 40 pixel icon starts at (72 - 40) / 2 =
        // 16 from the left and the top.
        painter.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                           AppIcon::pixmap(QStringLiteral("warning_amber"), icon, red));
    }
};
} // namespace

AuthDialogCard::AuthDialogCard(QWidget *parent)
    : QWidget(parent) {
    setMaximumWidth(kMaxWidth);
    // paintEvent fills only the rounded path, so the four corners must let what lies behind the
    // card show through.
    setAttribute(Qt::WA_TranslucentBackground);
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void AuthDialogCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(path, AppTheme::instance()->colors().surface);
}

// Keys that the focused button does not accept travel up to its parent, which is how Escape gets
// here while a button has the focus. Accepting it stops it from travelling on to the card's own
// parent.
void AuthDialogCard::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        OverlayHost::close(this, false);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

DeviceRefusalDialog::DeviceRefusalDialog(const QString &title, const QString &message, bool offerRequest,
                                         QWidget *parent)
    : AuthDialogCard(parent) {
    setObjectName(QStringLiteral("DeviceRefusalDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);

    auto *heading = new ThemedLabel(title, AppTypography::styled(AppTypography::Style::h4, 18, QFont::Bold),
                                    [](const ThemeColors &c) { return c.primary; });
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);

    // ThemedLabel's constructor sets the format to plain text, so the label starts empty and gets
    // its markup only after the switch to rich text.
    auto *text = new ThemedLabel(QString(), AppTypography::styled(AppTypography::Style::bodyLarge, 15),
                                 [](const ThemeColors &c) { return c.textMain; });
    text->setTextFormat(Qt::RichText);
    text->setText(spacedParagraph(message, 160));
    // The label's text is now HTML, so assistive tools are given the original message instead.
    text->setAccessibleName(message);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);

    // This row has no parent yet. Its buttons become children of the card, and are deleted with
    // it, once addLayout() puts the row into the column.
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addStretch(1);
    // Without an offer m_request stays null, so callers of requestButton() must check it. The
    // stretches on both sides keep one button or two centred.
    if (offerRequest) {
        m_request = AuthFields::textButton(QStringLiteral("طلب إضافة جهاز"));
        connect(m_request, &QPushButton::clicked, this, [this] { OverlayHost::close(this, true); });
        actions->addWidget(m_request);
    }
    m_ok = new QPushButton(QStringLiteral("حسناً"));
    m_ok->setFont(AppTypography::button());
    m_ok->setCursor(Qt::PointingHandCursor);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [this] { OverlayHost::close(this, false); });
    actions->addWidget(m_ok);
    actions->addStretch(1);
    column->addLayout(actions);
    setFocusProxy(m_ok);
}

QString CancelRegistrationDialog::messageFor(const QString &phone) {
    return QStringLiteral(
               "سيؤدي هذا الإجراء إلى إلغاء عملية التسجيل الحالية وحذف البيانات المرتبطة بهذا الرقم (") +
           phone + QStringLiteral("). هل أنت متأكد من المتابعة؟");
}

CancelRegistrationDialog::CancelRegistrationDialog(const QString &phone, QWidget *parent)
    : AuthDialogCard(parent) {
    setObjectName(QStringLiteral("CancelRegistrationDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    column->addWidget(new WarningBadge, 0, Qt::AlignHCenter);
    auto *heading = new ThemedLabel(QStringLiteral("تغيير رقم الهاتف؟"),
                                    AppTypography::styled(AppTypography::Style::h3, 20, QFont::Bold),
                                    [](const ThemeColors &c) { return c.error; });
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);

    // The label keeps ThemedLabel's plain text format, so the phone number is shown literally and
    // needs no escaping.
    auto *text = new ThemedLabel(messageFor(phone), AppTypography::bodyLarge(),
                                 [](const ThemeColors &c) { return c.textMain; });
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    auto *back = new QPushButton(QStringLiteral("تراجع"));
    back->setProperty("variant", QStringLiteral("outlined"));
    auto *confirm = new QPushButton(QStringLiteral("تأكيد وحذف"));
    confirm->setObjectName(QStringLiteral("confirmDelete"));
    AppStyle::setVariant(confirm, "danger");
    for (QPushButton *button : {back, confirm}) {
        button->setFont(AppTypography::button());
        button->setCursor(Qt::PointingHandCursor);
        // Equal stretch factors share the row's width evenly between the two buttons.
        actions->addWidget(button, 1);
    }
    connect(back, &QPushButton::clicked, this, [this] { OverlayHost::close(this, false); });
    connect(confirm, &QPushButton::clicked, this, [this] { OverlayHost::close(this, true); });
    column->addLayout(actions);
    // The focus goes to the button that keeps the registration, so pressing Space straight away
    // deletes nothing.
    setFocusProxy(back);
}
