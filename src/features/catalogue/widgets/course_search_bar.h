#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// The courses page's search box: a search icon, the text field, a thin divider and the filter
// button that opens the quick filters, in the theme's field colours.
class CourseSearchBar : public QWidget {
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("ابحث عن كورس، دكتور، أو تخصص...");
    static inline const QString kFilterName = QStringLiteral("الفلترة السريعة");

    explicit CourseSearchBar(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QToolButton *filterButton() const { return m_filter; }

Q_SIGNALS:
    void textChanged(const QString &text);
    void filterRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColours();

    QLabel *m_icon = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_filter = nullptr;
};
