#pragma once

#include "core/json/json.h"

#include <QString>

#include <vector>

// The records of a list answer, in server order. An answer that is not an array is an empty list;
// one element that cannot be read makes the whole answer a DecodeError naming `what` and the
// element, as a page treats a list it cannot fully show as a failed load.
template <typename Record, typename List = std::vector<Record>>
List recordsFrom(const Json &answer, const QString &what) {
    List records;
    if (!answer.is_array()) return records;
    records.reserve(decltype(records.size())(answer.size()));
    for (std::size_t i = 0; i < answer.size(); ++i) {
        try {
            records.push_back(Record::fromJson(answer[i]));
        } catch (const DecodeError &e) {
            throw DecodeError(QStringLiteral("%1: element %2: %3").arg(what).arg(i).arg(e.message()));
        }
    }
    return records;
}
