/*
 * Builds a form field from a label, a painted frame around a frameless QLineEdit, and an error
 * line below. The QLineEdit holds the text and the real focus; the frame watches its focus events
 * and asks its owner for the error state when it paints. The error label's text is the one record
 * of that state: validate() and outside callers both write it through setErrorText(), and
 * hasError() reads it back. Colours are copied into palettes and the icon pixmap, so a theme
 * change has to apply them again.
 */
#include "core/widgets/custom_text_field.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/input_filters.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// The field's frame: filled, rounded, its border telling the state, in the theme's field colours
// like every other field of the program.
class FieldBox : public QWidget {
public:
    FieldBox(CustomTextField *owner, QWidget *parent)
        : QWidget(parent)
        , m_owner(owner) {
        setObjectName(QStringLiteral("CustomTextFieldBox"));
        // Qt fills no background here; paintEvent() draws the rounded fill and leaves the corners
        // outside it untouched.
        setAttribute(Qt::WA_NoSystemBackground);
    }

    void setEdit(QLineEdit *edit) {
        m_edit = edit;
        // The edit takes the focus, not the frame, so the frame learns that its border must change
        // only by watching the edit.
        edit->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const ThemeColors &colors = AppTheme::instance()->colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool focused = m_edit && m_edit->hasFocus();
        const bool error = m_owner->hasError();
        QColor border = colors.fieldBorder;
        qreal width = 1.0;
        // An error outranks focus in colour, so on a refused field the focus shows only as the
        // thicker border.
        if (error) {
            border = colors.errorText;
            width = focused ? 2.0 : 1.0;
        } else if (focused) {
            border = colors.focusRing;
            width = 2.0;
        }
        // A pen is centred on its path, so the box moves in by half the pen's width: a 2 px border
        // inset by 1 covers exactly the outer 2 px instead of being clipped.
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        QPainterPath path;
        path.addRoundedRect(box, 12, 12);
        QColor fill = colors.fieldFill;
        if (!isEnabled()) fill = colors.fieldBorder.lighter(108);
        painter.fillPath(path, fill);
        painter.setPen(QPen(border, width));
        painter.drawPath(path);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        // The event is only observed, not consumed; the edit still has to receive it.
        return QWidget::eventFilter(watched, event);
    }

    // A click on the padding around the edit puts the cursor in the text, as if the whole frame
    // were the input.
    void mousePressEvent(QMouseEvent *) override {
        if (m_edit) m_edit->setFocus(Qt::MouseFocusReason);
    }

private:
    CustomTextField *m_owner;
    QLineEdit *m_edit = nullptr;
};

// The order of construction matters: applyFieldColours() and alignToReadingStart() use m_edit, and
// the theme handler uses every part, so it is connected once all of them exist.
CustomTextField::CustomTextField(const QString &label, const QString &hint, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CustomTextField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_label = new QLabel(label, this);
    m_label->setFont(AppTypography::h6());
    m_label->setTextFormat(Qt::PlainText);
    column->addWidget(m_label);

    m_box = new FieldBox(this, this);
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);

    m_leading = new QLabel(m_box);
    m_leading->setFixedSize(20, 20);
    m_leading->hide();
    row->addWidget(m_leading);

    m_edit = new QLineEdit(m_box);
    m_edit->setProperty("embedded", true);
    m_edit->setPlaceholderText(hint);
    m_edit->setFont(AppTypography::bodyLarge());
    m_edit->setFrame(false);
    // The visible label is a separate widget, so the edit needs the name itself; it keeps it when
    // setLabelShown() hides the label.
    m_edit->setAccessibleName(label);
    applyFieldColours();
    row->addWidget(m_edit, 1);
    m_box->setEdit(m_edit);
    alignToReadingStart();
    m_box->setFocusProxy(m_edit);
    // Together with the proxy on the frame, this makes setFocus() on the field or its frame land
    // in the edit.
    setFocusProxy(m_edit);
    column->addWidget(m_box);

    m_error = new QLabel(this);
    m_error->setFont(AppTypography::bodySmall());
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();
    column->addWidget(m_error);

    connect(m_edit, &QLineEdit::textChanged, this, &CustomTextField::textChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, &CustomTextField::submitted);
    connect(AppTheme::instance(), &AppTheme::changed, this, [this] {
        updateLeadingIcon();
        applyFieldColours();
        setErrorText(errorText()); // recolours the message
        m_box->update();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CustomTextField::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LayoutDirectionChange) alignToReadingStart();
    QWidget::changeEvent(event);
}

void CustomTextField::alignToReadingStart() {
    // Latin text (a phone number, a password) starts at the same edge as Arabic text would.
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute stops Qt from mirroring the flag: in a right-to-left layout a plain AlignRight
    // would be flipped to the left edge. As the side is fixed here, changeEvent() has to work it
    // out again when the direction changes.
    m_edit->setAlignment(Qt::AlignAbsolute | start | Qt::AlignVCenter);
}

QString CustomTextField::text() const {
    return m_edit->text();
}

// Leaves a shown error in place, as typing does; it goes at the next validate() or setErrorText().
void CustomTextField::setText(const QString &text) {
    m_edit->setText(text);
}

void CustomTextField::setLabelShown(bool shown) {
    m_label->setVisible(shown);
}

QString CustomTextField::label() const {
    return m_label->text();
}

void CustomTextField::setHiddenText(bool hidden) {
    m_edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
}

bool CustomTextField::isHiddenText() const {
    return m_edit->echoMode() == QLineEdit::Password;
}

// The hints guide input methods such as on-screen keyboards. They do not restrict a hardware
// keyboard; setInputFilters() is what limits the characters accepted.
void CustomTextField::setKeyboardKind(KeyboardKind kind) {
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (kind) {
    case KeyboardKind::Text:
        break;
    case KeyboardKind::Number:
        hints = Qt::ImhDigitsOnly;
        break;
    case KeyboardKind::Phone:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardKind::Email:
        hints = Qt::ImhEmailCharactersOnly;
        break;
    case KeyboardKind::Url:
        hints = Qt::ImhUrlCharactersOnly;
        break;
    }
    m_edit->setInputMethodHints(hints);
}

// Does not run the new validator: the message on show stays until validate() is called.
void CustomTextField::setValidator(Validator validator) {
    m_validator = std::move(validator);
}

void CustomTextField::setInputFilters(const QList<QValidator *> &filters) {
    // Only a validator parented to the edit is deleted, as the chains made below are.
    // deleteLater() keeps it alive until control is back in the event loop, so the edit never
    // points to a dead object before the swap.
    if (QValidator *old = const_cast<QValidator *>(m_edit->validator()); old && old->parent() == m_edit)
        old->deleteLater();
    if (filters.isEmpty()) {
        m_edit->setValidator(nullptr);
        return;
    }
    m_edit->setValidator(new InputFilters::Chain(filters, m_edit));
    // Text already there goes through the filters too.
    QString current = m_edit->text();
    int pos = int(current.size());
    // validate() takes both arguments by reference and may rewrite them. If a filter turns "12a"
    // into "12", `current` now differs and is written back; unchanged text is left alone, because
    // setText() would drop the selection and the undo history.
    m_edit->validator()->validate(current, pos);
    if (current != m_edit->text()) m_edit->setText(current);
}

void CustomTextField::setLeadingIcon(const QString &iconName) {
    m_leadingIcon = iconName;
    updateLeadingIcon();
}

void CustomTextField::updateLeadingIcon() {
    if (m_leadingIcon.isEmpty()) {
        m_leading->hide();
        return;
    }
    // The colour is baked into the pixmap, so the theme handler calls this again to render a new
    // one.
    m_leading->setPixmap(AppIcon::pixmap(m_leadingIcon, 20, AppTheme::instance()->colors().textSecondary));
    m_leading->show();
}

void CustomTextField::setTrailingWidget(QWidget *widget) {
    // Passing the present widget again must stop here, or it would be scheduled for deletion and
    // then put back in the row. A different widget, or null, deletes the old one, so callers must
    // not keep using it.
    if (m_trailing == widget) return;
    if (m_trailing) m_trailing->deleteLater();
    m_trailing = widget;
    if (widget) {
        widget->setParent(m_box);
        static_cast<QHBoxLayout *>(m_box->layout())->addWidget(widget);
        // setParent() hides a widget, so it has to be shown again. The cast above relies on the
        // constructor having given m_box a QHBoxLayout.
        widget->show();
    }
}

void CustomTextField::setFieldEnabled(bool enabled) {
    m_edit->setEnabled(enabled);
    // Disabling the frame also disables what sits in it, such as the trailing widget; the label
    // above and the message below stay enabled.
    m_box->setEnabled(enabled);
    m_box->update();
}

void CustomTextField::applyFieldColours() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, colors.textMain);
    palette.setColor(QPalette::PlaceholderText, colors.hint);
    // Lets the frame's own fill show through the edit.
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
}

// Success is std::nullopt, not an empty string: an empty message would return false with no error
// shown. A field without a validator passes and has its error cleared.
bool CustomTextField::validate() {
    const std::optional<QString> message = m_validator ? m_validator(text()) : std::nullopt;
    setErrorText(message.value_or(QString()));
    return !message;
}

// The search goes through all levels below `form` and includes hidden and disabled fields.
// validate() stands to the left of && so that an earlier failure cannot short-circuit it. A null
// form counts as valid.
bool CustomTextField::validateAll(QWidget *form) {
    bool ok = true;
    if (!form) return ok;
    for (CustomTextField *field : form->findChildren<CustomTextField *>())
        ok = field->validate() && ok;
    return ok;
}

void CustomTextField::setErrorText(const QString &message) {
    m_error->setText(message);
    QPalette palette = m_error->palette();
    palette.setColor(QPalette::WindowText, AppTheme::instance()->colors().errorText);
    m_error->setPalette(palette);
    m_error->setVisible(!message.isEmpty());
    m_edit->setProperty("error", !message.isEmpty());
    // Screen readers read the message with the field, and hear that its value is refused.
    m_edit->setAccessibleDescription(message);
    m_box->update();
}

QString CustomTextField::errorText() const {
    return m_error->text();
}

bool CustomTextField::hasError() const {
    // Tests the text rather than the label's visibility, which is false whenever the window itself
    // is not shown.
    return !m_error->text().isEmpty();
}
