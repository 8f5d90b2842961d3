/*
 * Provides the profile's two dialog cards and the base that paints them and handles Escape. A card
 * never returns its answer directly: it ends by calling OverlayHost, with close() to pass a value
 * or dismiss() to pass none. The value's type depends on the card, a QString from the university
 * dialog and a bool from the delete dialog, and the code that awaits it must expect that type.
 * Each card also names a focus proxy, which decides where the first key press goes.
 */
#include "features/profile/widgets/profile_dialogs.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/overlay_host.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A null variant leaves the button in the application's default style, as the save button uses it.
QPushButton *dialogButton(const QString &text, const char *variant, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    if (variant) AppStyle::setVariant(button, variant);
    button->setFont(AppTypography::button());
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(true); // Enter presses the focused button
    return button;
}

HeadingLabel *dialogTitle(const QString &text, QWidget *parent) {
    auto *title = new HeadingLabel(text, 2, parent);
    title->setFont(AppTypography::styled(AppTypography::Style::h4, 19, 700));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    AppStyle::setTone(title, AppStyle::Tone::Main);
    return title;
}

} // namespace

ProfileDialogCard::ProfileDialogCard(QWidget *parent)
    : QWidget(parent) {
    // The width can vary between 300 and 420 pixels; longer titles and questions wrap instead of
    // widening the card.
    setMaximumWidth(420);
    setMinimumWidth(300);
    // Child layouts follow this direction, so a button added earlier stands further to the right.
    setLayoutDirection(Qt::RightToLeft);
    // paintEvent fills only the rounded shape, and this keeps the four corners outside it
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void ProfileDialogCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(path, AppTheme::instance()->colors().surface);
}

void ProfileDialogCard::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        OverlayHost::dismiss(this);
        // Accepting the event stops Escape here; otherwise it would travel on to the parent
        // widgets, which could react to the same press. Other keys go to the base class, which
        // lets them travel.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

UniversityDialog::UniversityDialog(const QString &current, QWidget *parent)
    : ProfileDialogCard(parent) {
    setObjectName(QStringLiteral("UniversityDialog"));
    setAccessibleName(kTitle);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(18);
    column->addWidget(dialogTitle(kTitle, this));

    m_field = new QLineEdit(current, this);
    m_field->setObjectName(QStringLiteral("UniversityField"));
    m_field->setPlaceholderText(kHint);
    m_field->setAccessibleName(kHint);
    // The limit also applies to the text already set: a current value of more than 200 characters
    // is cut to 200.
    m_field->setMaxLength(200);
    m_field->setFont(AppTypography::bodyLarge());
    column->addWidget(m_field);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_cancel = dialogButton(QStringLiteral("إلغاء"), "text", this);
    m_save = dialogButton(QStringLiteral("حفظ"), nullptr, this);
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);

    // The button and Enter in the field share this answer. Text such as "  Cairo  " is passed on
    // as "Cairo", and a field of spaces gives an empty string, which is still an answer and
    // differs from a dismissal. The caller decides what an empty name means.
    const auto save = [this] { OverlayHost::close(this, m_field->text().trimmed()); };
    connect(m_save, &QPushButton::clicked, this, save);
    connect(m_field, &QLineEdit::returnPressed, this, save);
    connect(m_cancel, &QPushButton::clicked, this, [this] { OverlayHost::dismiss(this); });
    // Giving the card the focus puts the cursor in the field, so the user can type at once.
    setFocusProxy(m_field);
}

QString DeleteDeviceDialog::questionFor(const QString &deviceName) {
    // The substitute stands inside the same quotation marks as a real name would.
    const QString name = deviceName.isEmpty() ? QStringLiteral("هذا الجهاز") : deviceName;
    return QStringLiteral("هل تريد حذف \"") + name + QStringLiteral("\" من حسابك؟");
}

DeleteDeviceDialog::DeleteDeviceDialog(const QString &deviceName, QWidget *parent)
    : ProfileDialogCard(parent) {
    setObjectName(QStringLiteral("DeleteDeviceDialog"));
    setAccessibleName(kTitle);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);
    column->addWidget(dialogTitle(kTitle, this));

    auto *question = new QLabel(questionFor(deviceName), this);
    question->setObjectName(QStringLiteral("DeleteDeviceQuestion"));
    // Device names are outside text. Left to detect the format itself, the label could render a
    // name containing "<b>" as markup; plain text shows it literally.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    question->setAlignment(Qt::AlignCenter);
    question->setFont(AppTypography::bodyLarge());
    AppStyle::setTone(question, AppStyle::Tone::Main);
    column->addWidget(question);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_cancel = dialogButton(QStringLiteral("إلغاء"), "outlined", this);
    m_delete = dialogButton(QStringLiteral("حذف"), "danger", this);
    m_delete->setObjectName(QStringLiteral("ConfirmDeleteDevice"));
    // Equal stretch gives both buttons the same width, so neither answer is easier to hit.
    actions->addWidget(m_cancel, 1);
    actions->addWidget(m_delete, 1);
    column->addLayout(actions);
    // Cancel passes an explicit false, while Escape in the base class passes no value; a caller
    // has to handle both.
    connect(m_cancel, &QPushButton::clicked, this, [this] { OverlayHost::close(this, false); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OverlayHost::close(this, true); });
    // The safe answer has the focus: Enter right away keeps the device.
    setFocusProxy(m_cancel);
}
