#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class ElidedLabel;
class QBoxLayout;
class QLabel;

// One fact about a document: an icon, a small grey label and its value ("الصيغة", "PDF").
struct DocumentDetailAttribute {
    QString icon;
    QString label;
    QString value;
};

// The large amber button of the file page: an icon and a label. The file page wraps it in a
// HoverScaleHandler, which grows it under the pointer.
class FileActionButton : public QAbstractButton {
    Q_OBJECT
public:
    FileActionButton(const QString &text, const QString &icon, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_icon;
};

// The cover of a document: a blue panel, three wide for every four high, with a badge naming the
// kind, the title in white (four lines at most), the publisher beside a verified mark at the
// bottom and a faint book across the top corner.
class FileCover : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kAspectRatio = 0.75; // width to height

    FileCover(const QString &title, const QString &typeLabel, const QString &publisher,
              const QString &typeIcon, const QString &coverIcon, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_coverIcon;
};

// A document's page body: a white card with the cover beside the details when wide (four parts
// to six) and above them when narrow. The details are the title, the description, the attributes
// in a wrapping row and the full-width action button.
class ModernFileView : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString title;
        QString description;
        QString typeLabel;
        QString publisher;
        QString typeIcon;
        QString coverIcon;
        QList<DocumentDetailAttribute> attributes;
        std::function<void()> action;
        QString actionLabel;
        QString actionIcon;
    };

    explicit ModernFileView(Content content, QWidget *parent = nullptr);

    void setNarrow(bool narrow);
    bool isNarrow() const { return m_narrow; }

    const Content &content() const { return m_content; }
    FileActionButton *actionButton() const { return m_action; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void arrange();
    QWidget *buildDetails();
    QWidget *buildAttribute(const DocumentDetailAttribute &attribute);

    Content m_content;
    bool m_narrow = false;
    QBoxLayout *m_layout = nullptr;
    FileCover *m_cover = nullptr;
    QWidget *m_details = nullptr;
    FileActionButton *m_action = nullptr;
};
