#pragma once

#include <QWidget>

// A white card of the instructor pages (the theme's surface with a thin border, rounded corners),
// holding whatever layout is put on it.
class DashCard : public QWidget {
    Q_OBJECT
public:
    explicit DashCard(QWidget *parent = nullptr, qreal radius = 18);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
};
