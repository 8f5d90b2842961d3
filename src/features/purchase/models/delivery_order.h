#pragma once

#include "features/purchase/models/card_order.h"

#include <QString>
#include <QUrl>

#include <optional>

// A card order for delivery goes to the support team as a WhatsApp message: the chat with the
// site's support number, the order written out in it, ready for the student to send.
namespace DeliveryOrder {

// Jordan's country code: a local number ("07…") is written with it.
inline const QString kCountryCode = QStringLiteral("962");

// The number in international form, digits only and without "+", as wa.me wants it: spaces,
// dashes, brackets and dots are dropped, a leading "+" or "00" goes, a local number starting with
// a single 0 gets the country code. Nothing when no usable number is left (8 to 15 digits).
std::optional<QString> whatsAppNumber(const QString &supportNumber);

// The message: what is ordered (card, quantity), who orders it and where it goes.
QString messageText(const CardOrder &order);

// "https://wa.me/<number>?text=<message, percent-encoded>"; nothing without a usable number.
std::optional<QUrl> chatAddress(const QString &supportNumber, const CardOrder &order);

} // namespace DeliveryOrder
