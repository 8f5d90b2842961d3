#pragma once

#include <QString>

#include <optional>

namespace PhoneNumber {

// The one form a Jordanian mobile number is sent and kept in: ten ASCII digits starting "07".
// Accepts what people type: Arabic-Indic digits, spaces and dashes between digits, the country
// code as "+962", "00962" or "962" in place of the leading 0, or the nine digits without the 0.
// Anything else gives nothing.
std::optional<QString> normalised(const QString &typed);

// The number with all but its last three digits hidden, read left to right ("*******001").
QString masked(const QString &number);

} // namespace PhoneNumber
