/*
 * Holds the route names as shared constants, so that code which registers, opens or compares a
 * route uses the same text. The registry looks a name up by exact match, so the slash is just part
 * of the text and no name acts as a prefix of another.
 */
#pragma once

#include <QString>

// The names of the program's routes. Widget-free: services and repositories may name a route.

namespace Routes {
// An inline variable is one object for the whole program, however many sources include this
// header.
inline const QString splash = QStringLiteral("/");
inline const QString home = QStringLiteral("/home");
inline const QString universities = QStringLiteral("/universities");
inline const QString departments = QStringLiteral("/departments");
inline const QString courses = QStringLiteral("/courses");
inline const QString courseParts = QStringLiteral("/course-parts");
inline const QString courseDetails = QStringLiteral("/course-details");
inline const QString courseLearning = QStringLiteral("/course-learning");
inline const QString myCourses = QStringLiteral("/my-courses");
inline const QString profile = QStringLiteral("/profile");
inline const QString captainDashboard = QStringLiteral("/captain-dashboard");
inline const QString captainCourses = QStringLiteral("/captain-courses");
inline const QString captainAnnouncements = QStringLiteral("/captain-announcements");
inline const QString captainWithdraw = QStringLiteral("/captain-withdraw");
inline const QString library = QStringLiteral("/library");
inline const QString contactUs = QStringLiteral("/contact-us");
inline const QString purchase = QStringLiteral("/purchase");
inline const QString checkoutMethods = QStringLiteral("/checkout-methods");
inline const QString checkoutUpload = QStringLiteral("/checkout-upload");
inline const QString checkoutVerification = QStringLiteral("/checkout-verification");
inline const QString purchaseRequests = QStringLiteral("/purchase-requests");
// Both signing out and the end of a session clear the stack down to this route. It and the five
// after it, up to the password reset and success pages, are listed with splash in isReturnable()
// in session_guard.cpp; a new sign-in step belongs there too.
inline const QString login = QStringLiteral("/login");
inline const QString registration = QStringLiteral("/register");
// Spelled with an underscore, unlike the hyphenated names above; a hyphen here would be a
// different route.
inline const QString forgotPassword = QStringLiteral("/forgot_password");
inline const QString otp = QStringLiteral("/otp");
inline const QString resetPassword = QStringLiteral("/reset_password");
inline const QString success = QStringLiteral("/success");
inline const QString myDevices = QStringLiteral("/my-devices");
inline const QString terms = QStringLiteral("/terms-and-conditions");
} // namespace Routes
