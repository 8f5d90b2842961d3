#pragma once

#include <QString>
#include <QWidget>

class HeadingLabel;
class QLabel;

// The heading of an instructor page over its one-line introduction; the heading is smaller on
// narrow windows.
class PageHeading : public QWidget {
    Q_OBJECT
public:
    PageHeading(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    void setNarrow(bool narrow);
    HeadingLabel *title() const { return m_title; }
    QLabel *subtitle() const { return m_subtitle; }

private:
    HeadingLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
};
