#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QString>

class QLabel;
class QPushButton;
class QStackedLayout;
class SpinnerRing;

// The receipt picture area of the upload page, 280 high. Pressing it (click, Enter, Space) asks for
// a picture. It shows one of three states: nothing chosen yet, the chosen receipt (a thumbnail,
// its file name and a "change" button), or the request being sent.
class ReceiptArea : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 280;
    static constexpr int kThumbnailSide = 110;

    static inline const QString kChoose = QStringLiteral("انقر هنا لاختيار صورة إيصال الدفع من جهازك");
    static inline const QString kFormats = QStringLiteral("JPG, PNG (أقصى حجم 5 ميجابايت)");
    static inline const QString kChosen = QStringLiteral("تم اختيار صورة الإيصال!");
    static inline const QString kChange = QStringLiteral("تغيير الصورة");
    static inline const QString kProcessing = QStringLiteral("جاري معالجة الطلب...");

    enum class State { Empty, Chosen, Submitting };

    explicit ReceiptArea(QWidget *parent = nullptr);

    State state() const { return m_state; }
    void setState(State state);
    // The chosen receipt's file name, and its thumbnail once decoded (decoding runs off the window's thread).
    void setReceipt(const QString &path, const QString &fileName);
    QString fileName() const;
    bool hasThumbnail() const;
    QPushButton *changeButton() const { return m_change; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void thumbnailReady();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateAccessibleName();

    State m_state = State::Empty;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_chosen = nullptr;
    QWidget *m_submitting = nullptr;
    QLabel *m_thumbnail = nullptr;
    QLabel *m_fileName = nullptr;
    QPushButton *m_change = nullptr;
    quint64 m_generation = 0;
};
