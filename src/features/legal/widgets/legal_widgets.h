#pragma once

#include <QAbstractButton>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QLabel;

// The pieces of the terms and privacy page. They all take the page's accent: the brand blue on
// the light theme, the main text colour on the dark one (where the blue would not read).
namespace LegalLook {
QColor accent();
QColor tint(qreal lightAlpha = 0.10);
} // namespace LegalLook

// A section of the page without a body: the icon in a tinted square, the title in heavy type over
// the subtitle in grey.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    SectionHeader(const QString &title, const QString &subtitle, const QString &icon,
                  QWidget *parent = nullptr);
};

// A tinted box: an information icon, the heading "معلومة" and the text below it.
class InfoCallout : public QWidget {
    Q_OBJECT
public:
    static inline const QString kHeading = QStringLiteral("معلومة");
    InfoCallout(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// An outlined button with an icon and its label centred, in the page's accent; Enter and Space
// press it as a click does.
class OutlinedIconButton : public QAbstractButton {
    Q_OBJECT
public:
    OutlinedIconButton(const QString &label, const QString &icon, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_icon;
};

// An outlined button that copies `value` to the clipboard and shows "تم النسخ: " and the value in
// the bottom message bar.
class CopyChip : public OutlinedIconButton {
    Q_OBJECT
public:
    static inline const QString kCopiedPrefix = QStringLiteral("تم النسخ: ");
    static constexpr int kNoticeMs = 2000;

    CopyChip(const QString &label, const QString &value, const QString &icon, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const { return m_value; }

private:
    void copy();
    QString m_value;
};

// One chip of the index: its label; activating it asks the page to jump to the section.
class IndexChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit IndexChip(const QString &label, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// An expandable section: a white bordered card whose header (a button: mouse, Enter or Space)
// shows the icon, the title, a hint and an arrow that say what a press does. Open, it shows the
// body as selectable text and "نسخ نص القسم", which copies the whole body.
class AccordionSection : public QWidget {
    Q_OBJECT
public:
    static inline const QString kHintOpen = QStringLiteral("اضغط لإغلاق القسم");
    static inline const QString kHintClosed = QStringLiteral("اضغط لعرض التفاصيل");
    static inline const QString kCopy = QStringLiteral("نسخ نص القسم");
    static inline const QString kCopied = QStringLiteral("تم نسخ نص القسم");
    static constexpr int kNoticeMs = 2000;

    AccordionSection(const QString &label, const QString &title, const QString &body, const QString &icon,
                     bool open = true, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString title() const { return m_title; }
    QString body() const { return m_body; }
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    QAbstractButton *headerButton() const { return m_header; }
    QLabel *hintLabel() const { return m_hint; }
    QLabel *bodyLabel() const { return m_bodyLabel; }
    QAbstractButton *copyButton() const { return m_copy; }

    // Marks the ranges (start, length) of the body; `current` (an index into them, or -1) more
    // strongly. No ranges shows the body plain. A closed section marks them when it opens: a
    // search that matches in every section lays out only the open ones.
    void setHighlights(const QList<QPair<int, int>> &ranges, int current = -1);
    // Where the body's text starts, in this widget's coordinates (for scrolling to a match).
    int bodyTop() const;

Q_SIGNALS:
    void toggled(bool open);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateHeader();
    void showBody();

    QString m_label;
    QString m_title;
    QString m_body;
    bool m_open;
    QList<QPair<int, int>> m_ranges;
    int m_current = -1;
    bool m_bodyStale = false; // highlights set while closed, not yet in the label
    QAbstractButton *m_header = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_arrow = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_bodyLabel = nullptr;
    OutlinedIconButton *m_copy = nullptr;
};
