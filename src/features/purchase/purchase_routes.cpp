/*
 * Connects the purchase route names to their pages and defines how arguments travel between them.
 * A sender packs typed values into a QVariantMap with one of the ...Arguments functions; the
 * route's factory unpacks the map with the matching read function and hands the result to the
 * page. Each pair must agree on keys and on what an absent key means.
 */
#include "features/purchase/purchase_routes.h"

#include "core/routes/route_arguments.h"
#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "features/purchase/pages/checkout_payment_methods_screen.h"
#include "features/purchase/pages/payment_receipt_upload_screen.h"
#include "features/purchase/pages/payment_verification_screen.h"
#include "features/purchase/pages/purchase_methods_screen.h"
#include "features/purchase/pages/purchase_requests_screen.h"

void registerPurchaseRoutes(RouteRegistry &registry) {
    // The factories pass no parent to the pages they create, so ownership is left to the caller.
    // This route needs only the optional course id, not a whole order.
    registry.add(Routes::purchase, [](const QVariantMap &args) -> Page * {
        return new PurchaseMethodsScreen(RouteArguments::optInt(args, PurchaseRoute::kCourseId));
    });
    registry.add(Routes::checkoutMethods, [](const QVariantMap &args) -> Page * {
        return new CheckoutPaymentMethodsScreen(PurchaseRoute::readOrder(args));
    });
    registry.add(Routes::checkoutUpload, [](const QVariantMap &args) -> Page * {
        return new PaymentReceiptUploadScreen(PurchaseRoute::readUpload(args));
    });
    registry.add(Routes::checkoutVerification, [](const QVariantMap &args) -> Page * {
        return new PaymentVerificationScreen(PurchaseRoute::readVerification(args));
    });
    // Arguments are ignored because the page finds the signed-in member by itself.
    registry.add(Routes::purchaseRequests,
                 [](const QVariantMap &) -> Page * { return new PurchaseRequestsScreen; });
}

namespace PurchaseRoute {

// The texts are inserted even when empty, but the course id only when there is one, so "no course"
// comes back as nullopt and not as a course numbered 0.
QVariantMap orderArguments(const CardOrder &order) {
    QVariantMap map{{kCouponType, order.couponType},   {kAmount, order.amount},
                    {kStudentName, order.studentName}, {kSubject, order.subject},
                    {kUniversity, order.university},   {kPhone, order.phone},
                    {kGovernorate, order.governorate}, {kAddress, order.address}};
    if (order.courseId) map.insert(kCourseId, *order.courseId);
    return map;
}

// The counterpart of orderArguments(): a field added to one must be added to the other, or it is
// lost between pages. Coupon type and amount fall back to CardOrder's named defaults, the other
// texts to an empty string.
CardOrder readOrder(const QVariantMap &args) {
    CardOrder order;
    order.couponType = RouteArguments::textOr(args, kCouponType, CardOrder::kUnknownCategory);
    order.amount = RouteArguments::textOr(args, kAmount, CardOrder::kNoAmount);
    order.studentName = RouteArguments::textOr(args, kStudentName, QString());
    order.subject = RouteArguments::textOr(args, kSubject, QString());
    order.university = RouteArguments::textOr(args, kUniversity, QString());
    order.phone = RouteArguments::textOr(args, kPhone, QString());
    order.governorate = RouteArguments::textOr(args, kGovernorate, QString());
    order.address = RouteArguments::textOr(args, kAddress, QString());
    order.courseId = RouteArguments::optInt(args, kCourseId);
    return order;
}

// The method's keys are added beside the order's in one flat map, which is why readUpload() can
// pass the same map straight to readOrder().
QVariantMap uploadArguments(const CardOrder &order, qint64 methodId, const QString &methodName) {
    QVariantMap map = orderArguments(order);
    map.insert(kMethodId, methodId);
    map.insert(kMethodName, methodName);
    return map;
}

// The values are matched to Upload's members by position. The method id stays optional, since the
// route may be opened without it.
Upload readUpload(const QVariantMap &args) {
    return {readOrder(args), RouteArguments::optInt(args, kMethodId),
            RouteArguments::textOr(args, kMethodName, QString())};
}

// Flags are written only when true, because readVerification() takes an absent flag as false. An
// id of 42 with resumed set gives two entries and reads back as 42, true, false.
QVariantMap verificationArguments(std::optional<qint64> requestId, bool resumed, bool unsaved) {
    QVariantMap map;
    if (requestId) map.insert(kRequestId, *requestId);
    if (resumed) map.insert(kResumed, true);
    if (unsaved) map.insert(kUnsaved, true);
    return map;
}

// Also filled by position: resumed and unsaved are both bool, so swapping them would compile
// without complaint.
Verification readVerification(const QVariantMap &args) {
    return {RouteArguments::optInt(args, kRequestId), RouteArguments::boolOr(args, kResumed, false),
            RouteArguments::boolOr(args, kUnsaved, false)};
}

} // namespace PurchaseRoute
