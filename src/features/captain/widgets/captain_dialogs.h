#pragma once

#include "features/captain/repositories/captain_repository.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class BusyButton;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The rounded card of the instructor pages' dialogs, right to left, in the theme's surface colour.
// Escape closes it with no answer.
class CaptainDialogCard : public QWidget {
    Q_OBJECT
public:
    explicit CaptainDialogCard(int maxWidth, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// A confirmation: a green check in a tinted circle, a title (when given), a centred text and one
// full-width button that closes it (answering true).
class DoneDialog : public CaptainDialogCard {
    Q_OBJECT
public:
    DoneDialog(const QString &title, const QString &text, const QString &button, QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }

private:
    QPushButton *m_button = nullptr;
};

// "تعديل البيانات": the instructor's name, governorate, specialty and bio, filled from the record.
// "حفظ التعديلات" hands the four texts, as typed, to the saver and waits: the saver answers whether
// the save went through (it shows its own notices). On success the dialog closes with true; on
// failure it stays open with the texts as they were. "إلغاء" and Escape close it without a save.
class ProfileEditDialog : public CaptainDialogCard {
    Q_OBJECT
public:
    using Changes = CaptainRepository::ProfileChanges;
    using Saver = std::function<QCoro::Task<bool>(Changes)>;

    static inline const QString kTitle = QStringLiteral("تعديل البيانات");
    static inline const QString kName = QStringLiteral("الاسم");
    static inline const QString kGovernorate = QStringLiteral("المحافظة");
    static inline const QString kSpecialty = QStringLiteral("التخصص");
    static inline const QString kBio = QStringLiteral("نبذة عنك (Bio)");
    static inline const QString kCancel = QStringLiteral("إلغاء");
    static inline const QString kSave = QStringLiteral("حفظ التعديلات");

    ProfileEditDialog(const Changes &current, Saver saver, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *governorateField() const { return m_governorate; }
    QLineEdit *specialtyField() const { return m_specialty; }
    QPlainTextEdit *bioField() const { return m_bio; }
    BusyButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    Changes changes() const;

Q_SIGNALS:
    // A save has ended, however it ended.
    void saveFinished(bool saved);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCoro::Task<> save();

    Saver m_saver;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_governorate = nullptr;
    QLineEdit *m_specialty = nullptr;
    QPlainTextEdit *m_bio = nullptr;
    BusyButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};
