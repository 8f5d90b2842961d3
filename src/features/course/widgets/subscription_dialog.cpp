/*
 * Runs a two-page form in which a code must pass a server check before the second page opens. The
 * constructor builds both pages, and showStep switches between them together with the step bar,
 * the fade and the focus. checkCode and confirm are coroutines: each tests its input, sets m_busy,
 * awaits the repository and makes sure the dialog still exists before touching it again. While
 * m_busy is set, closing, going back and a second request are refused. Member data in the check's
 * reply fills the second page, and a successful enrolment closes the overlay with a text.
 */
#include "features/course/widgets/subscription_dialog.h"

#include "core/di/service_locator.h"
#include "core/errors/failure_text.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/utils/phone_number.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/enter_activation.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/overlay_host.h"
#include "features/catalogue/repositories/courses_repository.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

// The two steps of the dialog, each a number in a circle with its name, joined by a short line.
// The current step is in the brand colour; the first shows a check mark and turns green once the
// second is current, and so does the line.
class StepBar : public QWidget {
public:
    explicit StepBar(QWidget *parent)
        : QWidget(parent) {
        setFixedHeight(64);
        // paintEvent reads the theme colours afresh, so a repaint is enough to follow a theme
        // change.
        connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
        setStep(1);
    }
    // Expects 1 or 2. The bar is painted by hand, so the accessible name is the only form in which
    // a screen reader gets the step, and it is renewed with each change.
    void setStep(int step) {
        m_step = step;
        setAccessibleName(
            QStringLiteral("الخطوة %1 من 2: %2")
                .arg(step)
                .arg(step == 1 ? SubscriptionDialog::kStepCode : SubscriptionDialog::kStepPersonal));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ThemeColors &colors = AppTheme::instance()->colors();
        const QColor brand = Contrast::readable(colors.primaryText, colors.surface);
        const QColor green = Contrast::readable(colors.success, colors.surface, 3.0);
        const QColor idle = colors.textSecondary;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int gap = 120;
        const int centre = width() / 2;
        // Step 1 comes first in the reading direction.
        const int x1 = rtl ? centre + gap / 2 : centre - gap / 2;
        const int x2 = rtl ? centre - gap / 2 : centre + gap / 2;
        const int cy = 16;
        painter.setPen(QPen(m_step == 2 ? green : colors.divider, 3));
        // The ends stay 20 px from the centres, 5 px clear of circles with a radius of 15. In the
        // example above the line runs from 240 to 160.
        painter.drawLine(QPoint(x1 + (rtl ? -20 : 20), cy), QPoint(x2 + (rtl ? 20 : -20), cy));
        // Paints one step around x. The colour serves both the circle and the name below it;
        // `done` puts a check mark in place of the number.
        const auto drawStep = [&](int x, int number, const QString &name, QColor colour, bool done) {
            const QRect circle(x - 15, cy - 15, 30, 30);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(circle);
            if (done) {
                // Taking 5 px off each side of the 30 px circle leaves 20 px, the size the pixmap
                // is asked for.
                painter.drawPixmap(circle.adjusted(5, 5, -5, -5),
                                   AppIcon::pixmap(QStringLiteral("check"), 20, colors.onPrimary));
            } else {
                painter.setPen(colors.onPrimary);
                painter.setFont(AppTypography::styled(AppTypography::Style::labelLarge, 14, 700));
                painter.drawText(circle, Qt::AlignCenter, QString::number(number));
            }
            painter.setPen(colour);
            painter.setFont(AppTypography::styled(AppTypography::Style::labelMedium, 13, 600));
            painter.drawText(QRect(x - 70, cy + 18, 140, 24), Qt::AlignCenter, name);
        };
        drawStep(x1, 1, SubscriptionDialog::kStepCode, m_step == 1 ? brand : green, m_step == 2);
        // The last step is never drawn as done, since a successful enrolment closes the dialog
        // instead of moving the bar on.
        drawStep(x2, 2, SubscriptionDialog::kStepPersonal, m_step == 2 ? brand : idle, false);
    }

private:
    int m_step = 1;
};

namespace {

// The label is passed for both texts of the field and then hidden as a label. Entry is limited to
// 200 characters.
CustomTextField *dialogField(const QString &label, const QString &icon, QWidget *parent) {
    auto *field = new CustomTextField(label, label, parent);
    field->setLabelShown(false);
    field->setLeadingIcon(icon);
    field->lineEdit()->setMaxLength(200);
    return field;
}

QLabel *bodyText(const QString &text, AppStyle::Tone tone, int size, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Markup in the text is shown as typed, not interpreted.
    label->setTextFormat(Qt::PlainText);
    AppStyle::setTone(label, tone);
    AppStyle::setFont(label, AppTypography::styled(AppTypography::Style::bodyMedium, size, 500));
    return label;
}

} // namespace

SubscriptionDialog::SubscriptionDialog(const QString &courseTitle, qint64 courseId, QWidget *parent)
    : QWidget(parent)
    , m_courseTitle(courseTitle)
    , m_courseId(courseId) {
    setObjectName(QStringLiteral("SubscriptionDialog"));
    setAccessibleName(kTitle);
    // The child widgets inherit this direction, so whatever is added first to a row stands at its
    // right end.
    setLayoutDirection(Qt::RightToLeft);
    // Leaves the corners outside the rounded shape drawn by paintEvent see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setMaximumWidth(600);
    setMinimumWidth(300);
    const ThemeColors &colors = AppTheme::instance()->colors();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The head: symbol, title, the course in a small band, and the close button at the corner.
    auto *head = new QWidget(this);
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(24, 16, 24, 8);
    headColumn->setSpacing(8);
    auto *closeRow = new QHBoxLayout;
    // The stretch is added first and so takes the right side, which pushes the close button to the
    // left corner.
    closeRow->addStretch(1);
    m_close = new QToolButton(head);
    m_close->setObjectName(QStringLiteral("SubscriptionClose"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setAccessibleName(QStringLiteral("إغلاق"));
    m_close->setToolTip(QStringLiteral("إغلاق"));
    m_close->setIconSize(QSize(22, 22));
    m_close->setIcon(AppIcon::icon(QStringLiteral("close"), colors.textSecondary, 22));
    EnterActivation::install(m_close);
    closeRow->addWidget(m_close);
    headColumn->addLayout(closeRow);
    auto *symbol = new QLabel(head);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(AppIcon::pixmap(QStringLiteral("school"), 44, colors.primaryText));
    headColumn->addWidget(symbol);
    auto *title = new HeadingLabel(kTitle, 2, head);
    title->setAlignment(Qt::AlignCenter);
    AppStyle::setTone(title, AppStyle::Tone::Main);
    AppStyle::setFont(title, AppTypography::styled(AppTypography::Style::h4, 22, 800));
    headColumn->addWidget(title);
    auto *courseBand = new QLabel(courseTitle, head);
    courseBand->setObjectName(QStringLiteral("SubscriptionCourse"));
    courseBand->setAlignment(Qt::AlignCenter);
    courseBand->setWordWrap(true);
    // The title comes from the caller, so tags in it must appear as plain characters.
    courseBand->setTextFormat(Qt::PlainText);
    courseBand->setAttribute(Qt::WA_StyledBackground);
    AppStyle::setVariant(courseBand, "note");
    AppStyle::setTone(courseBand, AppStyle::Tone::Primary);
    AppStyle::setFont(courseBand, AppTypography::styled(AppTypography::Style::bodyMedium, 14, 700));
    courseBand->setContentsMargins(12, 6, 12, 6);
    headColumn->addWidget(courseBand, 0, Qt::AlignHCenter);
    m_stepBar = new StepBar(head);
    headColumn->addWidget(m_stepBar);
    outer->addWidget(head);

    // Only the steps scroll. The head stays outside, so the close button and the step bar remain
    // in view when the height is limited.
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    AppStyle::setVariant(m_scroll, "clear");
    // Created without a parent; setWidget below hands it to the scroll area. The code page must be
    // added first, because showStep uses step - 1 as the index.
    m_steps = new QStackedWidget;
    m_steps->addWidget(buildCodeStep());
    m_steps->addWidget(buildPersonalStep());
    m_scroll->setWidget(m_steps);
    outer->addWidget(m_scroll, 1);

    connect(m_close, &QToolButton::clicked, this, [this] {
        // The same test guards Escape in keyPressEvent: a running request keeps the dialog open.
        if (!m_busy) OverlayHost::dismiss(this);
    });
    // Needs the step bar, both pages and their fields, so it follows all the building. The dialog
    // is not visible yet, and the focus is left to showEvent.
    showStep(1);
}

// Builds page 1. The button and the Enter key in the field both lead to checkCode, which does its
// own tests, so neither way in needs a guard.
QWidget *SubscriptionDialog::buildCodeStep() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *step = new QWidget;
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(14);
    auto *picture = new QLabel(step);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(AppIcon::pixmap(QStringLiteral(":/assets/icons/code.svg"), 72, colors.primaryText));
    column->addWidget(picture);
    auto *heading = new HeadingLabel(kCodeHeading, 3, step);
    heading->setAlignment(Qt::AlignCenter);
    AppStyle::setTone(heading, AppStyle::Tone::Main);
    AppStyle::setFont(heading, AppTypography::styled(AppTypography::Style::h5, 18, 700));
    column->addWidget(heading);
    column->addWidget(bodyText(
        QStringLiteral("سيتم التحقق من صلاحية الرمز وعدد مرات استخدامه\nقبل الانتقال للخطوة التالية."),
        AppStyle::Tone::Secondary, 14, step));
    m_code = new CustomTextField(kStepCode, kCodeHint, step);
    m_code->setObjectName(QStringLiteral("CouponField"));
    m_code->setLabelShown(false);
    m_code->setLeadingIcon(QStringLiteral("code"));
    m_code->lineEdit()->setMaxLength(64);
    column->addWidget(m_code);
    m_next = new CustomButton(
        kNext, [this] { checkCode(); }, step);
    m_next->setObjectName(QStringLiteral("CouponNext"));
    m_next->setButtonHeight(56);
    column->addWidget(m_next);
    connect(m_code, &CustomTextField::submitted, this, [this] { checkCode(); });
    return step;
}

// Builds page 2. Nothing is sent from here until confirm has found the terms box ticked and a
// first name entered.
QWidget *SubscriptionDialog::buildPersonalStep() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    auto *step = new QWidget;
    auto *column = new QVBoxLayout(step);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(14);

    // "الاسم الأخير" then "الاسم الأول" in the reading direction.
    auto *names = new QHBoxLayout;
    names->setSpacing(12);
    m_lastName = dialogField(QStringLiteral("الاسم الأخير"), QStringLiteral("person_outline"), step);
    m_firstName = dialogField(QStringLiteral("الاسم الأول"), QStringLiteral("person_outline"), step);
    m_lastName->setObjectName(QStringLiteral("LastNameField"));
    m_firstName->setObjectName(QStringLiteral("FirstNameField"));
    names->addWidget(m_lastName, 1);
    names->addWidget(m_firstName, 1);
    column->addLayout(names);
    m_phone = dialogField(QStringLiteral("رقم الهاتف (للتواصل السريع)"), QStringLiteral("phone"), step);
    m_phone->setObjectName(QStringLiteral("PhoneField"));
    m_phone->setKeyboardKind(CustomTextField::KeyboardKind::Phone);
    column->addWidget(m_phone);
    auto *place = new QHBoxLayout;
    place->setSpacing(12);
    m_university = dialogField(QStringLiteral("الجامعة"), QStringLiteral("school"), step);
    m_governorate = dialogField(QStringLiteral("المحافظة"), QStringLiteral("location_on"), step);
    m_university->setObjectName(QStringLiteral("UniversityField"));
    m_governorate->setObjectName(QStringLiteral("GovernorateField"));
    // The two fields share the row's spare width 3 to 2, and the buttons at the bottom 2 to 3 in
    // favour of confirming.
    place->addWidget(m_university, 3);
    place->addWidget(m_governorate, 2);
    column->addLayout(place);

    auto *note = new QWidget(step);
    note->setAttribute(Qt::WA_StyledBackground);
    AppStyle::setVariant(note, "note");
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(14, 12, 14, 12);
    noteRow->setSpacing(10);
    auto *noteIcon = new QLabel(note);
    noteIcon->setPixmap(AppIcon::pixmap(QStringLiteral("privacy_tip"), 22, colors.primaryText));
    noteIcon->setAlignment(Qt::AlignTop);
    noteRow->addWidget(noteIcon, 0, Qt::AlignTop);
    QLabel *noteText = bodyText(
        QStringLiteral("سيتم استخدام بياناتك الشخصية لمعالجة طلبك، ودعم تجربتك في هذا الموقع، ولأغراض أخرى "
                       "تم توضيحها في سياسة الخصوصية لدينا."),
        AppStyle::Tone::Main, 13, note);
    // bodyText centres its label; this longer note reads from the leading edge, which is the right
    // one here.
    noteText->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    noteRow->addWidget(noteText, 1);
    column->addWidget(note);

    m_terms = new QCheckBox(kTerms, step);
    m_terms->setObjectName(QStringLiteral("TermsBox"));
    m_terms->setCursor(Qt::PointingHandCursor);
    AppStyle::setTone(m_terms, AppStyle::Tone::Main);
    AppStyle::setFont(m_terms, AppTypography::styled(AppTypography::Style::bodyMedium, 14, 600));
    column->addWidget(m_terms);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_back = new CustomButton(
        kBack, [this] { goBack(); }, step);
    m_back->setObjectName(QStringLiteral("SubscriptionBack"));
    m_back->setOutlined(true);
    m_back->setButtonHeight(52);
    m_confirm = new CustomButton(
        kConfirm, [this] { confirm(); }, step);
    m_confirm->setObjectName(QStringLiteral("SubscriptionConfirm"));
    m_confirm->setButtonHeight(52);
    m_confirm->setColour(Contrast::readable(colors.success, colors.onPrimary));
    buttons->addWidget(m_back, 2);
    buttons->addWidget(m_confirm, 3);
    column->addLayout(buttons);
    return step;
}

// Steps count from 1 and pages from 0, so step 2 shows index 1. The only call with 2 is in
// checkCode after a valid reply, so the second page cannot be reached without one.
void SubscriptionDialog::showStep(int step) {
    m_step = step;
    m_stepBar->setStep(step);
    m_steps->setCurrentIndex(step - 1);
    if (OverlayHost::animationsEnabled()) {
        auto *effect = new QGraphicsOpacityEffect(m_steps);
        // The widget owns its effect and deletes the previous one. The running fade is a child of
        // that effect and goes with it, so an old fade cannot end by removing a new effect.
        m_steps->setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", effect);
        fade->setDuration(kFadeMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QPropertyAnimation::finished, m_steps,
                [steps = m_steps] { steps->setGraphicsEffect(nullptr); });
        fade->start();
    }
    QWidget *first = step == 1 ? static_cast<QWidget *>(m_code) : m_lastName;
    if (isVisible()) first->setFocus(Qt::OtherFocusReason);
}

// The loading state goes to the button of the current step only. With busy false both buttons
// leave it, whatever m_step is.
void SubscriptionDialog::setBusy(bool busy) {
    m_busy = busy;
    m_next->setLoading(busy && m_step == 1);
    m_confirm->setLoading(busy && m_step == 2);
    m_back->setEnabled(!busy);
    m_close->setEnabled(!busy);
}

// Overwrites all five fields, also with an empty text where the member has no value. Without a
// member in the reply it is not called, and whatever was typed before stays.
void SubscriptionDialog::fillFrom(const CouponMember &member) {
    m_firstName->setText(member.firstName.value_or(QString()));
    m_lastName->setText(member.lastName.value_or(QString()));
    m_phone->setText(member.phone.value_or(QString()));
    m_university->setText(member.university.value_or(QString()));
    m_governorate->setText(member.governorate.value_or(QString()));
}

QCoro::Task<> SubscriptionDialog::checkCode() {
    const QString code = m_code->text().trimmed();
    // A second Enter during a request ends here. An empty code, or one of spaces alone, also ends
    // without a message and without requestFinished.
    if (m_busy || code.isEmpty()) co_return;
    // The dialog may be deleted while the reply is awaited; the pointer then turns null, and no
    // member may be used after that.
    QPointer<SubscriptionDialog> self(this);
    setBusy(true);
    std::optional<CouponCheck> check;
    std::optional<QString> refusal;
    try {
        check = co_await sl().get<CoursesRepository>().validateCoupon(m_courseId, code);
    } catch (...) {
        qInfo().noquote() << "Card code check failed:" << failureText(std::current_exception());
        // The server's own refusal text is preferred; other failures, such as one without such a
        // text, give the general message.
        refusal = serverRefusalText(std::current_exception()).value_or(kCheckFailed);
    }
    if (!self) co_return;
    // Comes before the step changes or an error is shown, so the controls are usable again in both
    // cases.
    setBusy(false);
    if (check && check->valid) {
        if (check->member) fillFrom(*check->member);
        showStep(2);
    } else {
        AppSnackbar::showError(this,
                               check ? (check->message.isEmpty() ? kInvalidCode : check->message) : *refusal);
    }
    Q_EMIT requestFinished();
}

// Sends the enrolment. The early returns before setBusy start no request, so they do not emit
// requestFinished.
QCoro::Task<> SubscriptionDialog::confirm() {
    if (m_busy) co_return;
    if (!m_terms->isChecked()) {
        AppSnackbar::showError(this, kTermsRequired);
        co_return;
    }
    if (m_firstName->text().isEmpty()) co_return; // spaces count as a name here; the server trims
    QPointer<SubscriptionDialog> self(this);
    setBusy(true);
    // All values are copied before the wait, so edits made in the fields meanwhile do not alter
    // this request.
    EnrollmentForm form;
    form.agreeTerms = true;
    form.couponCode = m_code->text().trimmed();
    form.courseId = m_courseId;
    form.firstName = m_firstName->text().trimmed();
    form.governorate = m_governorate->text().trimmed();
    form.lastName = m_lastName->text().trimmed();
    // A contact number in the one form the others are kept in; a number from elsewhere as typed.
    form.phone = PhoneNumber::normalised(m_phone->text()).value_or(m_phone->text().trimmed());
    form.university = m_university->text().trimmed();
    std::optional<QString> message;
    std::optional<QString> failure;
    try {
        message = co_await sl().get<CoursesRepository>().enrollCourse(form);
    } catch (...) {
        qInfo().noquote() << "Enrolment failed:" << failureText(std::current_exception());
        failure = serverRefusalText(std::current_exception()).value_or(kEnrolFailed);
    }
    if (!self) co_return;
    setBusy(false);
    // The dialog stays open with its fields as they were, so the student can try again.
    if (failure) {
        AppSnackbar::showError(this, *failure);
        Q_EMIT requestFinished();
        co_return;
    }
    Q_EMIT requestFinished();
    // close() carries a result text, unlike dismiss(). A missing or empty server message is
    // replaced by kEnrolled.
    OverlayHost::close(this, message && !message->isEmpty() ? *message : kEnrolled);
}

// Only the page changes: the personal data stays in its fields, but going forward again means
// another code check.
void SubscriptionDialog::goBack() {
    if (m_busy) return;
    showStep(1);
}

void SubscriptionDialog::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        if (!m_busy) OverlayHost::dismiss(this);
        // Accepted even when busy, so that the key does not travel on to a parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SubscriptionDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 24, 24);
    painter.fillPath(path, AppTheme::instance()->colors().surface);
}

void SubscriptionDialog::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Installing the same filter again only moves it to the front, so repeated shows do not double
    // the calls.
    if (QWidget *win = window(); win && win != this) win->installEventFilter(this);
    fitToWindow();
    // After the overlay has given the layer its first focus: the step's first field takes it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            (m_step == 1 ? static_cast<QWidget *>(m_code) : m_lastName)->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

// Only watches: the event is passed on, so the window still handles its own resize.
bool SubscriptionDialog::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window() && event->type() == QEvent::Resize) fitToWindow();
    return QWidget::eventFilter(watched, event);
}

// At most 90 % of the window's height, scrolling the step when it is taller.
void SubscriptionDialog::fitToWindow() {
    QWidget *win = window();
    // As a window of its own the dialog would be limited by its own height and shrink with each
    // call.
    if (!win || win == this) return;
    // Whole-number arithmetic rounds down: a window of 755 px gives 679.
    setMaximumHeight(win->height() * 9 / 10);
}
