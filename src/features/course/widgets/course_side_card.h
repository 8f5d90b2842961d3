#pragma once

#include "features/catalogue/models/course_model.h"
#include "features/catalogue/models/course_progress.h"

#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QStackedWidget;
class TeacherAvatar;

// A button with a symbol beside its label, both centred.
class SymbolButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    void setSymbol(const QPixmap &symbol);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_symbol;
};

// The course page's side card: the student's progress (when the course is theirs) or its price,
// the main button ("تعلّم الآن" or "اشترك في المادة"), and who teaches the course.
class CourseSideCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kLearnNow = QStringLiteral("تعلّم الآن");
    static inline const QString kSubscribe = QStringLiteral("اشترك في المادة");
    static inline const QString kFree = QStringLiteral("مجاني");
    // The server's price is not an amount: the course cannot be bought for now.
    static inline const QString kUnknownPrice = QStringLiteral("السعر غير متوفر حالياً");
    static inline const QString kCurrency = QStringLiteral("د.أ");
    static inline const QString kCourseBy = QStringLiteral("دورة بواسطة");
    static inline const QString kUnknownTeacher = QStringLiteral("غير معروف");
    static inline const QString kPlatform = QStringLiteral("موقع تيلفارا التعليمي");

    explicit CourseSideCard(QWidget *parent = nullptr);

    void setCourse(const std::optional<CourseModel> &course);
    void setPurchased(bool purchased);
    void setProgress(const CourseProgress &progress);

    bool isPurchased() const { return m_purchased; }
    QPushButton *mainButton() const;
    QString mainText() const;
    QString progressText() const;
    QString countText() const;
    QString priceText() const;
    int barValue() const;

Q_SIGNALS:
    void learnPressed();
    void subscribePressed();

private:
    bool m_priceKnown = true;
    bool m_purchased = false;
    QStackedWidget *m_top = nullptr;
    QLabel *m_percent = nullptr;
    QLabel *m_count = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_price = nullptr;
    QLabel *m_currency = nullptr;
    SymbolButton *m_main = nullptr;
    TeacherAvatar *m_avatar = nullptr;
    QLabel *m_teacher = nullptr;
};
