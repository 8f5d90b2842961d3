#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

class AppNetworkImage;
class QLabel;
class QToolButton;

// The instructor's round photo with a white ring and a small camera badge; pressing it asks for a
// new photo.
class PhotoButton : public QAbstractButton {
    Q_OBJECT
public:
    static inline const QString kName = QStringLiteral("تغيير الصورة الشخصية");

    explicit PhotoButton(QWidget *parent = nullptr);

    void setDiameter(int diameter);
    void setAddress(const QString &address);
    AppNetworkImage *image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    AppNetworkImage *m_image = nullptr;
};

// The profile's cover: the cover picture darkened with the brand blue, a button that changes it in
// the top corner, and along the bottom the photo, the name and the specialty in white.
class ProfileCover : public QWidget {
    Q_OBJECT
public:
    static inline const QString kChangeCover = QStringLiteral("تغيير الغلاف");

    explicit ProfileCover(QWidget *parent = nullptr);

    // 240 high with a 100 photo and a 24 px name, or 400 high with a 140 photo and a 32 px name.
    void setNarrow(bool narrow);
    // The cover picture's address as given (the default cover when the member has none).
    void setBanner(const QString &address);
    QString banner() const { return m_banner; }
    void setPhoto(const QString &address);
    void setNames(const QString &name, const QString &line);

    QToolButton *coverButton() const { return m_coverButton; }
    PhotoButton *photoButton() const { return m_photo; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *lineLabel() const { return m_line; }

Q_SIGNALS:
    void changeCoverRequested();
    void changePhotoRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();

    QString m_banner;
    QString m_resolved;
    QToolButton *m_coverButton = nullptr;
    PhotoButton *m_photo = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_line = nullptr;
};
