#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The courses page's search box: a search icon, the text field, a thin divider and the filter
// button that opens the quick filters. White in both themes, like the program's other fields.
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

private:
    QLineEdit *m_field = nullptr;
    QToolButton *m_filter = nullptr;
};
