/*
 * Builds the dialogs of the instructor pages on one shared card, which paints the rounded surface
 * and handles Escape. The dialogs end through OverlayHost in one of two ways: close with true as
 * the answer, or dismiss with none. DoneDialog has a single button that answers true.
 * ProfileEditDialog awaits its saver first and answers true only after a successful save. While
 * that save runs, the busy state of its save button blocks cancelling, Escape and a second save.
 */
#include "features/captain/widgets/captain_dialogs.h"

#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/overlay_host.h"
#include "features/captain/widgets/busy_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A green check in a tinted circle.
class DoneMark : public QWidget {
public:
    explicit DoneMark(QWidget *parent)
        : QWidget(parent) {
        setFixedSize(84, 84);
        setAccessibleName(QStringLiteral("تم"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        // Colours are read at each paint, so a repaint is enough to follow a theme change.
        const ThemeColors &c = AppTheme::instance()->colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = c.success;
        tint.setAlphaF(0.14f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(rect());
        const QColor ink = Contrast::readable(c.success, c.surface, 3.0);
        // The check is centred: (84 - 48) / 2 leaves 18 on each side.
        painter.drawPixmap(QRect(18, 18, 48, 48), AppIcon::pixmap(QStringLiteral("check_circle_outline"), 48,
                                                                  ink, devicePixelRatioF()));
    }
};

QLabel *fieldLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(AppTypography::styled(AppTypography::Style::labelLarge, 14, 600));
    AppStyle::setTone(label, AppStyle::Tone::Main);
    return label;
}

// The visible label is a separate widget with no link to the field, so its text is also set as the
// accessible name. A starting text longer than maxLength is cut to that length by the field.
QLineEdit *lineField(const QString &label, const QString &text, int maxLength, QWidget *parent) {
    auto *field = new QLineEdit(text, parent);
    field->setAccessibleName(label);
    field->setMaxLength(maxLength);
    field->setLayoutDirection(Qt::RightToLeft);
    field->setFont(AppTypography::bodyLarge());
    return field;
}

} // namespace

CaptainDialogCard::CaptainDialogCard(int maxWidth, QWidget *parent)
    : QWidget(parent) {
    setMaximumWidth(maxWidth);
    // The minimum never exceeds the maximum: a maxWidth of 440 gives 300, one of 250 would give
    // 250.
    setMinimumWidth(std::min(300, maxWidth));
    setLayoutDirection(Qt::RightToLeft);
    // Without this the corners outside the rounded path could be filled with a background.
    setAttribute(Qt::WA_TranslucentBackground);
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void CaptainDialogCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(path, AppTheme::instance()->colors().surface);
}

// Dismissing gives no answer, unlike the close with true that the buttons use. Other keys pass on
// to QWidget. A subclass that must hold Escape back has to catch it before calling this.
void CaptainDialogCard::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        OverlayHost::dismiss(this);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

DoneDialog::DoneDialog(const QString &title, const QString &text, const QString &button, QWidget *parent)
    : CaptainDialogCard(440, parent) {
    setObjectName(QStringLiteral("DoneDialog"));
    // Without a title the text names the dialog for screen readers, so the name is not left empty.
    setAccessibleName(title.isEmpty() ? text : title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(14);
    column->addWidget(new DoneMark(this), 0, Qt::AlignHCenter);
    if (!title.isEmpty()) {
        auto *heading = new HeadingLabel(title, 2, this);
        heading->setObjectName(QStringLiteral("DoneTitle"));
        heading->setFont(AppTypography::styled(AppTypography::Style::h4, 20, 800));
        heading->setAlignment(Qt::AlignCenter);
        heading->setWordWrap(true);
        AppStyle::setTone(heading, AppStyle::Tone::Main);
        column->addWidget(heading);
    }
    auto *body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("DoneText"));
    // Plain text shows characters such as < as they are and does not read them as markup.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    body->setFont(AppTypography::styled(AppTypography::Style::bodyLarge, 15));
    AppStyle::setTone(body, AppStyle::Tone::Secondary);
    column->addWidget(body);
    column->addSpacing(6);
    m_button = new QPushButton(button, this);
    m_button->setObjectName(QStringLiteral("DoneButton"));
    m_button->setFont(AppTypography::button());
    m_button->setCursor(Qt::PointingHandCursor);
    // Set explicitly so that Enter presses the focused button even though the card is not a
    // QDialog.
    m_button->setAutoDefault(true);
    connect(m_button, &QPushButton::clicked, this, [this] { OverlayHost::close(this, true); });
    column->addWidget(m_button);
    // Focus given to the dialog lands on the button, so Enter can close it straight away.
    setFocusProxy(m_button);
}

// The saver is kept for the dialog's lifetime and may be empty, in which case save() does nothing.
// The minimum width replaces the card's 300 and stays below the maximum of 520.
ProfileEditDialog::ProfileEditDialog(const Changes &current, Saver saver, QWidget *parent)
    : CaptainDialogCard(520, parent)
    , m_saver(std::move(saver)) {
    setMinimumWidth(440);
    setObjectName(QStringLiteral("ProfileEditDialog"));
    setAccessibleName(kTitle);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(10);
    auto *heading = new HeadingLabel(kTitle, 2, this);
    heading->setFont(AppTypography::styled(AppTypography::Style::h4, 20, 800));
    AppStyle::setTone(heading, AppStyle::Tone::Main);
    column->addWidget(heading);
    column->addSpacing(6);

    m_name = lineField(kName, current.name, 200, this);
    m_governorate = lineField(kGovernorate, current.governorate, 100, this);
    m_specialty = lineField(kSpecialty, current.specialty, 200, this);
    for (const auto &[label, field] : {std::pair{kName, m_name}, std::pair{kGovernorate, m_governorate},
                                       std::pair{kSpecialty, m_specialty}}) {
        column->addWidget(fieldLabel(label, this));
        column->addWidget(field);
    }
    column->addWidget(fieldLabel(kBio, this));
    m_bio = new QPlainTextEdit(current.bio, this);
    m_bio->setAccessibleName(kBio);
    m_bio->setLayoutDirection(Qt::RightToLeft);
    // Tab moves on to the next control here; by default it would insert a tab character into the
    // text.
    m_bio->setTabChangesFocus(true);
    m_bio->setFont(AppTypography::bodyLarge());
    // Room for three lines in the field's own font plus 36 pixels. A line spacing of 24 gives 3 *
    // 24 + 36 = 108.
    m_bio->setFixedHeight(QFontMetrics(m_bio->font()).lineSpacing() * 3 + 36);
    column->addWidget(m_bio);

    column->addSpacing(8);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_cancel = new QPushButton(kCancel, this);
    m_cancel->setObjectName(QStringLiteral("ProfileEditCancel"));
    AppStyle::setVariant(m_cancel, "text");
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setAutoDefault(true);
    m_save = new BusyButton(kSave, {}, this);
    m_save->setObjectName(QStringLiteral("ProfileEditSave"));
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);

    // The cancel button stays enabled during a save, so the press itself has to be ignored.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_save->isBusy()) OverlayHost::dismiss(this);
    });
    // A QCoro task starts running when called, so the save goes on although the returned task is
    // dropped.
    connect(m_save, &BusyButton::activated, this, [this] { save(); });
    // Enter in a single-line field takes the save button's path, including its busy check. The bio
    // is left out because Enter starts a new line there.
    for (QLineEdit *field : {m_name, m_governorate, m_specialty})
        connect(field, &QLineEdit::returnPressed, m_save, &QPushButton::click);
    setFocusProxy(m_name);
}

// The values are matched by position, so their order must stay that of the fields in
// ProfileChanges: name, governorate, specialty, bio.
ProfileEditDialog::Changes ProfileEditDialog::changes() const {
    return {m_name->text(), m_governorate->text(), m_specialty->text(), m_bio->toPlainText()};
}

void ProfileEditDialog::keyPressEvent(QKeyEvent *event) {
    // No closing while a save runs: its answer decides whether the dialog goes.
    if (event->key() == Qt::Key_Escape && m_save->isBusy()) {
        event->accept();
        return;
    }
    CaptainDialogCard::keyPressEvent(event);
}

// The texts are collected before the wait, so typing during the save does not alter what was
// handed over. Without a saver the button never turns busy and saveFinished is not emitted.
QCoro::Task<> ProfileEditDialog::save() {
    if (m_save->isBusy() || !m_saver) co_return;
    // The dialog can be destroyed while the saver runs. The QPointer then turns null, and nothing
    // of this object may be touched after the wait.
    QPointer<ProfileEditDialog> self(this);
    m_save->setBusy(true);
    const bool saved = co_await m_saver(changes());
    if (!self) co_return;
    // Idle again before the signal, so receivers see a button that can be pressed. After a failure
    // this is what allows another try.
    m_save->setBusy(false);
    Q_EMIT saveFinished(saved);
    if (saved) OverlayHost::close(this, true);
}
