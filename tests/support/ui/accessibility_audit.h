#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Checks what a keyboard or screen-reader user meets in a window, as it is shown now, through
// QAccessible and the rendered pixels (no AT-SPI needed):
//   - names:    every focusable or clickable accessible object has a name;
//   - roles:    a clickable custom widget is a button, link, list item or check box with a press
//               action; a text field has a name or a label;
//   - keyboard: the page has a focused control on arrival; Tab visits the controls in reading order
//               (right to left, top to bottom), each one inside the visible area once it has the
//               focus, with a visible focus indicator (3:1 against how it looked unfocused), and
//               never stays in one control;
//   - contrast: text against what is drawn behind it, 4.5:1 (3:1 for large text), and icons of
//               icon buttons, 3:1.
// Every failure names the place (route, width, theme), the object and the rule.
class AccessibilityAudit {
public:
    struct Figures {
        int objects = 0; // focusable or clickable accessible objects
        int unnamed = 0;
        qreal lowestText = 21; // the lowest text contrast met
        QString lowestTextAt;
        qreal lowestIcon = 21;
        QString lowestIconAt;
    };

    AccessibilityAudit(QWidget *window, QString place);

    // Waits until the window's animations have ended.
    void settle();
    void checkNamesAndRoles();
    void checkArrivalFocus();
    void checkKeyboardWalk();
    void checkContrast();
    void runAll();

    const QStringList &failures() const { return m_failures; }
    const Figures &figures() const { return m_figures; }
    // The failures as one message, for QVERIFY2.
    QString report() const;

private:
    void fail(const QWidget *widget, const QString &rule, const QString &detail = {});

    QWidget *m_window;
    QString m_place;
    QStringList m_failures;
    Figures m_figures;
};

// How a widget is named in a failure: its class, object name, text and where it sits.
QString describeWidget(const QWidget *widget);
