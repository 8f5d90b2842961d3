#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

class AppNetworkImage;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The round profile picture with the camera badge at its lower corner: a button that starts the
// picture upload. Shows the picture at `address` (cropped to cover) or the profile icon when
// there is none or it cannot be loaded.
class AvatarButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 110;
    static constexpr int kBorder = 3;

    explicit AvatarButton(QWidget *parent = nullptr);

    void setAddress(const QString &address);
    QString address() const { return m_address; }
    // The network picture, or null while the icon is shown.
    AppNetworkImage *image() const { return m_image; }

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeBadge();

    QString m_address;
    AppNetworkImage *m_image = nullptr;
    QWidget *m_badge = nullptr;
};

// A white card with a rounded border holding a section: an icon and a title over a divider, then
// its rows separated by dividers.
class SectionCard : public QWidget {
    Q_OBJECT
public:
    SectionCard(const QString &icon, const QString &title, QWidget *parent = nullptr);
    void addRow(QWidget *row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_rows = nullptr;
    int m_count = 0;
};

// One row of personal data: the label, small and grey, over the value; at the end an edit button
// (when the row has one) or a faint chevron.
class InfoRow : public QWidget {
    Q_OBJECT
public:
    InfoRow(const QString &icon, const QString &label, QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const;
    QLabel *valueLabel() const { return m_value; }
    // Gives the row an edit button named `accessibleName`; returns it.
    QToolButton *addEditButton(const QString &accessibleName);
    QToolButton *editButton() const { return m_edit; }

private:
    QLabel *m_value = nullptr;
    QLabel *m_chevron = nullptr;
    QToolButton *m_edit = nullptr;
};

// A row that does something when activated (mouse, Enter or Space): an icon, the text and a
// chevron. A danger row (signing out) is drawn in the error colour.
class ActionRow : public QAbstractButton {
    Q_OBJECT
public:
    ActionRow(const QString &icon, const QString &text, bool danger = false, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    bool m_danger;
    bool m_hovered = false;
};

// One figure of the header band: the value over its caption, white on the band.
class BandFigure : public QWidget {
    Q_OBJECT
public:
    BandFigure(const QString &caption, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const;
    QString caption() const { return m_caption; }

private:
    QString m_caption;
    QLabel *m_value = nullptr;
};

// The coloured band at the top of the profile: a diagonal gradient of the primary colour.
class ProfileBand : public QWidget {
    Q_OBJECT
public:
    explicit ProfileBand(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
