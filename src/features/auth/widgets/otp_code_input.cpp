#include "features/auth/widgets/otp_code_input.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/input_filters.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QResizeEvent>

OtpCodeInput::OtpCodeInput(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("OtpCodeInput"));
    // The code reads left to right like any number, even on a right-to-left page.
    setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    row->addStretch(1);
    for (int i = 0; i < kLength; ++i) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("otpBox%1").arg(i));
        box->setFixedSize(kBoxSize, kBoxSize);
        box->setAlignment(Qt::AlignCenter);
        box->setMaxLength(1);
        box->setFont(AppTypography::styled(AppTypography::Style::h2, 24, QFont::Bold));
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        box->setValidator(
            new InputFilters::Chain({new InputFilters::DigitsOnly, new InputFilters::LengthLimit(1)}, box));
        box->setAccessibleName(QStringLiteral("الرقم %1 من الرمز").arg(i + 1));
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString &text) { boxEdited(i, text); });
        connect(box, &QLineEdit::returnPressed, this, &OtpCodeInput::submitted);
        m_boxes.append(box);
        row->addWidget(box);
    }
    row->addStretch(1);
    setFocusProxy(m_boxes.first());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    restyle();
    connect(AppTheme::instance(), &AppTheme::changed, this, &OtpCodeInput::restyle);
}

QString OtpCodeInput::code() const {
    QString joined;
    for (const QLineEdit *box : m_boxes)
        joined += box->text();
    return joined;
}

QSize OtpCodeInput::sizeHint() const {
    return QSize(kLength * kBoxSize + (kLength - 1) * kSpacing, kBoxSize);
}

QSize OtpCodeInput::minimumSizeHint() const {
    return QSize(kLength * 32 + (kLength - 1) * kSpacing, kBoxSize);
}

// Narrow windows get smaller boxes rather than boxes cut off at the edges.
void OtpCodeInput::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int side = qBound(32, (width() - (kLength - 1) * kSpacing) / kLength, kBoxSize);
    for (QLineEdit *box : m_boxes)
        box->setFixedSize(side, side);
}

void OtpCodeInput::boxEdited(int index, const QString &text) {
    if (!text.isEmpty() && index < kLength - 1)
        focusBox(index + 1);
    else if (text.isEmpty() && index > 0)
        focusBox(index - 1);
}

void OtpCodeInput::focusBox(int index) {
    QLineEdit *box = m_boxes.at(index);
    box->setFocus(Qt::OtherFocusReason);
    // A digit typed into a filled box takes the place of the old one.
    box->selectAll();
}

bool OtpCodeInput::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn)
        if (auto *box = qobject_cast<QLineEdit *>(watched); box && m_boxes.contains(box)) box->selectAll();
    return QWidget::eventFilter(watched, event);
}

void OtpCodeInput::restyle() {
    const ThemeColors &c = AppTheme::instance()->colors();
    const QString sheet = QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 1px solid %3;"
                                         " border-radius: 12px; padding: 0px; }"
                                         "QLineEdit:focus { border: 2px solid %2; padding: 0px; }")
                              .arg(QColor(AppColors::white).name(), c.primary.name(), c.fieldBorder.name());
    for (QLineEdit *box : m_boxes)
        box->setStyleSheet(sheet);
}
