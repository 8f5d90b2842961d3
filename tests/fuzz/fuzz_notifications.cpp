// The notification list answer, and the server's date-time texts on their own.
#include "core/services/app_notification.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // A fixed clock makes a kept crash input repeatable, since the result depends on the bytes
    // alone.
    static const QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    const QByteArray bytes = fuzzBytes(data, size);
    try {
        for (const AppNotification &notification : AppNotification::listFromBody(bytes, now))
            if (!notification.createdAt().isValid()) fuzzFail();
    } catch (const DecodeError &) {
    }
    // The same bytes again as one text: throwing DecodeError is a proper refusal, returning an
    // invalid date is not.
    try {
        if (!parseIsoDateTime(QString::fromUtf8(bytes)).isValid()) fuzzFail();
    } catch (const DecodeError &) {
    }
    return 0;
}
