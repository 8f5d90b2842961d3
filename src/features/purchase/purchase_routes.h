#pragma once

#include "features/purchase/models/card_order.h"

#include <QString>
#include <QVariantMap>

#include <optional>

class RouteRegistry;

// Registers the card purchase: "/purchase", "/checkout-methods", "/checkout-upload",
// "/checkout-verification" and the list of the member's requests "/purchase-requests".
void registerPurchaseRoutes(RouteRegistry &registry);

// The purchase routes' arguments. The order travels as texts under the keys below; "courseId"
// (an integer) names the course the card is meant for, when the purchase started from one. A key
// that is absent or of the wrong type takes its default (see CardOrder).
namespace PurchaseRoute {

inline const QString kCouponType = QStringLiteral("couponType");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kStudentName = QStringLiteral("studentName");
inline const QString kSubject = QStringLiteral("subject");
inline const QString kUniversity = QStringLiteral("university");
inline const QString kPhone = QStringLiteral("phone");
inline const QString kGovernorate = QStringLiteral("governorate");
inline const QString kAddress = QStringLiteral("address");
inline const QString kCourseId = QStringLiteral("courseId");
inline const QString kMethodId = QStringLiteral("methodId");
inline const QString kMethodName = QStringLiteral("methodName");
inline const QString kRequestId = QStringLiteral("requestId");
// The verification page follows a request sent earlier: it asks for its state at once.
inline const QString kResumed = QStringLiteral("resumed");
// The request could not be kept on this computer: the page gives the student its id to keep.
inline const QString kUnsaved = QStringLiteral("unsaved");

QVariantMap orderArguments(const CardOrder &order);
CardOrder readOrder(const QVariantMap &arguments);

struct Upload {
    CardOrder order;
    std::optional<qint64> methodId;
    QString methodName;
};
QVariantMap uploadArguments(const CardOrder &order, qint64 methodId, const QString &methodName);
Upload readUpload(const QVariantMap &arguments);

struct Verification {
    std::optional<qint64> requestId;
    bool resumed = false;
    bool unsaved = false;
};
QVariantMap verificationArguments(std::optional<qint64> requestId, bool resumed = false,
                                  bool unsaved = false);
Verification readVerification(const QVariantMap &arguments);

} // namespace PurchaseRoute
