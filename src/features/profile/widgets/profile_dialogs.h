#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

// The rounded card of the profile's dialogs, right to left, in the theme's surface colour, at most
// 420 wide. Escape closes it with no answer.
class ProfileDialogCard : public QWidget {
    Q_OBJECT
public:
    explicit ProfileDialogCard(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// "تعديل الجامعة/المدرسة": one field holding the current value. Answers the trimmed text (a
// QString) for "حفظ" or Enter, nothing for "إلغاء" or Escape.
class UniversityDialog : public ProfileDialogCard {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("تعديل الجامعة/المدرسة");
    static inline const QString kHint = QStringLiteral("أدخل اسم الجامعة أو المدرسة");

    explicit UniversityDialog(const QString &current, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QLineEdit *m_field = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};

// "حذف الجهاز": asks before a device is removed. Answers true for "حذف", false for "إلغاء";
// closing it any other way answers nothing, which counts as no.
class DeleteDeviceDialog : public ProfileDialogCard {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("حذف الجهاز");

    explicit DeleteDeviceDialog(const QString &deviceName, QWidget *parent = nullptr);

    // "هل تريد حذف "NAME" من حسابك؟", with "هذا الجهاز" for a device without a name.
    static QString questionFor(const QString &deviceName);

    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QPushButton *m_delete = nullptr;
    QPushButton *m_cancel = nullptr;
};
