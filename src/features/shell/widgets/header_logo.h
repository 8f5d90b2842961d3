#pragma once

#include <QAbstractButton>
#include <QImage>

// The clickable logo of the header: a picture drawn to fit 100 by 50.
class HeaderLogo : public QAbstractButton {
    Q_OBJECT
public:
    explicit HeaderLogo(QWidget *parent = nullptr);
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    QSize sizeHint() const override { return {100, 50}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QImage m_image;
    bool m_keyboardFocus = false;
};
