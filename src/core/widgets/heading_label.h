#pragma once

#include <QLabel>

// A label that titles a page or a section. Screen readers see it as a heading of its level (and
// list it among the page's headings); it looks like any other label.
class HeadingLabel : public QLabel {
    Q_OBJECT
public:
    explicit HeadingLabel(const QString &text = QString(), int level = 2, QWidget *parent = nullptr);

    int level() const { return m_level; }

private:
    int m_level;
};
