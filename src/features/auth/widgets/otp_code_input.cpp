#include "features/auth/widgets/otp_code_input.h"

#include "core/theme/app_style.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/input_filters.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>

namespace {

// The digits of a text, in order; Arabic-Indic and Extended Arabic-Indic digits as ASCII.
QString digitsOf(const QString &text) {
    QString digits = text;
    int pos = 0;
    InputFilters::DigitsOnly().validate(digits, pos);
    return digits;
}

} // namespace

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

void OtpCodeInput::enterText(int index, const QString &text) {
    if (index < 0 || index >= kLength) return;
    QString digits = digitsOf(text);
    if (digits.isEmpty()) return;
    // A whole code goes in from the first box, whichever box it was pasted into.
    if (digits.size() >= kLength) {
        digits.truncate(kLength);
        index = 0;
    }
    const int end = std::min<int>(kLength, index + int(digits.size()));
    for (int i = index; i < end; ++i)
        m_boxes.at(i)->setText(digits.at(i - index));
    focusBox(std::min(end, kLength - 1));
}

// A menu of its own: the line edit's standard one is not in Arabic, and its paste would bypass
// enterText(). Undo, cut and select-all mean little in a one-digit box.
void OtpCodeInput::showContextMenu(int index, const QPoint &globalPos) {
    auto *menu = new QMenu(m_boxes.at(index));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(Qt::RightToLeft);
    QAction *paste = menu->addAction(kPasteText);
    paste->setObjectName(QStringLiteral("otpPaste"));
    paste->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    connect(paste, &QAction::triggered, this,
            [this, index] { enterText(index, QGuiApplication::clipboard()->text()); });
    menu->popup(globalPos);
}

// Every way text reaches a box (keys, paste, the menu, the selection's middle click, a drop)
// goes through enterText(): a box never holds more than one digit, and a filled box takes the
// new digit whether or not its old one is selected.
bool OtpCodeInput::eventFilter(QObject *watched, QEvent *event) {
    auto *box = qobject_cast<QLineEdit *>(watched);
    const int index = box ? int(m_boxes.indexOf(box)) : -1;
    if (index < 0) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        box->selectAll();
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste)) {
            enterText(index, QGuiApplication::clipboard()->text());
            return true;
        }
        if (key->key() == Qt::Key_Backspace && box->text().isEmpty() && key->modifiers() == Qt::NoModifier) {
            if (index > 0) {
                m_boxes.at(index - 1)->clear();
                focusBox(index - 1);
            }
            return true;
        }
        const QString text = key->text();
        const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typed) {
            enterText(index, text);
            return true; // a letter or sign never reaches the box
        }
        break;
    }
    case QEvent::InputMethod: {
        auto *input = static_cast<QInputMethodEvent *>(event);
        if (!input->commitString().isEmpty()) {
            enterText(index, input->commitString());
            input->accept();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->mimeData() && drop->mimeData()->hasText()) {
            enterText(index, drop->mimeData()->text());
            drop->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QClipboard *clipboard = QGuiApplication::clipboard();
        if (mouse->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
            enterText(index, clipboard->text(QClipboard::Selection));
            return true;
        }
        break;
    }
    case QEvent::ContextMenu:
        showContextMenu(index, static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void OtpCodeInput::restyle() {
    for (QLineEdit *box : m_boxes)
        AppStyle::setVariant(box, "codeBox");
}
