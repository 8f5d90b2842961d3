#pragma once

#include <QWidget>

#include <optional>

class AppNetworkImage;

// The teacher's face in a circle: the picture when there is one, else the initials of the name
// (the first letters of its first two words, "م" without a name) on the brand colour.
class TeacherAvatar : public QWidget {
    Q_OBJECT
public:
    explicit TeacherAvatar(int diameter, QWidget *parent = nullptr);

    void setTeacher(const std::optional<QString> &name, const std::optional<QString> &picture);
    // The initials drawn when there is no picture (empty while a picture is shown).
    QString initials() const { return m_initials; }
    bool showsPicture() const;

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    QString m_initials;
    AppNetworkImage *m_picture = nullptr;
};
