#pragma once

#include "core/routes/page.h"

#include <QMetaType>

#include <functional>

class CustomButton;
class QLabel;
class SuccessIconBadge;

// What the success page's button does; it receives the page.
using SuccessAction = std::function<void(QWidget *page)>;
Q_DECLARE_METATYPE(SuccessAction)

// The full-page confirmation: an icon in a tinted circle that zooms in, the title, the message
// and a full-width button, each fading in as it rises, in a centred column at most 450 wide.
class SuccessScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 450;
    static constexpr int kIconSize = 100;

    static inline const QString defaultTitle = QStringLiteral("عملية ناجحة");
    static inline const QString defaultMessage = QStringLiteral("تمت العملية بنجاح");
    static inline const QString defaultButtonText = QStringLiteral("الاستمرار");
    static inline const QString defaultIcon = QStringLiteral("check_circle_rounded");

    SuccessScreen(const QString &title, const QString &message, const QString &buttonText,
                  SuccessAction onPressed, const QString &icon, QWidget *parent = nullptr);

    // The "/success" route: "title", "message", "buttonText" and "icon" (an icon name) are texts,
    // "onPressed" a SuccessAction; absent keys take the defaults (the action then does nothing).
    // A present key of the wrong type is a RouteTypeError.
    static SuccessScreen *fromArguments(const QVariantMap &arguments);

    CustomButton *button() const { return m_button; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void playEntrance();

    SuccessIconBadge *m_badge = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    CustomButton *m_button = nullptr;
    SuccessAction m_onPressed;
    bool m_played = false;
};
