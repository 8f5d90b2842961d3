#pragma once

#include "features/catalogue/models/enrollment_records.h"

#include <QCoroTask>
#include <QWidget>

class CustomButton;
class CustomTextField;
class QCheckBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class StepBar;

// "التسجيل في المادة": enrols the signed-in student in one course with a card code, in two steps:
// the code, checked by the server; then the personal data (filled from the code's owner when the
// server knows them), the terms, and the enrolment. Shown as an overlay dialog; it closes with the
// server's success text (a QString) once the student is enrolled, with nothing when closed.
class SubscriptionDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 300;
    static inline const QString kTitle = QStringLiteral("التسجيل في المادة");
    static inline const QString kStepCode = QStringLiteral("رمز القسيمة");
    static inline const QString kStepPersonal = QStringLiteral("البيانات الشخصية");
    static inline const QString kCodeHeading = QStringLiteral("أدخل رمز القسيمة للمتابعة");
    static inline const QString kCodeHint = QStringLiteral("أدخل الرمز هنا (مثال: AHMAD-2024)");
    static inline const QString kNext = QStringLiteral("متابعة الخطوة التالية");
    static inline const QString kBack = QStringLiteral("رجوع");
    static inline const QString kConfirm = QStringLiteral("تأكيد ودخول المادة");
    static inline const QString kTerms = QStringLiteral("لقد قرأت الشروط والأحكام وأوافق عليها");
    static inline const QString kInvalidCode = QStringLiteral("رمز غير صالح");
    static inline const QString kCheckFailed = QStringLiteral("حدث خطأ أثناء التحقق من القسيمة");
    static inline const QString kTermsRequired = QStringLiteral("الرجاء الموافقة على الشروط لمعالجة الطلب");
    static inline const QString kEnrolled = QStringLiteral("تم التسجيل بنجاح");
    static inline const QString kEnrolFailed = QStringLiteral("حدث خطأ أثناء التسجيل");

    SubscriptionDialog(const QString &courseTitle, qint64 courseId, QWidget *parent = nullptr);

    int step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    qint64 courseId() const { return m_courseId; }

    CustomTextField *codeField() const { return m_code; }
    CustomTextField *firstNameField() const { return m_firstName; }
    CustomTextField *lastNameField() const { return m_lastName; }
    CustomTextField *phoneField() const { return m_phone; }
    CustomTextField *universityField() const { return m_university; }
    CustomTextField *governorateField() const { return m_governorate; }
    QCheckBox *termsBox() const { return m_terms; }
    CustomButton *nextButton() const { return m_next; }
    CustomButton *backButton() const { return m_back; }
    CustomButton *confirmButton() const { return m_confirm; }
    QToolButton *closeButton() const { return m_close; }

    // The buttons' actions.
    QCoro::Task<> checkCode();
    QCoro::Task<> confirm();
    void goBack();

Q_SIGNALS:
    // A request of the dialog has ended, however it ended.
    void requestFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildCodeStep();
    QWidget *buildPersonalStep();
    void showStep(int step);
    void setBusy(bool busy);
    void fillFrom(const CouponMember &member);
    void fitToWindow();

    QString m_courseTitle;
    qint64 m_courseId = 0;
    int m_step = 1;
    bool m_busy = false;

    QToolButton *m_close = nullptr;
    StepBar *m_stepBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QStackedWidget *m_steps = nullptr;
    CustomTextField *m_code = nullptr;
    CustomButton *m_next = nullptr;
    CustomTextField *m_firstName = nullptr;
    CustomTextField *m_lastName = nullptr;
    CustomTextField *m_phone = nullptr;
    CustomTextField *m_university = nullptr;
    CustomTextField *m_governorate = nullptr;
    QCheckBox *m_terms = nullptr;
    CustomButton *m_back = nullptr;
    CustomButton *m_confirm = nullptr;
};
