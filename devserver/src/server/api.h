#pragma once

#include "router.h"
#include "server_context.h"

namespace devserver {

// Each module adds its routes; paths are those of the client's contract.
void registerAccountsApi(Router &router, ServerContext &ctx); // auth/*, devices/*
void registerMembersApi(Router &router, ServerContext &ctx);  // members/ID and its sub-paths
void registerCatalogueApi(Router &router,
                          ServerContext &ctx); // universities, subjects, courses, comments, library
void registerLearningApi(Router &router, ServerContext &ctx); // course-enrollments/*
void registerPurchaseApi(Router &router, ServerContext &ctx); // payment-methods, payments
void registerCaptainApi(Router &router, ServerContext &ctx);  // captain/*
void registerSiteApi(Router &router,
                     ServerContext &ctx); // notifications, settings, app-versions, contact, files

// One line on the server's console (standard output).
void consoleLine(const QString &line);

// Shared by the purchase module and test control.
void approvePayment(ServerContext &ctx, qint64 paymentId, const QString &couponCode);
void rejectPayment(ServerContext &ctx, qint64 paymentId);
QString newCouponCode(ServerContext &ctx);
void addNotification(ServerContext &ctx, qint64 memberId, const QString &title, const QString &body);

} // namespace devserver
