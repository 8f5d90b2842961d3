/*
 * Builds the labels, text fields and buttons that the account pages are put together from. Each
 * field is a CustomTextField given icons, an end widget and a validator that returns nothing for
 * accepted text or the message to show for refused text. The new password and confirmation fields
 * both go through passwordField, which hides the text and adds the eye button, and then differ
 * only in validator and object name. The phone validator and phoneOf rely on the same
 * normalisation, so text that passes the one yields a number from the other. Colours are kept as
 * functions of the theme and looked up again when it changes.
 */
#include "features/auth/widgets/auth_fields.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/utils/phone_number.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/input_filters.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSvgWidget>

namespace {
const QString kRequiredPhone = QStringLiteral("يرجى إدخال رقم الهاتف");
const QString kInvalidPhone = QStringLiteral("رقم الهاتف غير صالح");
// Room for the longest accepted form, "00962" and nine digits.
constexpr int kPhoneCharacters = 14;

// The Jordanian flag, "+962" in bold and a thin divider: always in that order, left to right.
QWidget *phonePrefix() {
    auto *prefix = new QWidget;
    prefix->setObjectName(QStringLiteral("PhonePrefix"));
    // Set on the container itself, because a widget otherwise inherits its parent's direction and
    // a right-to-left page would reverse the row.
    prefix->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(prefix);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *flag = new QLabel(QStringLiteral("🇯🇴"));
    flag->setFont(AppTypography::styled(AppTypography::Style::bodyLarge, 18));
    row->addWidget(flag);
    auto *code = new ThemedLabel(QStringLiteral("+962"),
                                 AppTypography::styled(AppTypography::Style::bodyLarge, 16, QFont::Bold),
                                 [](const ThemeColors &c) { return c.textMain; });
    row->addWidget(code);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(24);
    row->addWidget(divider);
    prefix->setAccessibleName(QStringLiteral("+962"));
    return prefix;
}
} // namespace

// The colour is stored as a function rather than a value, so that it can be evaluated again for
// each theme. It must be callable: applyColour() already runs it here. Markup in the text is shown
// literally unless the caller changes the format afterwards.
ThemedLabel::ThemedLabel(const QString &text, const QFont &font, ColourRole colour, QWidget *parent)
    : QLabel(text, parent)
    , m_colour(std::move(colour)) {
    setFont(font);
    setTextFormat(Qt::PlainText);
    applyColour();
    connect(AppTheme::instance(), &AppTheme::changed, this, &ThemedLabel::applyColour);
}

// Works on a copy of the current palette and replaces just WindowText, the role a QLabel draws its
// text with, so the other roles keep their values.
void ThemedLabel::applyColour() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_colour(AppTheme::instance()->colors()));
    setPalette(p);
}

// The field must not be null and must outlive any use of this button: the pointer is kept raw, and
// refresh() reads it before the constructor returns.
PasswordVisibilityToggle::PasswordVisibilityToggle(CustomTextField *field)
    : m_field(field) {
    setObjectName(QStringLiteral("PasswordVisibilityToggle"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setIconSize(QSize(20, 20));
    connect(this, &QToolButton::clicked, this, [this] {
        // Flip first, then refresh, since refresh() reads the new state back from the field.
        m_field->setHiddenText(!m_field->isHiddenText());
        refresh();
    });
    // The icon is made in a fixed theme colour, so a new theme needs a new icon, not merely a
    // repaint.
    connect(AppTheme::instance(), &AppTheme::changed, this, &PasswordVisibilityToggle::refresh);
    refresh();
}

// The icon shows the present state while the name tells what a click will do: hidden text gets the
// crossed eye and a name starting with "إظهار ".
void PasswordVisibilityToggle::refresh() {
    const bool hidden = m_field->isHiddenText();
    setIcon(AppIcon::icon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                          AppTheme::instance()->colors().textSecondary, 20));
    // Named after its field, so that the password and its confirmation have distinct eyes.
    const QString name = (hidden ? QStringLiteral("إظهار ") : QStringLiteral("إخفاء ")) + m_field->label();
    setAccessibleName(name);
    setToolTip(name);
}

bool PasswordCharacterFilter::isAllowed(QChar c) {
    static const QString symbols = QStringLiteral("!@#$%^&*(),.?\":{}|<>_-+=[]\\/");
    // Compares code units with ASCII ranges because QChar::isLetter() and isDigit() would also let
    // Arabic letters and digits through. Spaces fail every test, and so do both halves of a
    // surrogate pair, so an emoji disappears whole.
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           symbols.contains(c);
}

// Rewrites the input instead of refusing it, so a paste with some unwanted characters still
// delivers the rest. With "aéb1" and the cursor at 3, "é" is dropped, giving "ab1" with the cursor
// at 2, still just after the "b".
QValidator::State PasswordCharacterFilter::validate(QString &input, int &pos) const {
    QString kept;
    kept.reserve(input.size());
    int newPos = 0;
    for (int i = 0; i < input.size(); ++i) {
        if (!isAllowed(input.at(i))) continue;
        kept.append(input.at(i));
        // Only kept characters in front of the old cursor move the new one forward; counting
        // dropped ones could put it past the end of the shorter text.
        if (i < pos) ++newPos;
    }
    input = kept;
    pos = newPos;
    // Empty text is acceptable here as well; length and presence are left to the field's own
    // validator.
    return Acceptable;
}

namespace AuthFields {

ThemedLabel *title(const QString &text, QWidget *parent) {
    auto *label = new ThemedLabel(
        text, AppTypography::styled(AppTypography::Style::h2, 28, QFont::Bold),
        [](const ThemeColors &c) { return c.primaryText; }, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

ThemedLabel *subtitle(const QString &text, int pixelSize, QWidget *parent) {
    auto *label = new ThemedLabel(
        text, AppTypography::styled(AppTypography::Style::bodyLarge, pixelSize),
        [](const ThemeColors &c) { return c.textSecondary; }, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Neither centred nor wrapped, unlike subtitle(); in noteWithAction() the row's stretches do the
// centring.
ThemedLabel *note(const QString &text, QWidget *parent) {
    return new ThemedLabel(
        text, AppTypography::bodyMedium(), [](const ThemeColors &c) { return c.textSecondary; }, parent);
}

CustomTextField *phoneField(QWidget *parent) {
    auto *field = new CustomTextField(QStringLiteral("رقم الهاتف"), QStringLiteral("أدخل رقم هاتفك"), parent);
    field->setObjectName(QStringLiteral("phoneField"));
    field->setKeyboardKind(CustomTextField::KeyboardKind::Phone);
    field->setLeadingIcon(QStringLiteral("phone"));
    field->setTrailingWidget(phonePrefix());
    field->setInputFilters(
        {new InputFilters::PhoneCharacters, new InputFilters::LengthLimit(kPhoneCharacters)});
    field->lineEdit()->setMaxLength(kPhoneCharacters);
    field->setValidator([](const QString &text) -> std::optional<QString> {
        // Blank text is tested first, so that spaces alone ask for a number instead of being
        // called an invalid one.
        if (text.trimmed().isEmpty()) return kRequiredPhone;
        if (!PhoneNumber::normalised(text)) return kInvalidPhone;
        return std::nullopt;
    });
    return field;
}

QString phoneOf(const CustomTextField *field) {
    return PhoneNumber::normalised(field->text()).value_or(QString());
}

CustomTextField *passwordField(const QString &label, const QString &hint,
                               std::function<std::optional<QString>(const QString &)> validator,
                               QWidget *parent) {
    auto *field = new CustomTextField(label, hint, parent);
    field->setLeadingIcon(QStringLiteral("lock"));
    // Hide the text before creating the toggle, which takes its first icon and name from the
    // field's state at that moment.
    field->setHiddenText(true);
    field->setTrailingWidget(new PasswordVisibilityToggle(field));
    field->setValidator(std::move(validator));
    return field;
}

CustomTextField *newPasswordField(const QString &label, const QString &hint, const QString &tooShort,
                                  QWidget *parent) {
    // Being constexpr, it can be used inside the lambda without a capture.
    constexpr int kMinPasswordLength = 6;
    auto *field = passwordField(
        label, hint,
        [tooShort](const QString &text) -> std::optional<QString> {
            if (text.isEmpty()) return QStringLiteral("يرجى إدخال كلمة المرور");
            // Five characters are refused with the caller's message and six pass. The message is
            // captured by value because the validator runs long after this function has returned.
            if (text.size() < kMinPasswordLength) return tooShort;
            return std::nullopt;
        },
        parent);
    field->setObjectName(QStringLiteral("passwordField"));
    return field;
}

CustomTextField *confirmationField(CustomTextField *password, const QString &hint, QWidget *parent) {
    // The validator may outlive the password field. The QPointer turns null when that field is
    // destroyed, and the check below then reports a mismatch instead of reading a dead object.
    QPointer<CustomTextField> original(password);
    auto *field = passwordField(
        QStringLiteral("تأكيد كلمة المرور"), hint,
        [original](const QString &text) -> std::optional<QString> {
            if (text.isEmpty()) return QStringLiteral("يرجى تأكيد كلمة المرور");
            // Reads the password at the time of validation, so later edits to it count. The
            // comparison is exact, including case.
            if (!original || text != original->text()) return QStringLiteral("كلمتا المرور غير متطابقتين");
            return std::nullopt;
        },
        parent);
    field->setObjectName(QStringLiteral("confirmationField"));
    return field;
}

QPushButton *textButton(const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setProperty("variant", QStringLiteral("text"));
    button->setFont(AppTypography::button());
    button->setCursor(Qt::PointingHandCursor);
    // Maximum keeps the button from growing past its size hint, so spare width in a row goes to
    // the stretches around it.
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

QWidget *illustration(const QString &name, int size, QWidget *parent) {
    // The name is the bare file name in the resources: "lock" would load
    // ":/assets/icons/lock.svg". A name that cannot be loaded leaves an empty square of the same
    // size.
    auto *picture = new QSvgWidget(QStringLiteral(":/assets/icons/%1.svg").arg(name), parent);
    picture->setFixedSize(size, size);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    return picture;
}

QWidget *noteWithAction(const QString &text, QPushButton *action, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addStretch(1);
    layout->addWidget(note(text));
    // Adding the button to the layout makes the row its parent, so it is deleted together with the
    // row.
    layout->addWidget(action);
    layout->addStretch(1);
    return row;
}

} // namespace AuthFields
